// Faults through whole runs of the built generator: a failing file operation,
// an input that is no regular file, closed standard descriptors or a signal
// give their message and exit code (or end the run by the signal), every
// output holds what it held before the run (a run commits its outputs only
// once all are written), no temporary file is left, and every input file is
// left as it was.

// GCC 12 warns of "maybe-uninitialized" std::function members inside the
// std::regex compiler's own code once it is inlined, a false positive of
// the library: ignored for these two headers alone, which are included here
// first so that the code it points at lies inside the pragma.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <functional>
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "expected_lines.h"
#include "fixtures.h"
#include "generator_run.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A line as the plain rendering of the 80-column screen prints it: a row
// of 80 characters is followed by the next row.
std::string ScreenLine(const std::string& line) {
    if (line.empty()) return "\n";
    std::string rows;
    for (std::size_t at = 0; at < line.size(); at += 80) rows += line.substr(at, 80) + "\n";
    return rows;
}

// Every line of `text` as the screen prints it.
std::string ScreenLines(const std::string& text) {
    std::string rows;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        rows += ScreenLine(text.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

const std::string kProgress = "\n\n\n    Processing: Utilities\n    Processing: Games\n";

// ---- Running the built generator -------------------------------------------

struct Launch {
    std::vector<std::string> Arguments = {"A", "/HEADER"};
    EnvironmentChanges Environment;
    long long FileSizeLimit = -1;  // bytes, as `ulimit -f` limits every file
    long OpenFileLimit = -1;       // descriptors, as `ulimit -n` limits them
    // Started as some service managers and cron set-ups start programs.
    bool CloseStandardInput = false;
    bool CloseStandardOutput = false;
    // Run as this user (its copy of the program), not as the tests' own.
    const UnprivilegedDir* User = nullptr;
    std::string Program = VELDORIN_EXE;
};

// Starts the program in `directory`, stdin from /dev/null, stdout and
// stderr on the given descriptors.
pid_t Start(const Launch& launch, const std::string& directory, int out, int err) {
    std::vector<std::string> command = {launch.Program};
    command.insert(command.end(), launch.Arguments.begin(), launch.Arguments.end());
    const pid_t child = fork();
    if (child != 0) return child;
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    if (launch.CloseStandardInput) close(STDIN_FILENO);
    if (launch.CloseStandardOutput) close(STDOUT_FILENO);
    if (launch.User != nullptr && !launch.User->BecomeUserInChild()) _exit(124);
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : launch.Environment) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    if (launch.FileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(launch.FileSizeLimit), static_cast<rlim_t>(launch.FileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (launch.OpenFileLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(launch.OpenFileLimit), static_cast<rlim_t>(launch.OpenFileLimit)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    }
    std::vector<char*> argv;
    for (auto& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

struct Ended {
    int ExitCode = -1;  // when it exited
    int Signal = 0;     // when a signal ended it
    std::string Output, Errors;
};

Ended Ending(int status) {
    Ended ended;
    if (WIFEXITED(status)) ended.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.Signal = WTERMSIG(status);
    return ended;
}

Ended Wait(pid_t child) {
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return Ending(status);
}

// Waits up to five seconds for the run to end by itself; one that hangs is
// a failure and is killed.
Ended WaitAtMostFiveSeconds(pid_t child) {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (ended) return Ending(status);
    ADD_FAILURE() << "the run did not end within five seconds";
    kill(child, SIGKILL);
    return Wait(child);
}

// Runs the program to its end; its standard output and error go to files
// outside the run directory (readable by the user of launch.User too).
Ended RunToEnd(const Launch& launch, const std::string& directory, bool atMostFiveSeconds = false) {
    TempDir capture;
    const int out = open((capture / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open((capture / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t child = Start(launch, directory, out, err);
    close(out);
    close(err);
    Ended ended = atMostFiveSeconds ? WaitAtMostFiveSeconds(child) : Wait(child);
    ended.Output = ReadWholeFile(capture / "out");
    ended.Errors = ReadWholeFile(capture / "err");
    return ended;
}

Launch InBase(const TempDir& dir, const std::string& ezy = "ezy") {
    Launch launch;
    launch.Environment = {{"EZY", dir / ezy}};
    return launch;
}

// ---- The file base -------------------------------------------------------
//
// Area 1 (FileBase/Area1) and area 101 (FileBase/Area2), so that the two
// areas' files lie in different directories; the 99 records between them
// have no name. The files date from 1993, so the new-files list stays empty.

void WriteFaultBase(const std::string& dir, const ConfigFields& config) {
    std::vector<AreaFields> areas(101, AreaFields{"", 0x10, 'A', 0});
    areas[0] = {"Utilities", 0x10, 'A', 10};
    areas[100] = {"Games", 0x10, 'A', 10};
    WriteAreaDefinitions(dir + "/ezy", areas);
    WriteAreaFile(dir + "/ezy", 1, {{"PKZ204G.EXE", "PKZip 2.04g archiver", 202574, 0x1A44, 0, "Phil", 12}});
    WriteAreaFile(dir + "/ezy", 101, {{"DOOM19S.ZIP", "Shareware episode", 2394914, 0x1A44, 0, "Pat", 987}});
    WriteWholeFile(dir + "/BANNER.TXT", "Welcome\r\n");
    WriteWholeFile(dir + "/VELDORIN.CFA", ConfigBytes(config));
}

ConfigFields FaultConfig() { return AllListsConfig(2); }

const std::string kHeader1 = "ezy/FileBase/Area1/File001.ASC";
const std::string kHeader101 = "ezy/FileBase/Area2/File101.ASC";
const std::vector<std::string> kOutputs = {"ALLFILES.LST", "NEWFILES.LST", "TOPFILES.LST", kHeader1, kHeader101};

// What each output held before the run: last night's files.

void WritePreviousOutputs(const TempDir& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteWholeFile(dir / name, Previous(name));
}

using Contents = std::map<std::string, std::string>;

Contents ReadOutputs(const TempDir& dir, const std::vector<std::string>& names) {
    Contents contents;
    for (const std::string& name : names) contents[name] = FileExists(dir / name) ? ReadWholeFile(dir / name) : "";
    return contents;
}

// ---- The lists of a run without a fault, in pieces ---------------------------

const std::vector<std::string> kFooter = {
    "   ",
    "This Filelist Was Generated By Quorvik's Zavrendo Generator v1.20",
    "Ported to Linux by the Veldorin developers",
    Cp437(Repeat("─", 80)),
};

const std::vector<std::string> kUtilitiesLines = {
    kTopRule,
    Cp437("│File area 001: Utilities" + std::string(37, ' ') + "Sec. level: 10   │"),
    kBottomRule,
    "PKZ204G.EXE   198Kb 05-03-93 PKZip 2.04g archiver",
};
const std::vector<std::string> kUtilitiesTotals = {"", "Total number of files in area: 1  Total bytes in area: 202574"};
const std::vector<std::string> kGamesLines = {
    kTopRule,
    Cp437("│File area 101: Games" + std::string(41, ' ') + "Sec. level: 10   │"),
    kBottomRule,
    "DOOM19S.ZIP  2339Kb 05-03-93 Shareware episode",
};
const std::vector<std::string> kGamesTotals = {"", "Total number of files in area: 1  Total bytes in area: 2394914"};
const std::vector<std::string> kGrandTotal = {
    "   ",
    kTopRule,
    Cp437("│Total files available: 2  Total bytes available: 2537Kb" + std::string(23, ' ') + "│"),
    kBottomRule,
};

const std::vector<std::string> kNewFilesHead = {"Welcome", "",
                                                "                  New files on this system for the last 30 days"};

std::string Lines(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return CrLfLines(lines);
}

const std::string kCompleteList =
    Lines({{"Welcome"}, kUtilitiesLines, kUtilitiesTotals, kGamesLines, kGamesTotals, kGrandTotal, kFooter});
const std::string kNewFilesList = Lines({kNewFilesHead, kFooter});
const std::string kTopFilesList = Cp437(CrLfLines({
    "             Number",
    " FileName    of DLs  File description",
    "┌" + Repeat("─", 12) + "┬" + Repeat("─", 5) + "┬" + Repeat("─", 51) + "┐",
    "│DOOM19S.ZIP │ 987 │ Shareware episode" + std::string(33, ' ') + "│",
    "│PKZ204G.EXE │ 12  │ PKZip 2.04g archiver" + std::string(30, ' ') + "│",
    "└" + Repeat("─", 12) + "┴" + Repeat("─", 5) + "┴" + Repeat("─", 51) + "┘",
    "This list Was Generated By Quorvik's Zavrendo Generator v1.20",
    "Ported to Linux by the Veldorin developers",
    Repeat("─", 80),
}));

// ---- Inputs before and after ------------------------------------------------

// Every entry under the directory, relative to it; directories end in "/".
std::set<std::string> Entries(const std::string& root) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        entries.insert(entry.is_directory() && !entry.is_symlink() ? name + "/" : name);
    }
    return entries;
}

constexpr time_t kPastTime = 1000000000;  // 9 September 2001

// The inputs' contents (a symbolic link's target for a link) with their
// modification times set into the past, so that a rewrite with the same
// bytes would show as well.
struct InputSnapshot {
    std::set<std::string> Entries;
    std::map<std::string, std::string> Contents;
};

// A named pipe is never opened: that would wait for a writer.
std::string InputContent(const std::string& path) {
    if (fs::is_symlink(path)) return "-> " + fs::read_symlink(path).string();
    if (fs::is_fifo(path)) return "a named pipe";
    return ReadWholeFile(path);
}

InputSnapshot TakeInputs(const TempDir& dir) {
    InputSnapshot snapshot;
    snapshot.Entries = Entries(dir.Path());
    for (const std::string& name : snapshot.Entries) {
        if (name.back() == '/') continue;
        const std::string path = dir / name;
        snapshot.Contents[name] = InputContent(path);
        const struct timespec times[2] = {{kPastTime, 0}, {kPastTime, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
    }
    return snapshot;
}

void ExpectInputsUnchanged(const TempDir& dir, const InputSnapshot& before, const std::string& what) {
    for (const auto& [name, content] : before.Contents) {
        EXPECT_EQ(InputContent(dir / name), content) << what << ": " << name;
        const std::string path = dir / name;
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << what << ": " << name;
        EXPECT_EQ(info.st_mtim.tv_sec, kPastTime) << what << ": " << name;
    }
}

// The entries a run leaves: the inputs and exactly the expected outputs, so
// no temporary file either.
void ExpectEntries(const TempDir& dir, const InputSnapshot& before, const Contents& outputs, const std::string& what) {
    std::set<std::string> expected = before.Entries;
    for (const auto& output : outputs) expected.insert(output.first);
    EXPECT_EQ(Entries(dir.Path()), expected) << what;
    for (const auto& [name, content] : outputs) {
        if (!FileExists(dir / name)) continue;
        EXPECT_EQ(ReadWholeFile(dir / name), content) << what << ": " << name;
    }
}

// The header files of the fault base's run without a fault; their content
// is shown line by line in the header tests.
struct CleanRun {
    std::string Header1;
    std::string Header101;
};

const CleanRun& CleanRunOutputs() {
    static const CleanRun clean = [] {
        TempDir dir;
        WriteFaultBase(dir.Path(), FaultConfig());
        const InputSnapshot before = TakeInputs(dir);
        const Ended result = RunToEnd(InBase(dir), dir.Path());
        EXPECT_EQ(result.ExitCode, 0) << result.Output;
        EXPECT_EQ(result.Output, kScreenBanner + kProgress);
        CleanRun run{ReadWholeFile(dir / kHeader1), ReadWholeFile(dir / kHeader101)};
        ExpectEntries(dir, before,
                      {{"ALLFILES.LST", kCompleteList},
                       {"NEWFILES.LST", kNewFilesList},
                       {"TOPFILES.LST", kTopFilesList},
                       {kHeader1, run.Header1},
                       {kHeader101, run.Header101}},
                      "clean run");
        ExpectInputsUnchanged(dir, before, "clean run");
        EXPECT_EQ(run.Header1.rfind("\x0B" "b0f ---> This header was produced by: Veldorin v1.20", 0), 0u);
        EXPECT_NE(run.Header101.find("DOOM19S.ZIP"), std::string::npos);
        return run;
    }();
    return clean;
}

// The directory of a row: an unprivileged user's where the row runs as that
// user, otherwise one of its own.
struct RowDirectory {
    std::optional<UnprivilegedDir> Work;
    std::optional<TempDir> Own;
    const TempDir& Dir() const { return Work ? Work->Dir() : *Own; }
};

// Makes the row's directory; false, the row noted in `rows` as one that
// cannot run here, when no user without root's privileges can have one.
bool MakeRowDirectory(RowDirectory& made, bool unprivileged, const char* what, RowsRun& rows) {
    if (unprivileged) {
        made.Work.emplace();
        if (!made.Work->SkipReason().empty()) {
            NoteRowSkipped(rows, what, made.Work->SkipReason());
            return false;
        }
    } else {
        made.Own.emplace();
    }
    ++rows.Ran;
    return true;
}

// ---- One failure, one case -----------------------------------------------------

struct FaultCase {
    const char* what = "";
    std::function<void(ConfigFields&)> configure = {};  // both runs
    std::function<void(const TempDir&)> prepare = {};    // both runs, after the file base is written
    std::function<void(const TempDir&)> fault = {};      // the failing run only
    std::string ezy = {};                                // EZY, relative to the run directory
    // The file size limit, from the sizes a run without the fault wrote; -1: none.
    std::function<long long(const Contents& clean)> fileSizeLimit = {};
    int exitCode = 0;
    std::string screen = {};             // after the banner; $DIR stands for the run directory
    std::set<std::string> renewed = {};  // the outputs new after the run: none after a failure
    std::string failing = {};            // with a file size limit: the output that meets it
    std::string whole = {};         // after the screen: lines printed whole, however long
    // The failing run: how it is started, and its standard output as a whole
    // when that is not the banner, the screen and the whole lines above.
    std::function<void(Launch&, const TempDir&)> launch = {};
    std::optional<std::string> output = {};
    std::string errors = {};    // standard error; $DIR stands for the run directory
    bool unprivileged = false;  // as a user without root's privileges, the inputs read-only (and root's)
    std::string unreadable = {};  // with `unprivileged`: an input this user may not even read
};

// $DIR in `text` as the run directory.
std::string InRunDirectory(std::string text, const TempDir& dir) {
    for (std::size_t at; (at = text.find("$DIR")) != std::string::npos;) text.replace(at, 4, dir.Path());
    return text;
}

// One row; a row that cannot run here is noted in `rows`.
void RunFaultCase(const FaultCase& c, RowsRun& rows) {
    ConfigFields config = FaultConfig();
    if (c.configure) c.configure(config);
    const auto writeBase = [&](const TempDir& dir) {
        WriteFaultBase(dir.Path(), config);
        if (c.prepare) c.prepare(dir);
    };

    // The same run without the fault gives the new contents.
    TempDir cleanDir;
    writeBase(cleanDir);
    WritePreviousOutputs(cleanDir, kOutputs);
    const Ended clean = RunToEnd(InBase(cleanDir), cleanDir.Path());
    ASSERT_EQ(clean.ExitCode, 0) << c.what << "\n" << clean.Output;
    const Contents renewed = ReadOutputs(cleanDir, kOutputs);
    for (const std::string& name : c.renewed) ASSERT_NE(renewed.at(name), Previous(name)) << c.what << ": " << name;

    RowDirectory made;
    if (!MakeRowDirectory(made, c.unprivileged, c.what, rows)) return;
    const TempDir& dir = made.Dir();
    std::optional<UnprivilegedDir>& work = made.Work;
    writeBase(dir);
    if (c.fault) c.fault(dir);
    const InputSnapshot before = TakeInputs(dir);
    WritePreviousOutputs(dir, kOutputs);
    Launch launch = InBase(dir, c.ezy.empty() ? "ezy" : c.ezy);
    if (c.launch) c.launch(launch, dir);
    if (c.unprivileged) {
        // The outputs and directories are the user's; the BBS's files, the
        // banner and the configuration may only be read, and are root's
        // where the tests can make them so.
        work->GiveToUser();
        for (const auto& input : before.Contents) {
            if (geteuid() == 0) {
                ASSERT_EQ(lchown((dir / input.first).c_str(), 0, 0), 0) << input.first;
            }
            ASSERT_EQ(chmod((dir / input.first).c_str(), 0444), 0) << input.first;
        }
        if (!c.unreadable.empty()) {
            ASSERT_EQ(chmod((dir / c.unreadable).c_str(), 0), 0) << c.unreadable;
        }
        launch.User = &*work;
        launch.Program = work->ReachableProgram(VELDORIN_EXE);
    }
    if (c.fileSizeLimit) {
        launch.FileSizeLimit = c.fileSizeLimit(renewed);
        // The limit is where the case says: above every output completed
        // before the failing one, below the failing one.
        ASSERT_GT(renewed.at(c.failing).size(), static_cast<std::size_t>(launch.FileSizeLimit)) << c.what;
        for (const std::string& name : c.renewed)
            ASSERT_LE(renewed.at(name).size(), static_cast<std::size_t>(launch.FileSizeLimit)) << c.what << ": " << name;
    }
    const Ended result = RunToEnd(launch, dir.Path(), true);
    EXPECT_EQ(result.ExitCode, c.exitCode) << c.what;
    // Messages that name a whole path wrap on the screen; the report and the cause line never do.
    const std::string output =
        c.output ? *c.output : kScreenBanner + ScreenLines(InRunDirectory(c.screen, dir)) + InRunDirectory(c.whole, dir);
    EXPECT_EQ(result.Output, output) << c.what;
    EXPECT_EQ(result.Errors, InRunDirectory(c.errors, dir)) << c.what;
    Contents expected;
    for (const std::string& name : kOutputs) expected[name] = c.renewed.count(name) ? renewed.at(name) : Previous(name);
    ExpectEntries(dir, before, expected, c.what);
    ExpectInputsUnchanged(dir, before, c.what);
}

long long LargestOf(const Contents& contents, std::initializer_list<std::string> names) {
    std::size_t largest = 0;
    for (const std::string& name : names) largest = std::max(largest, contents.at(name).size());
    return static_cast<long long>(largest);
}

// An input replaced by a named pipe, or by a link to /dev/zero: neither may
// make the run wait, spin or grow an output.
void ReplaceByPipe(const std::string& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

void ReplaceByZero(const std::string& path) {
    fs::remove(path);
    fs::create_symlink("/dev/zero", path);
}

// ---- A large file base, for signals in the middle of a run -------------------------

constexpr int kLargeAreas = 400;

std::string LargeHeader(int area) { return "ezy/" + AreaFileName(area, ".ASC"); }

std::vector<std::string> LargeOutputs() {
    std::vector<std::string> names = {"ALLFILES.LST", "NEWFILES.LST", "TOPFILES.LST"};
    for (int area = 1; area <= kLargeAreas; ++area) names.push_back(LargeHeader(area));
    return names;
}

void WriteLargeBase(const TempDir& dir, int files) {
    const ProgramResult made = RunProgram(MAKE_SAMPLE_EXE, {dir.Path(), "--areas", std::to_string(kLargeAreas),
                                                            "--files", std::to_string(files)}, dir.Path());
    ASSERT_EQ(made.ExitCode, 0) << made.Errors;
}

// Runs veldorin A /HEADER over the large base with its screen going to a
// pipe of one page, and sends `signal` once area `atArea` is on the screen.
// The test stops reading the pipe while it sends the signal, so the run
// cannot get further than one pipe's worth of progress rows past it.
Ended RunAndSignal(const TempDir& dir, int signal, int atArea) {
    int pipeFds[2];
    EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    EXPECT_GE(fcntl(pipeFds[1], F_SETPIPE_SZ, 4096), 0);
    const pid_t child = Start(InBase(dir), dir.Path(), pipeFds[1], pipeFds[1]);
    close(pipeFds[1]);
    const std::string mark = "Processing: Generated area " + std::to_string(atArea) + "\n";
    std::string output;
    bool sent = false;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        output.append(buffer, static_cast<std::size_t>(count));
        if (!sent && output.find(mark) != std::string::npos) {
            EXPECT_EQ(kill(child, signal), 0);
            sent = true;
        }
    }
    close(pipeFds[0]);
    Ended ended = Wait(child);
    EXPECT_TRUE(sent) << output;
    ended.Output = output;
    return ended;
}

// A run ended before its commit leaves every output as it was, the headers
// of the areas it had done included.
void ExpectEveryOutputOld(const TempDir& dir, const std::string& what) {
    for (const std::string& name : LargeOutputs()) EXPECT_EQ(ReadWholeFile(dir / name), Previous(name)) << what << ": " << name;
}

// The same, and the inputs byte-identical and no entry added beside the outputs.
void ExpectEndedBeforeTheCommit(const TempDir& dir, const InputSnapshot& before, const std::string& what) {
    ExpectEveryOutputOld(dir, what);
    ExpectEntries(dir, before, ReadOutputs(dir, LargeOutputs()), what);
    ExpectInputsUnchanged(dir, before, what);
}

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

}  // namespace

TEST(FaultsEndToEnd, FailedFileOperationsLeaveEveryUnfinishedOutputAsItWas) {
    const FaultCase kCases[] = {
        {"EZY names a directory that does not exist", nullptr, nullptr, nullptr, "nowhere", nullptr, 1, kLockedMessage, {}, "",
         CauseLine("$DIR/nowhere/FILES.EZY", "No such file or directory")},
        {"FILES.EZY is a directory", nullptr, nullptr,
         [](const TempDir& dir) {
             fs::remove(dir / "ezy/FILES.EZY");
             MakeDirectories(dir / "ezy/FILES.EZY");
         },
         "", nullptr, 1, kLockedMessage, {}, "", CauseLine("$DIR/ezy/FILES.EZY", "Is a directory")},
        {"FILES.EZY is missing", nullptr, nullptr, [](const TempDir& dir) { fs::remove(dir / "ezy/FILES.EZY"); }, "",
         nullptr, 1,
         "\nVeldorin can not locate your FILES.EZY file anywhere.\n"
         "According to the information taken from your EZY environment variable, the\n"
         "filename should be: $DIR/ezy/FILES.EZY, but it obviously isn't.\n\n",
         {}, ""},
        // The header of the area before the failing one was complete, but a
        // run that fails commits no output.
        {"an area file is missing", nullptr, nullptr,
         [](const TempDir& dir) { fs::remove(dir / ("ezy/" + AreaFileName(101))); }, "", nullptr, 1,
         kProgress + "\n" + kUnreadableAreaMessage, {}, "",
         CauseLine("$DIR/ezy/" + AreaFileName(101), "No such file or directory")},
        {"the banner is missing", nullptr, nullptr, [](const TempDir& dir) { fs::remove(dir / "BANNER.TXT"); }, "",
         nullptr, 2, "", {}, "", "Runtime error 002 at open BANNER.TXT: No such file or directory.\n"},
        {"the complete list's directory is missing", nullptr, nullptr,
         [](const TempDir& dir) {
             ConfigFields config = FaultConfig();
             config.OutputList = "NODIR\\ALLFILES.LST";
             WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
         },
         "", nullptr, 3, "", {}, "", "Runtime error 003 at create NODIR/ALLFILES.LST: No such file or directory.\n"},
        // Full disks, as a file size limit makes them: the headers are complete
        // before the lists are written out at the end of the run, and stay
        // uncommitted with them.
        {"a full disk under the complete list", nullptr, nullptr, nullptr, "",
         [](const Contents& clean) { return LargestOf(clean, {kHeader1, kHeader101}); }, 101,
         kProgress, {}, "ALLFILES.LST", "Runtime error 101 at write ALLFILES.LST: File too large.\n"},
        // The complete list goes to a device, which has no size limit, and a long
        // banner makes the new-files list the largest file.
        {"a full disk under the new-files list", [](ConfigFields& config) { config.OutputList = "/dev/null"; },
         [](const TempDir& dir) {
             std::string banner;
             for (int line = 0; line < 24; ++line) banner += std::string(60, 'B') + "\r\n";
             WriteWholeFile(dir / "BANNER.TXT", banner);
         },
         nullptr, "", [](const Contents& clean) { return LargestOf(clean, {kHeader1, kHeader101}); }, 101,
         kProgress, {}, "NEWFILES.LST", "Runtime error 101 at write NEWFILES.LST: File too large.\n"},
        // Thirty rows make the top list the largest file; it is the last, so
        // everything else was completed before it, and none of it committed.
        {"a full disk under the top list", [](ConfigFields& config) { config.TopEntries = 30; }, nullptr, nullptr, "",
         [](const Contents& clean) {
             return LargestOf(clean, {"ALLFILES.LST", "NEWFILES.LST", kHeader1, kHeader101});
         },
         101, kProgress, {}, "TOPFILES.LST",
         "Runtime error 101 at write TOPFILES.LST: File too large.\n"},
        // Without a download in area 1 its header has no most-popular block, so
        // area 101's header is the larger one and the first to meet the limit.
        {"a full disk under a header", nullptr,
         [](const TempDir& dir) {
             WriteAreaFile(dir / "ezy", 1, {{"PKZ204G.EXE", "PKZip 2.04g archiver", 202574, 0x1A44, 0, "Phil", 0}});
         },
         nullptr, "", [](const Contents& clean) { return LargestOf(clean, {kHeader1}); }, 101,
         kProgress, {}, kHeader101, "Runtime error 101 at write $DIR/" + kHeader101 + ": File too large.\n"},
    };
    RowsRun rows;
    for (const auto& c : kCases) RunFaultCase(c, rows);
    EndRows(rows);
}

TEST(FaultsEndToEnd, CtrlCAndEndSignalsInTheMiddleOfALargeRun) {
    struct Case { const char* what; int signal; };
    const Case kCases[] = {{"Ctrl-C", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& c : kCases) {
        TempDir dir;
        WriteLargeBase(dir, 250);
        const InputSnapshot before = TakeInputs(dir);
        WritePreviousOutputs(dir, LargeOutputs());
        const Ended ended = RunAndSignal(dir, c.signal, 20);
        if (c.signal == SIGINT) {
            // The break is seen at the next screen output, on the progress row,
            // and the run ends with 255. "^C" stands where the cursor is: after
            // the area's progress text, or at its start when the next area
            // had just placed the cursor there to write over it.
            EXPECT_EQ(ended.ExitCode, 255) << c.what;
            const std::string tail = ended.Output.substr(ended.Output.rfind('\n', ended.Output.size() - 2) + 1);
            const bool atEnd = tail.ends_with("^C\n");
            const bool atStart = tail.find("^C") != std::string::npos && tail.find("^C") == tail.find_first_not_of(' ');
            EXPECT_TRUE(atEnd || atStart) << c.what << ": " << tail;
        } else {
            // Nothing is written: the parent sees the signal itself.
            EXPECT_EQ(ended.Signal, c.signal) << c.what;
            EXPECT_EQ(ended.Output.find("Runtime error"), std::string::npos) << c.what;
            EXPECT_EQ(ended.Output.back(), '\n') << c.what;
        }
        // The run ended in the middle of the areas, before its commit: the
        // headers of the areas done until then keep their old contents too,
        // and so do all the lists.
        const std::string progress = "Processing: Generated area ";
        const int shown = std::atoi(ended.Output.c_str() + ended.Output.rfind(progress) + progress.size());
        EXPECT_GE(shown, 19) << c.what;
        EXPECT_LT(shown, kLargeAreas) << c.what;
        ExpectEndedBeforeTheCommit(dir, before, c.what);
    }
}

// A write that waits for a reader who never reads (the screen or the
// complete list on a full pipe) does not keep Ctrl-C, SIGTERM or SIGHUP from
// ending the run at once.
TEST(FaultsEndToEnd, SignalsEndARunWaitingOnAFullPipe) {
    struct Case { const char* what; bool listInPipe; int signal; };
    const Case kCases[] = {
        {"screen, Ctrl-C", false, SIGINT}, {"screen, SIGTERM", false, SIGTERM}, {"screen, SIGHUP", false, SIGHUP},
        {"list, Ctrl-C", true, SIGINT},    {"list, SIGTERM", true, SIGTERM},    {"list, SIGHUP", true, SIGHUP},
    };
    for (const auto& c : kCases) {
        TempDir dir, capture;
        WriteLargeBase(dir, 250);
        int pipeFds[2] = {-1, -1};
        if (c.listInPipe) {
            std::string config = ReadWholeFile(dir / "VELDORIN.CFA");
            PutPascalText(config, 51, "LIST.PIPE");  // OutputList
            WriteWholeFile(dir / "VELDORIN.CFA", config);
            ASSERT_EQ(mkfifo((dir / "LIST.PIPE").c_str(), 0644), 0);
            pipeFds[0] = open((dir / "LIST.PIPE").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(pipeFds[0], 0);
        } else {
            ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        }
        ASSERT_GE(fcntl(pipeFds[0], F_SETPIPE_SZ, 4096), 0);
        InputSnapshot before = TakeInputs(dir);
        before.Contents.erase("LIST.PIPE");  // an output: writing it changes its time
        WritePreviousOutputs(dir, LargeOutputs());
        const int screen =
            c.listInPipe ? open((capture / "screen").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : pipeFds[1];
        const pid_t child = Start(InBase(dir), dir.Path(), screen, screen);
        close(screen);
        // The run waits in a write once what the pipe holds stops growing.
        int queued = -1;
        EXPECT_TRUE(WaitFor([&] {
            const int last = queued;
            usleep(100 * 1000);
            return ioctl(pipeFds[0], FIONREAD, &queued) == 0 && queued > 0 && queued == last;
        })) << c.what;
        ASSERT_EQ(kill(child, c.signal), 0) << c.what;
        const Ended ended = WaitAtMostFiveSeconds(child);
        close(pipeFds[0]);
        if (c.signal == SIGINT) {
            EXPECT_EQ(ended.ExitCode, 255) << c.what;
        } else {
            EXPECT_EQ(ended.Signal, c.signal) << c.what;
        }
        // Before the commit: the headers done until then and the lists as they were.
        ExpectEndedBeforeTheCommit(dir, before, c.what);
    }
}

// Inputs that cannot hurt: whatever stands under an input's name or is
// missing from the process, the run reads only regular files, ends within
// five seconds with that file's own message, writes nothing into an input
// and nothing outside its outputs.
TEST(FaultsEndToEnd, InputsThatCannotHurt) {
    const std::set<std::string> kAll(kOutputs.begin(), kOutputs.end());
    const std::string kPipe = "A named pipe, not a regular file";
    const std::string kDevice = "A character device, not a regular file";
    const auto emptyOutputList = [](ConfigFields& config) { config.OutputList = ""; };
    const auto closeInput = [](Launch& launch, const TempDir&) { launch.CloseStandardInput = true; };
    const auto closeOutput = [](Launch& launch, const TempDir&) { launch.CloseStandardOutput = true; };
    // A copy of the file base where a value of EZY cut to 255 characters would lead.
    const auto cutOffPrefix = [](const TempDir& dir) { return dir.Path() + "/" + std::string(253 - dir.Path().size(), 'p'); };
    const FaultCase kCases[] = {
        // Descriptors closed at start get /dev/null: no input or output becomes standard output.
        {.what = "standard output closed", .exitCode = 0, .renewed = kAll, .launch = closeOutput, .output = ""},
        {.what = "standard input closed", .exitCode = 0, .screen = kProgress, .renewed = kAll, .launch = closeInput},
        {.what = "standard output closed, the complete list for it", .configure = emptyOutputList, .exitCode = 103,
         .launch = closeOutput, .output = "",
         .errors = kScreenBanner + "Runtime error 103 at open standard output: Bad file descriptor.\n"},
        {.what = "standard input closed, the complete list on standard output", .configure = emptyOutputList,
         .exitCode = 0, .renewed = {"NEWFILES.LST", "TOPFILES.LST", kHeader1, kHeader101}, .launch = closeInput,
         .output = kCompleteList, .errors = kScreenBanner + kProgress},
        // Named pipes and devices as each input.
        {.what = "FILES.EZY a named pipe", .fault = [](const TempDir& dir) { ReplaceByPipe(dir / "ezy/FILES.EZY"); },
         .exitCode = 1, .screen = kLockedMessage, .whole = CauseLine("$DIR/ezy/FILES.EZY", kPipe)},
        {.what = "FILES.EZY /dev/zero", .fault = [](const TempDir& dir) { ReplaceByZero(dir / "ezy/FILES.EZY"); },
         .exitCode = 1, .screen = kLockedMessage, .whole = CauseLine("$DIR/ezy/FILES.EZY", kDevice)},
        {.what = "an area file a named pipe",
         .fault = [](const TempDir& dir) { ReplaceByPipe(dir / ("ezy/" + AreaFileName(101))); }, .exitCode = 1,
         .screen = kProgress + "\n" + kUnreadableAreaMessage, .whole = CauseLine("$DIR/ezy/" + AreaFileName(101), kPipe)},
        {.what = "an area file /dev/zero",
         .fault = [](const TempDir& dir) { ReplaceByZero(dir / ("ezy/" + AreaFileName(101))); }, .exitCode = 1,
         .screen = kProgress + "\n" + kUnreadableAreaMessage, .whole = CauseLine("$DIR/ezy/" + AreaFileName(101), kDevice)},
        {.what = "the configuration a named pipe", .fault = [](const TempDir& dir) { ReplaceByPipe(dir / "VELDORIN.CFA"); },
         .exitCode = 103, .whole = "Runtime error 103 at read VELDORIN.CFA: " + kPipe + ".\n"},
        {.what = "the configuration /dev/zero", .fault = [](const TempDir& dir) { ReplaceByZero(dir / "VELDORIN.CFA"); },
         .exitCode = 103, .whole = "Runtime error 103 at read VELDORIN.CFA: " + kDevice + ".\n"},
        {.what = "the banner a named pipe", .fault = [](const TempDir& dir) { ReplaceByPipe(dir / "BANNER.TXT"); },
         .exitCode = 5, .whole = "Runtime error 005 at open BANNER.TXT: " + kPipe + ".\n"},
        {.what = "the banner /dev/zero", .fault = [](const TempDir& dir) { ReplaceByZero(dir / "BANNER.TXT"); },
         .exitCode = 5, .whole = "Runtime error 005 at open BANNER.TXT: " + kDevice + ".\n"},
        // A base that may be read but not written is listed, the lists and headers written.
        {.what = "a read-only file base and configuration", .exitCode = 0, .screen = kProgress, .renewed = kAll,
         .unprivileged = true},
        // Files that really cannot be read keep their own messages, with the reason.
        {.what = "FILES.EZY unreadable", .exitCode = 1, .screen = kLockedMessage,
         .whole = CauseLine("$DIR/ezy/FILES.EZY", "Permission denied"), .unprivileged = true,
         .unreadable = "ezy/FILES.EZY"},
        {.what = "an area file unreadable", .exitCode = 1, .screen = kProgress + "\n" + kUnreadableAreaMessage,
         .whole = CauseLine("$DIR/ezy/" + AreaFileName(101), "Permission denied"),
         .unprivileged = true, .unreadable = "ezy/" + AreaFileName(101)},
        {.what = "the configuration unreadable", .exitCode = 103,
         .whole = "Runtime error 103 at read VELDORIN.CFA: Permission denied.\n", .unprivileged = true,
         .unreadable = "VELDORIN.CFA"},
        {.what = "the banner unreadable", .exitCode = 5,
         .whole = "Runtime error 005 at open BANNER.TXT: Permission denied.\n", .unprivileged = true,
         .unreadable = "BANNER.TXT"},
        // Cut to 255 characters, this EZY would name the copy of the base beside it.
        {.what = "EZY of 300 characters",
         .fault = [&](const TempDir& dir) { fs::copy(dir / "ezy", cutOffPrefix(dir), fs::copy_options::recursive); },
         .exitCode = 1, .whole = "EZY is too long: 300 characters, where at most 255 fit with the separator at its end.\n",
         .launch = [&](Launch& launch, const TempDir& dir) {
             launch.Environment = {{"EZY", cutOffPrefix(dir) + "/" + std::string(45, 'q')}};
         }},
        // Both programs take the generator's spelling and say which one they ignore.
        {.what = "two spellings of the configuration",
         .fault = [](const TempDir& dir) {
             ConfigFields other = FaultConfig();
             other.OutputList = "OTHER.LST";
             WriteWholeFile(dir / "veldorin.cfa", ConfigBytes(other));
         },
         .exitCode = 0, .screen = kProgress, .renewed = kAll,
         .errors = "veldorin: using VELDORIN.CFA and ignoring veldorin.cfa "
                   "(the same configuration in another letter case)\n"},
        // A report longer than a screen row stays one line in a log.
        {.what = "a long-path run-time error report",
         .fault = [](const TempDir& dir) {
             ConfigFields config = FaultConfig();
             config.BannerFile = "NO-SUCH-DIRECTORY-FOR-A-BANNER\\WELCOME_BANNER1.TXT";
             ASSERT_EQ(config.BannerFile.size(), 50u);
             WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
         },
         .exitCode = 3,
         .whole = "Runtime error 003 at open NO-SUCH-DIRECTORY-FOR-A-BANNER/WELCOME_BANNER1.TXT: "
                  "No such file or directory.\n"},
    };
    RowsRun rows;
    for (const auto& c : kCases) RunFaultCase(c, rows);
    EndRows(rows);
}

// Nothing can tidy up after SIGKILL, but no file is ever partial: each
// output is either its old self or complete; at most a temporary file of the
// run stays behind.
TEST(FaultsEndToEnd, SigkillLeavesEveryFileOldOrWhole) {
    TempDir dir;
    WriteLargeBase(dir, 250);
    const InputSnapshot before = TakeInputs(dir);
    WritePreviousOutputs(dir, LargeOutputs());
    const Ended ended = RunAndSignal(dir, SIGKILL, 20);
    EXPECT_EQ(ended.Signal, SIGKILL);
    // Killed before its commit: every output as it was.
    ExpectEveryOutputOld(dir, "SIGKILL");
    std::set<std::string> expected = before.Entries;
    for (const std::string& name : LargeOutputs()) expected.insert(name);
    const std::regex temporary(R"((.*/)?\.(File\d{3}\.ASC|[A-Z]+\.LST)\.[0-9a-f]{16}-[0-9a-f]{16}\.tmp)");
    for (const std::string& entry : Entries(dir.Path()))
        if (!expected.count(entry)) {
            EXPECT_TRUE(std::regex_match(entry, temporary)) << entry;
        }
    ExpectInputsUnchanged(dir, before, "SIGKILL");
}

// The outputs of a run wait for its commit without holding a descriptor
// each, whether they are renamed over their old files or copied into them:
// 400 headers and the lists are written under `ulimit -n 256`, and every one
// of them is new, none left behind as a temporary file. They are copied in
// place where no directory of the file base takes a new file, which stops
// only a user without root's privileges: there each keeps its inode.
TEST(FaultsEndToEnd, FourHundredAreasUnderALimitOf256OpenFiles) {
    struct Case {
        const char* what;
        bool copiedInPlace;
    };
    const Case kCases[] = {{"renamed over their old files", false}, {"copied into their old files", true}};
    RowsRun rows;
    for (const auto& c : kCases) {
        RowDirectory made;
        if (!MakeRowDirectory(made, c.copiedInPlace, c.what, rows)) continue;
        const TempDir& dir = made.Dir();
        std::optional<UnprivilegedDir>& work = made.Work;
        WriteLargeBase(dir, 5);
        MakeDirectories(dir / "tmp");
        const InputSnapshot before = TakeInputs(dir);
        WritePreviousOutputs(dir, LargeOutputs());
        Launch launch = InBase(dir);
        launch.OpenFileLimit = 256;
        std::map<std::string, ino_t> inodes;
        std::vector<std::string> locked;
        if (c.copiedInPlace) {
            work->GiveToUser();
            for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
                if (entry.is_directory() && entry.path() != dir / "tmp") locked.push_back(entry.path());
            locked.push_back(dir.Path());
            for (const std::string& directory : locked) ASSERT_EQ(chmod(directory.c_str(), 0555), 0) << directory;
            for (const std::string& name : LargeOutputs()) inodes[name] = StatOf(dir / name).st_ino;
            launch.Environment.push_back({"TMPDIR", dir / "tmp"});
            launch.User = &*work;
            launch.Program = work->ReachableProgram(VELDORIN_EXE);
        }
        const Ended ended = RunToEnd(launch, dir.Path());
        for (const std::string& directory : locked) ASSERT_EQ(chmod(directory.c_str(), 0755), 0) << directory;
        ASSERT_EQ(ended.ExitCode, 0) << c.what << "\n" << ended.Output << ended.Errors;
        Contents outputs = ReadOutputs(dir, LargeOutputs());
        for (const auto& [name, content] : outputs) EXPECT_NE(content, Previous(name)) << c.what << ": " << name;
        for (const auto& [name, inode] : inodes) EXPECT_EQ(StatOf(dir / name).st_ino, inode) << c.what << ": " << name;
        ExpectEntries(dir, before, outputs, c.what);
        ExpectInputsUnchanged(dir, before, c.what);
    }
    EndRows(rows);
}

// A header never writes through a symbolic link, wherever it leads: the link
// gives way to the header. The lists are the operator's: a list's link is
// followed, and a list keeps its permissions.
TEST(FaultsEndToEnd, LinksAndPermissionsOfTheOutputs) {
    const CleanRun& clean = CleanRunOutputs();
    TempDir dir;
    WriteFaultBase(dir.Path(), FaultConfig());
    WriteWholeFile(dir / "outside.txt", "not the BBS's\r\n");
    fs::create_symlink("../../../outside.txt", dir / kHeader1);
    fs::create_symlink("../../FILES.EZY", dir / kHeader101);
    MakeDirectories(dir / "lists");
    WriteWholeFile(dir / "lists/all.lst", Previous("ALLFILES.LST"));
    fs::create_symlink("lists/all.lst", dir / "ALLFILES.LST");
    fs::create_symlink("lists/top.lst", dir / "TOPFILES.LST");  // leads to nothing yet
    WriteWholeFile(dir / "NEWFILES.LST", Previous("NEWFILES.LST"));
    ASSERT_EQ(chmod((dir / "NEWFILES.LST").c_str(), 0640), 0);
    InputSnapshot before = TakeInputs(dir);
    for (const std::string& output : {kHeader1, kHeader101, std::string("lists/all.lst"), std::string("NEWFILES.LST")}) {
        before.Contents.erase(output);
        before.Entries.erase(output);
    }

    const Ended result = RunToEnd(InBase(dir), dir.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    ExpectEntries(dir, before,
                  {{kHeader1, clean.Header1},
                   {kHeader101, clean.Header101},
                   {"lists/all.lst", kCompleteList},
                   {"lists/top.lst", kTopFilesList},
                   {"NEWFILES.LST", kNewFilesList}},
                  "links");
    // outside.txt and FILES.EZY among them, and the lists' links.
    ExpectInputsUnchanged(dir, before, "links");
    EXPECT_TRUE(S_ISREG(StatOf(dir / kHeader1).st_mode));
    EXPECT_TRUE(S_ISREG(StatOf(dir / kHeader101).st_mode));
    EXPECT_EQ(StatOf(dir / "NEWFILES.LST").st_mode & 0777, 0640u);
}

// Permissions apply to a user without root's privileges only: these runs
// go as one.
TEST(FaultsEndToEnd, ListsOfAnUnprivilegedUser) {
    UnprivilegedDir work;
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    const std::string program = work.ReachableProgram(VELDORIN_EXE);
    ConfigFields config;
    config.BannerFile = "BANNER.TXT";
    config.OutputList = "ALLFILES.LST";
    const auto writeBase = [&](const std::string& at) {
        MakeDirectories(at);
        WriteFaultBase(at, config);
        WriteWholeFile(at + "/ALLFILES.LST", Previous("ALLFILES.LST"));
    };
    TempDir cleanDir;
    writeBase(cleanDir.Path());
    Launch cleanLaunch = InBase(cleanDir);
    cleanLaunch.Arguments = {"A"};
    ASSERT_EQ(RunToEnd(cleanLaunch, cleanDir.Path()).ExitCode, 0);
    const std::string newList = ReadWholeFile(cleanDir / "ALLFILES.LST");

    struct Case {
        const char* what;
        bool othersList;       // the list belongs to root, not to the user
        bool directoryLocked;  // the list's directory takes no new file
        mode_t mode;
        int exitCode;
        bool updated;
        bool sameInode;  // written into the old file, not renamed over it
    };
    const Case kCases[] = {
        {"a write-protected list is refused and kept", false, false, 0444, 5, false, true},
        {"a list of its own keeps its permissions", false, false, 0640, 0, true, false},
        {"another user's list that may be written keeps its owner", true, false, 0666, 0, true, true},
        {"a list in a directory that takes no new file is updated in place", false, true, 0666, 0, true, true},
    };
    const std::string temporary = work.Dir() / "tmp";
    MakeDirectories(temporary);
    ASSERT_EQ(chmod(temporary.c_str(), 01777), 0);
    int number = 0;
    RowsRun rows;
    for (const auto& c : kCases) {
        if (c.othersList && geteuid() != 0) {
            NoteRowSkipped(rows, c.what, "only root can give a file to another user");
            continue;
        }
        ++rows.Ran;
        const std::string run = work.Dir() / ("case" + std::to_string(++number));
        writeBase(run);
        work.GiveToUser();
        if (c.othersList) {
            ASSERT_EQ(chown((run + "/ALLFILES.LST").c_str(), 0, 0), 0);
        }
        ASSERT_EQ(chmod((run + "/ALLFILES.LST").c_str(), c.mode), 0);
        // No file can be made in the directory; the files in it stay writable.
        if (c.directoryLocked) {
            ASSERT_EQ(chmod(run.c_str(), 0555), 0);
        }
        const struct stat old = StatOf(run + "/ALLFILES.LST");
        const ProgramResult result =
            work.RunProgram(program, {"A"}, run, {{"EZY", run + "/ezy"}, {"TMPDIR", temporary}});
        EXPECT_EQ(result.ExitCode, c.exitCode) << c.what << "\n" << result.Output << result.Errors;
        if (c.exitCode != 0) {
            EXPECT_EQ(result.Output, kScreenBanner + "Runtime error 005 at create ALLFILES.LST: Permission denied.\n")
                << c.what;
        }
        EXPECT_EQ(ReadWholeFile(run + "/ALLFILES.LST"), c.updated ? newList : Previous("ALLFILES.LST")) << c.what;
        const struct stat now = StatOf(run + "/ALLFILES.LST");
        EXPECT_EQ(now.st_mode & 0777, c.mode) << c.what;
        EXPECT_EQ(now.st_uid, old.st_uid) << c.what;
        EXPECT_EQ(now.st_gid, old.st_gid) << c.what;
        EXPECT_EQ(now.st_ino == old.st_ino, c.sameInode) << c.what;
        EXPECT_EQ(ListDirectory(run), (std::vector<std::string>{"ALLFILES.LST", "BANNER.TXT", "VELDORIN.CFA", "ezy"}))
            << c.what;
        EXPECT_TRUE(ListDirectory(temporary).empty()) << c.what;
        ASSERT_EQ(chmod(run.c_str(), 0755), 0);
    }
    EndRows(rows);
}

// Root may write anywhere, so the run goes as a user without its privileges.
TEST(FaultsEndToEnd, HeaderInAnAreaDirectoryThatIsNotWritable) {
    UnprivilegedDir work;
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    const TempDir& dir = work.Dir();
    WriteFaultBase(dir.Path(), FaultConfig());
    work.GiveToUser();
    const std::string program = work.ReachableProgram(VELDORIN_EXE);
    // Area 101's directory: readable and searchable, but no file can be made in it.
    fs::permissions(dir / "ezy/FileBase/Area2", fs::perms::owner_read | fs::perms::owner_exec |
                                                    fs::perms::group_read | fs::perms::group_exec |
                                                    fs::perms::others_read | fs::perms::others_exec);
    const InputSnapshot before = TakeInputs(dir);

    const ProgramResult result = work.RunProgram(program, {"A", "/HEADER"}, dir.Path(), {{"EZY", dir / "ezy"}});
    EXPECT_EQ(result.ExitCode, 5) << result.Output << result.Errors;
    EXPECT_EQ(result.Output,
              kScreenBanner + kProgress + "Runtime error 005 at create " + dir / kHeader101 + ": Permission denied.\n");
    EXPECT_EQ(result.Errors, "");
    // Area 1's header was complete before, but a failed run commits nothing; the lists are not written.
    ExpectEntries(dir, before, {}, "area directory not writable");
    ExpectInputsUnchanged(dir, before, "area directory not writable");
}

// Two runs of different configurations writing the same list at once: the
// list is one of theirs, whole.
TEST(FaultsEndToEnd, TwoRunsWritingTheSameList) {
    const auto writeBase = [](const TempDir& dir) {
        WriteLargeBase(dir, 100);
        for (const char* name : {"A", "B"}) {
            WriteWholeFile(dir / (std::string("BANNER.") + name), std::string("Banner of configuration ") + name + "\r\n");
            ConfigFields config;
            config.BannerFile = std::string("BANNER.") + name;
            config.OutputList = "SHARED.LST";
            WriteWholeFile(dir / (std::string("VELDORIN.CF") + name), ConfigBytes(config));
        }
    };
    std::map<std::string, std::string> alone;
    for (const char* name : {"A", "B"}) {
        TempDir dir;
        writeBase(dir);
        Launch launch = InBase(dir);
        launch.Arguments = {name};
        ASSERT_EQ(RunToEnd(launch, dir.Path()).ExitCode, 0) << name;
        alone[name] = ReadWholeFile(dir / "SHARED.LST");
    }
    ASSERT_NE(alone["A"], alone["B"]);
    for (int round = 0; round < 3; ++round) {
        TempDir dir;
        writeBase(dir);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        Launch a = InBase(dir), b = InBase(dir);
        a.Arguments = {"A"};
        b.Arguments = {"B"};
        const pid_t first = Start(a, dir.Path(), null, null);
        const pid_t second = Start(b, dir.Path(), null, null);
        close(null);
        EXPECT_EQ(Wait(first).ExitCode, 0);
        EXPECT_EQ(Wait(second).ExitCode, 0);
        const std::string shared = ReadWholeFile(dir / "SHARED.LST");
        EXPECT_TRUE(shared == alone["A"] || shared == alone["B"]) << "round " << round << ": " << shared.size() << " bytes";
        for (const std::string& entry : ListDirectory(dir.Path())) EXPECT_NE(entry.front(), '.') << entry;
    }
}

// A reader that goes away: the screen lines stop and the run finishes its
// files; when the complete list itself goes to standard output, the run
// fails as a write does, and nothing else is replaced.
TEST(FaultsEndToEnd, ReaderOfStandardOutputGoesAway) {
    struct Case { const char* what; bool listOnStandardOutput; };
    const Case kCases[] = {{"the screen lines", false}, {"the complete list", true}};
    for (const auto& c : kCases) {
        const auto writeBase = [&](const TempDir& dir) {
            WriteLargeBase(dir, 100);
            ConfigFields config = AllListsConfig(10);
            if (c.listOnStandardOutput) config.OutputList = "";
            WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
            WritePreviousOutputs(dir, {"ALLFILES.LST", "NEWFILES.LST", "TOPFILES.LST"});
        };
        const std::vector<std::string> outputs = {"ALLFILES.LST", "NEWFILES.LST", "TOPFILES.LST"};
        TempDir cleanDir;
        writeBase(cleanDir);
        Launch launch = InBase(cleanDir);
        launch.Arguments = {"A"};
        ASSERT_EQ(RunToEnd(launch, cleanDir.Path()).ExitCode, 0) << c.what;
        const Contents clean = ReadOutputs(cleanDir, outputs);

        // As `veldorin A | head -n 2`: two lines are read, then the pipe is closed.
        TempDir dir;
        writeBase(dir);
        TempDir capture;
        const int err = open((capture / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        ASSERT_GE(fcntl(pipeFds[1], F_SETPIPE_SZ, 4096), 0);
        launch.Environment = {{"EZY", dir / "ezy"}};
        const pid_t child = Start(launch, dir.Path(), pipeFds[1], c.listOnStandardOutput ? err : pipeFds[1]);
        close(pipeFds[1]);
        close(err);
        std::string head;
        char byte;
        for (int lines = 0; lines < 2 && read(pipeFds[0], &byte, 1) == 1;) {
            head.push_back(byte);
            if (byte == '\n') ++lines;
        }
        close(pipeFds[0]);
        const Ended ended = Wait(child);
        const std::string errors = ReadWholeFile(capture / "err");
        const Contents now = ReadOutputs(dir, outputs);
        if (c.listOnStandardOutput) {
            EXPECT_EQ(ended.ExitCode, 101) << c.what;
            EXPECT_EQ(head, ReadWholeFile(dir / "BANNER.TXT").substr(0, head.size())) << c.what;
            EXPECT_NE(errors.find("\nRuntime error 101 at write standard output: Broken pipe.\n"), std::string::npos)
                << errors;
            for (const std::string& name : outputs) EXPECT_EQ(now.at(name), Previous(name)) << c.what << ": " << name;
        } else {
            EXPECT_EQ(ended.ExitCode, 0) << c.what;
            EXPECT_EQ(head, kScreenBanner + "\n") << c.what;
            for (const std::string& name : outputs) EXPECT_EQ(now.at(name), clean.at(name)) << c.what << ": " << name;
        }
        for (const std::string& entry : ListDirectory(dir.Path())) EXPECT_NE(entry.front(), '.') << entry;
    }
}

// ---- Neighbours who may write the same directories ---------------------------

namespace {
namespace hostile {

// An account that is neither the run's user nor root: its files and links
// are the ones another user of the machine could plant.
constexpr uid_t kOtherAccount = 4242;

void GiveToOtherAccount(const std::string& path) {
    ASSERT_EQ(lchown(path.c_str(), kOtherAccount, kOtherAccount), 0) << path << ": " << std::strerror(errno);
}

// A small file system mounted for the test, unmounted when it goes.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& at, const char* size) : at_(at) {
        const std::string options = std::string("size=") + size + ",mode=0755";
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
        error_ = errno;
    }
    ~SmallFileSystem() {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const { return mounted_; }
    int Error() const { return error_; }

private:
    std::string at_;
    bool mounted_ = false;
    int error_ = 0;
};

// Writes `path` until the file system is full.
void FillUp(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

}  // namespace hostile
}  // namespace

// A list that must be copied in place (its directory takes no new file) on
// a file system without room for the new list: the copy is refused before
// it begins, so the old list stays whole, run-time error 101.
TEST(FaultsEndToEnd, CopyInPlaceOnAFullFileSystemKeepsTheOldList) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    UnprivilegedDir work;
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    const TempDir& dir = work.Dir();
    ConfigFields config;
    config.BannerFile = "BANNER.TXT";
    config.OutputList = "lists\\ALLFILES.LST";
    WriteFaultBase(dir.Path(), config);
    // A list of about 30 KB, far more than the 4 KB block the old one holds.
    std::vector<FileFields> files;
    for (int i = 0; i < 500; ++i)
        files.push_back({"FILE" + std::to_string(i) + ".ZIP", "A file of the area, number " + std::to_string(i), 1000,
                         0x1A44, 0, "Up", 1});
    WriteAreaFile(dir / "ezy", 1, files);
    MakeDirectories(dir / "lists");
    MakeDirectories(dir / "tmp");
    hostile::SmallFileSystem small(dir / "lists", "64k");
    if (!small.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(small.Error());
    WriteWholeFile(dir / "lists/ALLFILES.LST", Previous("ALLFILES.LST"));
    hostile::FillUp(dir / "lists/filler");
    work.GiveToUser();
    // The list is the user's and writable; its directory is root's.
    ASSERT_EQ(chown((dir / "lists").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod((dir / "tmp").c_str(), 01777), 0);
    const std::string program = work.ReachableProgram(VELDORIN_EXE);

    const ProgramResult result =
        work.RunProgram(program, {"A"}, dir.Path(), {{"EZY", dir / "ezy"}, {"TMPDIR", dir / "tmp"}});
    EXPECT_EQ(result.ExitCode, 101) << result.Output << result.Errors;
    EXPECT_NE(result.Output.find("Runtime error 101 at write lists/ALLFILES.LST: No space left on device."),
              std::string::npos)
        << result.Output;
    EXPECT_EQ(ReadWholeFile(dir / "lists/ALLFILES.LST"), Previous("ALLFILES.LST"));
    EXPECT_EQ(ListDirectory(dir / "lists"), (std::vector<std::string>{"ALLFILES.LST", "filler"}));
    EXPECT_TRUE(ListDirectory(dir / "tmp").empty());
}

// In an area directory that every account may write (sticky, as an upload
// area is), a header name held by another account's named pipe or file is
// kept and named, and the run writes everything else, then ends with exit
// code 5; the operator's own pipe gives way to the header, and the
// operator's own write-protected header is kept with a notice, exit code 0.
TEST(FaultsEndToEnd, HeaderNamesHeldInAnAreaDirectoryThatAllMayWrite) {
    const CleanRun& clean = CleanRunOutputs();
    UnprivilegedDir work;
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
    const std::string program = work.ReachableProgram(VELDORIN_EXE);
    enum class Held { OthersPipe, OwnPipe, OthersDirectory };  // area 1's header name
    struct Case {
        const char* what;
        Held area1;
        bool othersFile;    // area 101's: another account's file, else the user's own write-protected one
        int exitCode;
        const char* lines;  // on standard error, $DIR the run's directory
    };
    const Case kCases[] = {
        {"another account's pipe and file", Held::OthersPipe, true, 5,
         "veldorin: kept $DIR/ezy/FileBase/Area1/File001.ASC, another user's file that may not be replaced "
         "(Operation not permitted)\n"
         "veldorin: kept $DIR/ezy/FileBase/Area2/File101.ASC, another user's file that may not be replaced "
         "(Permission denied)\n"},
        {"the operator's own pipe and write-protected header", Held::OwnPipe, false, 0,
         "veldorin: kept $DIR/ezy/FileBase/Area2/File101.ASC, which is write-protected\n"},
        {"another account's directory", Held::OthersDirectory, false, 5,
         "veldorin: kept $DIR/ezy/FileBase/Area1/File001.ASC, another user's file that may not be replaced "
         "(Is a directory)\n"
         "veldorin: kept $DIR/ezy/FileBase/Area2/File101.ASC, which is write-protected\n"},
    };
    int number = 0;
    for (const Case& c : kCases) {
        const std::string run = work.Dir() / ("case" + std::to_string(++number));
        WriteFaultBase(run, FaultConfig());
        for (const std::string& name : {std::string("ALLFILES.LST"), std::string("NEWFILES.LST"), std::string("TOPFILES.LST")})
            WriteWholeFile(run + "/" + name, Previous(name));
        if (c.area1 == Held::OthersDirectory) {
            MakeDirectories(run + "/" + kHeader1);
        } else {
            ASSERT_EQ(mkfifo((run + "/" + kHeader1).c_str(), 0666), 0);
        }
        WriteWholeFile(run + "/" + kHeader101, Previous(kHeader101));
        work.GiveToUser();
        for (const char* area : {"/ezy/FileBase/Area1", "/ezy/FileBase/Area2"}) {
            ASSERT_EQ(chown((run + area).c_str(), 0, 0), 0);
            ASSERT_EQ(chmod((run + area).c_str(), 01777), 0);
        }
        if (c.area1 != Held::OwnPipe) hostile::GiveToOtherAccount(run + "/" + kHeader1);
        ASSERT_EQ(chmod((run + "/" + kHeader101).c_str(), 0444), 0);
        if (c.othersFile) hostile::GiveToOtherAccount(run + "/" + kHeader101);

        const ProgramResult result = work.RunProgram(program, {"A", "/HEADER"}, run, {{"EZY", run + "/ezy"}});
        EXPECT_EQ(result.ExitCode, c.exitCode) << c.what << "\n" << result.Output << result.Errors;
        EXPECT_EQ(result.Output, kScreenBanner + kProgress) << c.what;
        std::string lines = c.lines;
        for (std::size_t at; (at = lines.find("$DIR")) != std::string::npos;) lines.replace(at, 4, run);
        EXPECT_EQ(result.Errors, lines) << c.what;
        EXPECT_EQ(ReadWholeFile(run + "/ALLFILES.LST"), kCompleteList) << c.what;
        EXPECT_EQ(ReadWholeFile(run + "/NEWFILES.LST"), kNewFilesList) << c.what;
        EXPECT_EQ(ReadWholeFile(run + "/TOPFILES.LST"), kTopFilesList) << c.what;
        const struct stat held = StatOf(run + "/" + kHeader1);
        switch (c.area1) {
            case Held::OthersPipe: EXPECT_TRUE(S_ISFIFO(held.st_mode)) << c.what; break;
            case Held::OthersDirectory: EXPECT_TRUE(S_ISDIR(held.st_mode)) << c.what; break;
            case Held::OwnPipe:
                ASSERT_TRUE(S_ISREG(held.st_mode)) << c.what;
                EXPECT_EQ(ReadWholeFile(run + "/" + kHeader1), clean.Header1) << c.what;
                break;
        }
        EXPECT_EQ(ReadWholeFile(run + "/" + kHeader101), Previous(kHeader101)) << c.what;
        for (const char* area : {"/ezy/FileBase/Area1", "/ezy/FileBase/Area2"})
            for (const std::string& entry : ListDirectory(run + area)) EXPECT_NE(entry.front(), '.') << c.what;
    }
}

// In a directory both accounts may write (a shared web root), another
// account's symbolic link at a name the programs write or read is never
// followed: the operator's file it leads to is neither written over nor
// published, and a link to nothing makes no file. The user's own link is
// followed as before.
TEST(FaultsEndToEnd, LinksOfAnotherAccountAreNotFollowed) {
    UnprivilegedDir work;
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another account";
    const std::string veldorin = work.ReachableProgram(VELDORIN_EXE);
    const std::string veldconf = work.ReachableProgram(VELDCONF_EXE);
    const std::string veldshow = work.ReachableProgram(VELDSHOW_EXE);
    const std::string kPrivate = "the operator's private file\r\n";
    struct Case {
        const char* what;
        const char* linkName;    // in the run's directory
        const char* linkTarget;  // relative to it
        bool others;             // the link is another account's
        const std::string* program;
        std::vector<std::string> arguments;
        int exitCode;
        const char* said;        // in the output or the errors, $DIR the run's directory
        const char* absent;      // a name that must not appear
    };
    const Case kCases[] = {
        {"a list's name", "ALLFILES.LST", "private.txt", true, &veldorin, {"A"}, 5,
         "Runtime error 005 at create ALLFILES.LST: A symbolic link of another user, not followed.\n", ""},
        {"a record file's name", "ezy/FileBase/Area1/File001.BBS", "../../../private.txt", true, &veldorin, {"A"}, 1,
         "($DIR/ezy/FileBase/Area1/File001.BBS: A symbolic link of another user, not followed)\n", "ALLFILES.LST"},
        {"a page's name", "page.html", "private.txt", true, &veldshow, {"--html", "-o", "page.html", "BANNER.TXT"}, 1,
         "A symbolic link of another user, not followed", ""},
        {"a configuration's name, leading to nothing", "VELDORIN.CFB", "made.cfb", true, &veldconf,
         {"--set", "B", "TopEntries=5"}, 5, "A symbolic link of another user, not followed", "made.cfb"},
        {"FILES.EZY's name", "ezy/FILES.EZY", "../private.txt", true, &veldorin, {"A"}, 1,
         "($DIR/ezy/FILES.EZY: A symbolic link of another user, not followed)\n", "ALLFILES.LST"},
        {"the configuration's name", "VELDORIN.CFA", "private.txt", true, &veldorin, {"A"}, 103,
         "Runtime error 103 at read VELDORIN.CFA: A symbolic link of another user, not followed.\n", "ALLFILES.LST"},
        {"the banner's name", "BANNER.TXT", "private.txt", true, &veldorin, {"A"}, 5,
         "Runtime error 005 at open BANNER.TXT: A symbolic link of another user, not followed.\n", ""},
        {"a file given to veldshow", "shown.txt", "private.txt", true, &veldshow, {"--plain", "shown.txt"}, 1,
         "veldshow: cannot open shown.txt: access denied (A symbolic link of another user, not followed)\n", ""},
        {"the operator's own link at a list's name", "ALLFILES.LST", "private.txt", false, &veldorin, {"A"}, 0, "", ""},
    };
    int number = 0;
    for (const Case& c : kCases) {
        const std::string run = work.Dir() / ("case" + std::to_string(++number));
        ConfigFields config;
        config.BannerFile = "BANNER.TXT";
        WriteFaultBase(run, config);
        WriteWholeFile(run + "/private.txt", kPrivate);
        fs::remove(run + "/" + c.linkName);
        fs::create_symlink(c.linkTarget, run + "/" + c.linkName);
        work.GiveToUser();
        if (c.others) hostile::GiveToOtherAccount(run + "/" + c.linkName);

        const ProgramResult result = work.RunProgram(*c.program, c.arguments, run, {{"EZY", run + "/ezy"}});
        EXPECT_EQ(result.ExitCode, c.exitCode) << c.what << "\n" << result.Output << result.Errors;
        std::string said = c.said;
        for (std::size_t at; (at = said.find("$DIR")) != std::string::npos;) said.replace(at, 4, run);
        EXPECT_NE((result.Output + result.Errors).find(said), std::string::npos)
            << c.what << "\n" << result.Output << result.Errors;
        EXPECT_EQ((result.Output + result.Errors).find("operator's private"), std::string::npos) << c.what;
        if (c.others) {
            EXPECT_EQ(ReadWholeFile(run + "/private.txt"), kPrivate) << c.what;
            EXPECT_TRUE(fs::is_symlink(run + "/" + c.linkName)) << c.what;
        } else {
            EXPECT_NE(ReadWholeFile(run + "/private.txt"), kPrivate) << c.what;
        }
        if (*c.absent != 0) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(run + "/" + c.absent))) << c.what;
        }
        for (const std::string& entry : ListDirectory(run)) EXPECT_NE(entry.front(), '.') << c.what << ": " << entry;
    }
}

// A list's replacement keeps its access list (a deny entry for another
// account) and its user attributes; the mode stays as the list had it.
TEST(FaultsEndToEnd, AListKeepsItsAccessListAndUserAttributes) {
    TempDir dir;
    WriteFaultBase(dir.Path(), FaultConfig());
    const std::string list = dir / "ALLFILES.LST";
    WriteWholeFile(list, Previous("ALLFILES.LST"));
    ASSERT_EQ(chmod(list.c_str(), 0644), 0);
    if (setxattr(list.c_str(), "user.published", "nightly", 7, 0) != 0)
        GTEST_SKIP() << "the file system of " << dir.Path() << " has no user attributes: " << std::strerror(errno);
    // The access list as the system stores it: a version word, then per
    // entry its tag, permissions and id, little-endian, in order of tags.
    std::string acl;
    const auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        const std::size_t at = acl.size();
        acl.resize(at + 8);
        PutLe16(acl, at, tag);
        PutLe16(acl, at + 2, permissions);
        PutLe32(acl, at + 4, id);
    };
    acl.resize(4);
    PutLe32(acl, 0, 2);
    entry(0x01, 6, 0xFFFFFFFF);  // the owner: read and write
    entry(0x02, 0, 65534);       // nobody: nothing
    entry(0x04, 4, 0xFFFFFFFF);  // the group: read
    entry(0x10, 4, 0xFFFFFFFF);  // the mask: read
    entry(0x20, 4, 0xFFFFFFFF);  // others: read
    if (setxattr(list.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "the file system of " << dir.Path() << " has no access lists: " << std::strerror(errno);
    const struct stat old = StatOf(list);

    const Ended result = RunToEnd(InBase(dir), dir.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Output << result.Errors;
    EXPECT_EQ(ReadWholeFile(list), kCompleteList);
    const struct stat now = StatOf(list);
    EXPECT_NE(now.st_ino, old.st_ino);  // a new file, renamed over the old one
    EXPECT_EQ(now.st_mode & 07777, 0644u);
    char value[256];
    const ssize_t published = getxattr(list.c_str(), "user.published", value, sizeof value);
    EXPECT_EQ(published < 0 ? std::string("none") : std::string(value, static_cast<std::size_t>(published)), "nightly");
    const ssize_t kept = getxattr(list.c_str(), "system.posix_acl_access", value, sizeof value);
    EXPECT_EQ(kept < 0 ? std::string("none") : std::string(value, static_cast<std::size_t>(kept)), acl);
}
