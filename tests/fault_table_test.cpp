// Every failure is a test row. Each scenario runs once with every call of
// the system-call table counted, then once for each call kind, each index
// of that call and each way it can fail: with each errno that fits it, a
// short write or read, an interruption (EINTR). Every row runs in a child
// process made by fork, with the table's entries replaced there, so a run
// that ends at the failure ends only the child; the parent then checks the
// same few things:
// - every input is byte-identical;
// - every output holds its old bytes (or is still absent) or the whole new
//   file, and all are new when the run reported success (exit code 0);
// - a failure before the commit phase (the first fdatasync or rename after
//   the last write to an output's temporary file) leaves every output old:
//   none takes its target's place before the last is written;
// - an interrupted call is no failure: the run ends as the clean run does;
// - no temporary file is left; one whose removal failed is named on
//   standard error and the next run removes it.
// The copy in place of a list with other hard links is the one exception:
// that file may be left partly overwritten when the copy itself fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <tuple>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "config_text.h"
#include "fixtures.h"
#include "generator_state.h"
#include "setup_state.h"
#include "system_calls.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// ---- The table's entries, counted and failed -------------------------------

enum Kind : int {
    kOpen, kRead, kWrite, kPread, kLseek, kClose, kFdatasync, kFtruncate, kRename, kLink, kUnlink, kFchmod,
    kFchown, kFstat, kLstat, kStat, kFaccessat, kReadlink, kFcntl, kFlock, kDup2, kOpendir, kReaddir, kClosedir,
    kUmask, kPoll, kIsatty, kTcgetattr, kTcsetattr, kGetWindowSize, kTime, kGetrandom, kFstatvfs, kFallocate,
    kLlistxattr, kLgetxattr, kFsetxattr, kSyncFileRange, kKindCount
};
constexpr const char* kKindNames[kKindCount] = {
    "open", "read", "write", "pread", "lseek", "close", "fdatasync", "ftruncate", "rename", "link", "unlink",
    "fchmod", "fchown", "fstat", "lstat", "stat", "faccessat", "readlink", "fcntl", "flock", "dup2", "opendir",
    "readdir", "closedir", "umask", "poll", "isatty", "tcgetattr", "tcsetattr", "window size", "time", "getrandom",
    "fstatvfs", "fallocate", "llistxattr", "lgetxattr", "fsetxattr", "sync_file_range"};

enum class Way { Fail, Short, Interrupt, KillBefore, KillAfter };

struct Strike {
    int Kind = -1;
    long Index = 0;  // counted from 1
    Way How = Way::Fail;
    int Error = 0;
};

// Shared with the parent, so that the counting run's numbers come back.
struct Counts {
    long Calls[kKindCount];
    // The calls of each kind made before the first fdatasync or rename
    // after the last write to an output's temporary file, which begins the
    // commit phase; CommitBegun when there was one.
    long BeforeCommit[kKindCount];
    bool CommitBegun;
};
Counts* g_Counts = nullptr;
Strike g_Strike;

// The descriptors open on a temporary file (".NAME.<run id>-<random>.tmp").
// The commit phase is found from the writes to them, not as the first
// fdatasync or rename alone: an output published too early brings its own
// fdatasync and rename forward, but the outputs written after it still
// write to their temporary files after those.
constexpr int kMostFds = 4096;
bool g_TemporaryFd[kMostFds];

bool IsTemporaryPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.starts_with('.') && name.ends_with(".tmp");
}

// A write to a temporary file: the outputs are still being written.
void NoteWrite(int fd) {
    if (fd >= 0 && fd < kMostFds && g_TemporaryFd[fd]) g_Counts->CommitBegun = false;
}

// The first fdatasync or rename after the writes begins the commit phase.
void NoteCommitCall() {
    if (g_Counts->CommitBegun) return;
    std::copy(std::begin(g_Counts->Calls), std::end(g_Counts->Calls), std::begin(g_Counts->BeforeCommit));
    g_Counts->CommitBegun = true;
}

template <typename Result>
Result FailedResult() {
    if constexpr (std::is_pointer_v<Result>) {
        return nullptr;
    } else {
        return static_cast<Result>(-1);
    }
}

template <auto Entry, int K>
struct Shim;

template <typename Result, typename... Arguments, Result (*SystemCalls::*Entry)(Arguments...), int K>
struct Shim<Entry, K> {
    static Result Call(Arguments... arguments) {
        const long index = ++g_Counts->Calls[K];
        const auto host = kHostSystemCalls.*Entry;
        if (g_Strike.Kind != K || g_Strike.Index != index) return host(arguments...);
        // A kill of the run, as an out-of-memory kill or a power loss would end it.
        if (g_Strike.How == Way::KillBefore) raise(SIGKILL);
        if (g_Strike.How == Way::KillAfter) {
            const Result result = host(arguments...);
            raise(SIGKILL);
            return result;
        }
        if constexpr (K == kWrite || K == kRead || K == kPread) {
            if (g_Strike.How == Way::Short) {
                std::tuple<Arguments...> shorter(arguments...);
                auto& length = std::get<2>(shorter);
                if (length > 1) length /= 2;
                return std::apply(host, shorter);
            }
        }
        // Linux releases a descriptor and a directory stream whatever their close says.
        if constexpr (K == kClose || K == kClosedir) host(arguments...);
        errno = g_Strike.How == Way::Interrupt ? EINTR : g_Strike.Error;
        return FailedResult<Result>();
    }
};

// The calls that tell the commit phase, counted and failed as the others,
// and noted: the descriptors of temporary files, the writes to them and the
// calls that begin a commit.
int OpenNoted(const char* path, int flags, mode_t mode) {
    const int fd = Shim<&SystemCalls::Open, kOpen>::Call(path, flags, mode);
    if (fd >= 0 && fd < kMostFds) g_TemporaryFd[fd] = IsTemporaryPath(path);
    return fd;
}
int CloseNoted(int fd) {
    if (fd >= 0 && fd < kMostFds) g_TemporaryFd[fd] = false;
    return Shim<&SystemCalls::Close, kClose>::Call(fd);
}
ssize_t WriteNoted(int fd, const void* bytes, std::size_t length) {
    NoteWrite(fd);
    return Shim<&SystemCalls::Write, kWrite>::Call(fd, bytes, length);
}
int FdatasyncNoted(int fd) {
    NoteCommitCall();
    return Shim<&SystemCalls::Fdatasync, kFdatasync>::Call(fd);
}
int RenameNoted(const char* from, const char* to) {
    NoteCommitCall();
    return Shim<&SystemCalls::Rename, kRename>::Call(from, to);
}

void InstallShims() {
    SystemCalls& t = g_SystemCalls;
    t.Open = OpenNoted;
    t.Read = Shim<&SystemCalls::Read, kRead>::Call;
    t.Write = WriteNoted;
    t.Pread = Shim<&SystemCalls::Pread, kPread>::Call;
    t.Lseek = Shim<&SystemCalls::Lseek, kLseek>::Call;
    t.Close = CloseNoted;
    t.Fdatasync = FdatasyncNoted;
    t.Ftruncate = Shim<&SystemCalls::Ftruncate, kFtruncate>::Call;
    t.Rename = RenameNoted;
    t.Link = Shim<&SystemCalls::Link, kLink>::Call;
    t.Unlink = Shim<&SystemCalls::Unlink, kUnlink>::Call;
    t.Fchmod = Shim<&SystemCalls::Fchmod, kFchmod>::Call;
    t.Fchown = Shim<&SystemCalls::Fchown, kFchown>::Call;
    t.Fstat = Shim<&SystemCalls::Fstat, kFstat>::Call;
    t.Lstat = Shim<&SystemCalls::Lstat, kLstat>::Call;
    t.Stat = Shim<&SystemCalls::Stat, kStat>::Call;
    t.Faccessat = Shim<&SystemCalls::Faccessat, kFaccessat>::Call;
    t.Readlink = Shim<&SystemCalls::Readlink, kReadlink>::Call;
    t.Fcntl = Shim<&SystemCalls::Fcntl, kFcntl>::Call;
    t.Flock = Shim<&SystemCalls::Flock, kFlock>::Call;
    t.Dup2 = Shim<&SystemCalls::Dup2, kDup2>::Call;
    t.Opendir = Shim<&SystemCalls::Opendir, kOpendir>::Call;
    t.Readdir = Shim<&SystemCalls::Readdir, kReaddir>::Call;
    t.Closedir = Shim<&SystemCalls::Closedir, kClosedir>::Call;
    t.Umask = Shim<&SystemCalls::Umask, kUmask>::Call;
    t.Poll = Shim<&SystemCalls::Poll, kPoll>::Call;
    t.Isatty = Shim<&SystemCalls::Isatty, kIsatty>::Call;
    t.Tcgetattr = Shim<&SystemCalls::Tcgetattr, kTcgetattr>::Call;
    t.Tcsetattr = Shim<&SystemCalls::Tcsetattr, kTcsetattr>::Call;
    t.GetWindowSize = Shim<&SystemCalls::GetWindowSize, kGetWindowSize>::Call;
    t.Time = Shim<&SystemCalls::Time, kTime>::Call;
    t.Getrandom = Shim<&SystemCalls::Getrandom, kGetrandom>::Call;
    t.Fstatvfs = Shim<&SystemCalls::Fstatvfs, kFstatvfs>::Call;
    t.Fallocate = Shim<&SystemCalls::Fallocate, kFallocate>::Call;
    t.Llistxattr = Shim<&SystemCalls::Llistxattr, kLlistxattr>::Call;
    t.Lgetxattr = Shim<&SystemCalls::Lgetxattr, kLgetxattr>::Call;
    t.Fsetxattr = Shim<&SystemCalls::Fsetxattr, kFsetxattr>::Call;
    t.SyncFileRange = Shim<&SystemCalls::SyncFileRange, kSyncFileRange>::Call;
}

// The ways each kind is failed. The clock and the umask cannot fail; isatty
// only answers. A directory that may not be listed (EACCES from opendir) is
// no failure but a directory where only exact names are found, as the
// manual page says; it is not a row.
struct WayOfFailing {
    Way How;
    int Error;
};
std::vector<WayOfFailing> WaysOf(int kind) {
    const WayOfFailing interrupt{Way::Interrupt, EINTR};
    switch (kind) {
        case kWrite: return {{Way::Fail, ENOSPC}, {Way::Fail, EIO}, {Way::Short, 0}, interrupt};
        case kRead:
        case kPread: return {{Way::Fail, EIO}, {Way::Short, 0}, interrupt};
        case kOpen: return {{Way::Fail, EACCES}, {Way::Fail, EIO}, {Way::Fail, EMFILE}, {Way::Fail, ENOSPC}, interrupt};
        case kRename:
        case kLink:
        case kUnlink:
        case kStat:
        case kLstat:
        case kFstat:
        case kFaccessat:
        case kReadlink: return {{Way::Fail, EACCES}, {Way::Fail, EIO}, interrupt};
        case kFchmod:
        case kFchown: return {{Way::Fail, EPERM}, {Way::Fail, EIO}, interrupt};
        case kOpendir: return {{Way::Fail, EIO}, {Way::Fail, EMFILE}, interrupt};
        case kReaddir:
        case kClosedir:
        case kLseek: return {{Way::Fail, EIO}};
        case kClose:
        case kFdatasync:
        case kFallocate:
        case kFsetxattr:
        case kSyncFileRange:
        case kFtruncate: return {{Way::Fail, EIO}, {Way::Fail, ENOSPC}, interrupt};
        case kLlistxattr:
        case kLgetxattr: return {{Way::Fail, EACCES}, {Way::Fail, EIO}, interrupt};
        case kUmask:
        case kTime:
        case kIsatty: return {};
        default: return {{Way::Fail, EIO}, interrupt};
    }
}

// Every index where a kind was called up to 48 times; beyond that the first
// and last 16 and 16 between them evenly, so that a large count costs no
// more rows than 48, and the start, the end and the middle of each kind's
// calls are failed.
std::vector<long> IndexesOf(long count) {
    std::vector<long> indexes;
    constexpr long kEvery = 48, kEnds = 16, kBetween = 16;
    if (count <= kEvery) {
        for (long i = 1; i <= count; ++i) indexes.push_back(i);
        return indexes;
    }
    for (long i = 1; i <= kEnds; ++i) indexes.push_back(i);
    for (long k = 1; k <= kBetween; ++k) indexes.push_back(kEnds + k * (count - 2 * kEnds) / (kBetween + 1));
    for (long i = count - kEnds + 1; i <= count; ++i) indexes.push_back(i);
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

// ---- The scenarios ---------------------------------------------------------

enum class Program { Generator, Setup };

struct Scenario {
    std::string Name;
    Program Runs;
    std::vector<std::string> Arguments;
    std::function<void(const std::string& dir)> Prepare;
    std::vector<std::string> Outputs;  // relative to the run's directory; absent before: ""
    std::string CopiedInPlace;        // the output with other hard links, when there is one
};

// Four areas in three directories; the second area's header exists in
// capitals, so its lookup reads the directory. Last night's complete list
// carries a user attribute, which its replacement keeps (where the file
// system has them).
void WriteFourAreaBase(const std::string& dir) {
    std::vector<AreaFields> areas(201, AreaFields{"", 0x10, 'A', 0});
    areas[0] = {"Utilities", 0x10, 'A', 10};
    areas[1] = {"Editors", 0x10, 'A', 10};
    areas[100] = {"Games", 0x10, 'A', 10};
    areas[200] = {"Music", 0x10, 'A', 10};
    WriteAreaDefinitions(dir + "/ezy", areas);
    WriteAreaFile(dir + "/ezy", 1, {{"PKZ204G.EXE", "PKZip 2.04g archiver", 202574, 0x1A44, 0, "Phil", 12},
                                    {"ARJ241.EXE", "", 240000, 0x1A44, 0, "Rob", 3}});
    WriteAreaFile(dir + "/ezy", 2, {{"QEDIT.ZIP", "Editor", 99000, 0x1A44, 0, "Sam", 7}});
    WriteAreaFile(dir + "/ezy", 101, {{"DOOM19S.ZIP", "Shareware episode", 2394914, 0x1A44, 0, "Pat", 987}});
    WriteAreaFile(dir + "/ezy", 201, {{"TUNE.MOD", "A tune", 5000, 0x1A44, 0, "Al", 1}});
    WriteWholeFile(dir + "/BANNER.TXT", "Welcome\r\nto the lists\r\n");
    WriteWholeFile(dir + "/VELDORIN.CFA", ConfigBytes(AllListsConfig(3)));
}

const std::vector<std::string> kLists = {"ALLFILES.LST", "NEWFILES.LST", "TOPFILES.LST"};
const std::vector<std::string> kHeaders = {"ezy/FileBase/Area1/File001.ASC", "ezy/FileBase/Area1/FILE002.ASC",
                                           "ezy/FileBase/Area2/File101.ASC", "ezy/FileBase/Area3/File201.ASC"};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string OldConfig() {
    ConfigFields config;
    config.BannerFile = "BANNER.TXT";
    config.TopList = "TOP.LST";
    config.TopEntries = 4;
    return ConfigBytes(config);
}

// The four areas, last night's lists, and the complete list a symbolic link
// to lists/ALL.LST.
void WriteLinkedListBase(const std::string& dir) {
    WriteFourAreaBase(dir);
    MakeDirectories(dir + "/lists");
    for (const std::string& name : kLists) WriteWholeFile(dir + "/" + name, Previous(name));
    ASSERT_EQ(unlink((dir + "/ALLFILES.LST").c_str()), 0);
    WriteWholeFile(dir + "/lists/ALL.LST", Previous("ALL.LST"));
    ASSERT_EQ(symlink("lists/ALL.LST", (dir + "/ALLFILES.LST").c_str()), 0);
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> kScenarios = {
        {"headers", Program::Generator, {"A", "/HEADER"},
         [](const std::string& dir) {
             WriteFourAreaBase(dir);
             for (const std::string& name : Joined(kLists, kHeaders)) WriteWholeFile(dir + "/" + name, Previous(name));
             (void)setxattr((dir + "/ALLFILES.LST").c_str(), "user.published", "nightly", 7, 0);
         },
         Joined(kLists, kHeaders), ""},
        {"hard-linked list", Program::Generator, {"A"},
         [](const std::string& dir) {
             WriteFourAreaBase(dir);
             for (const std::string& name : kLists) WriteWholeFile(dir + "/" + name, Previous(name));
             ASSERT_EQ(link((dir + "/ALLFILES.LST").c_str(), (dir + "/ALLFILES.BAK").c_str()), 0);
         },
         {"ALLFILES.LST", "NEWFILES.LST", "TOPFILES.LST", "ALLFILES.BAK"}, "ALLFILES.LST"},
        {"set an existing configuration", Program::Setup, {"--set", "A", "TopEntries=7"},
         [](const std::string& dir) { WriteWholeFile(dir + "/VELDORIN.CFA", OldConfig()); },
         {"VELDORIN.CFA"}, ""},
        {"set a new configuration", Program::Setup, {"--set", "B", "TopEntries=7"},
         [](const std::string& dir) { WriteWholeFile(dir + "/VELDORIN.CFA", OldConfig()); },
         {"Veldorin.CfB"}, ""},
        {"show a configuration", Program::Setup, {"--show", "A"},
         [](const std::string& dir) { WriteWholeFile(dir + "/VELDORIN.CFA", OldConfig()); }, {}, ""},
        // The complete list is a symbolic link, followed to the file it names
        // (readlink); the new-files list is another user's, whose owner the
        // new file is given (fchown) where the tests may do so (as root).
        {"a linked list and another user's", Program::Generator, {"A"},
         [](const std::string& dir) {
             WriteLinkedListBase(dir);
             if (geteuid() == 0) {
                 ASSERT_EQ(chown((dir + "/NEWFILES.LST").c_str(), 1, 1), 0);
             }
         },
         {"ALLFILES.LST", "lists/ALL.LST", "NEWFILES.LST", "TOPFILES.LST"}, ""},
        // The same without another user's list, for the kills: killed between
        // the new file's being given another user's owner and its rename, a
        // temporary file is no longer this user's, and only the user's own
        // are ever removed.
        {"a linked list", Program::Generator, {"A"}, WriteLinkedListBase,
         {"ALLFILES.LST", "lists/ALL.LST", "NEWFILES.LST", "TOPFILES.LST"}, ""},
    };
    return kScenarios;
}

// ---- One run in a child process --------------------------------------------

struct RowPlace {
    std::string Root;  // holds run/ (the scenario's directory, its tmp/ the TMPDIR), out and err
    std::string Run() const { return Root + "/run"; }
};

struct RowResult {
    int ExitCode = -1;
    std::string Output;
    std::string Errors;
};

[[noreturn]] void RunChild(const Scenario& scenario, const RowPlace& place, const Strike& strike,
                           const std::function<void()>& adjust) {
    const int out = open((place.Root + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((place.Root + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || null < 0 || chdir(place.Run().c_str()) != 0) _exit(250);
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(null);
    close(out);
    close(err);
    setenv("EZY", (place.Run() + "/ezy").c_str(), 1);
    setenv("TMPDIR", (place.Run() + "/tmp").c_str(), 1);
    std::vector<const char*> arguments;
    for (const std::string& argument : scenario.Arguments) arguments.push_back(argument.c_str());
    g_Strike = strike;
    std::memset(g_Counts, 0, sizeof *g_Counts);
    std::fill(std::begin(g_TemporaryFd), std::end(g_TemporaryFd), false);
    InstallShims();
    if (adjust) adjust();
    int code = 0;
    if (scenario.Runs == Program::Generator) {
        auto state = std::make_unique<GeneratorState>();
        InitConsole(state->Screen, ConsoleMode::Plain);
        state->Screen.HoldOutput = true;
        code = RunGenerator(*state, static_cast<int>(arguments.size()), arguments.data());
    } else {
        auto state = std::make_unique<SetupState>();
        InitConsole(state->Screen, ConsoleMode::Plain);
        code = RunSetup(*state, static_cast<int>(arguments.size()), arguments.data());
    }
    _exit(code);
}

RowResult RunRow(const Scenario& scenario, const RowPlace& place, const Strike& strike,
                 const std::function<void()>& adjust = {}) {
    RowResult result;
    const pid_t child = fork();
    if (child == 0) RunChild(scenario, place, strike, adjust);
    int status = 0;
    waitpid(child, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.Output = ReadWholeFile(place.Root + "/out");
    result.Errors = ReadWholeFile(place.Root + "/err");
    return result;
}

// Every file below `root` by its relative name: its permission bits and
// owner, then its bytes, so that a new file left private (its permissions
// not set) or given to the wrong owner shows.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) continue;
        struct stat info;
        const std::string path = entry.path().string();
        const std::string mode = lstat(path.c_str(), &info) == 0 ? std::to_string(info.st_mode & 07777) + " " +
                                                                       std::to_string(info.st_uid) + "." +
                                                                       std::to_string(info.st_gid)
                                                                 : "?";
        files[entry.path().lexically_relative(root).string()] = mode + ":" + ReadWholeFile(path);
    }
    return files;
}

void PreparePlace(const Scenario& scenario, const RowPlace& place) {
    fs::remove_all(place.Root);
    MakeDirectories(place.Run() + "/tmp");
    scenario.Prepare(place.Run());
}

struct Expected {
    std::map<std::string, std::string> Before;  // every file before the run
    std::map<std::string, std::string> After;   // the outputs of the clean run
    RowResult Clean;
    long BeforeCommit[kKindCount] = {};  // the clean run's calls of each kind before its commit phase
};

// Whether the call struck comes before the commit phase: until then no
// output may have taken its target's place.
bool StrikesBeforeCommit(const Strike& strike, const Expected& expected) {
    return strike.Index <= expected.BeforeCommit[strike.Kind];
}

std::string Describe(const Strike& strike) {
    std::string text = std::string(kKindNames[strike.Kind]) + " #" + std::to_string(strike.Index) + " ";
    switch (strike.How) {
        case Way::Fail: text += std::strerror(strike.Error); break;
        case Way::Short: text += "short"; break;
        case Way::Interrupt: text += "interrupted"; break;
        case Way::KillBefore: text += "killed before"; break;
        case Way::KillAfter: text += "killed after"; break;
    }
    return text;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The checks of one row: what is wrong, one line each; empty when the row holds.
std::vector<std::string> CheckRow(const Scenario& scenario, const RowPlace& place, const Expected& expected,
                                  const Strike& strike, const RowResult& result) {
    std::vector<std::string> problems;
    const auto problem = [&](const std::string& text) {
        problems.push_back(scenario.Name + ", " + Describe(strike) + ": " + text);
    };
    if (result.ExitCode >= 1000) problem("ended by signal " + std::to_string(result.ExitCode - 1000));
    const bool success = result.ExitCode == 0;
    // An interrupted call is retried: the run ends as the clean one.
    if (strike.How == Way::Interrupt && result.ExitCode != expected.Clean.ExitCode)
        problem("exit code " + std::to_string(result.ExitCode) + " after an interruption\n" + result.Output +
                result.Errors);
    // The generator's standard output is its screen, which is no output
    // file: a failed write there loses the screen only. The setup editor's
    // --show prints the configuration there.
    const bool printsOutput = scenario.Runs == Program::Setup;
    if (((success && printsOutput) || strike.How == Way::Interrupt) && result.Output != expected.Clean.Output)
        problem("standard output differs from the clean run's:\n" + result.Output + result.Errors);
    const std::map<std::string, std::string> now = FilesUnder(place.Run());
    const bool beforeCommit = StrikesBeforeCommit(strike, expected);
    for (const auto& [name, bytes] : expected.Before) {
        if (Contains(scenario.Outputs, name)) continue;
        const auto found = now.find(name);
        if (found == now.end() || found->second != bytes) problem("input " + name + " changed");
    }
    for (const std::string& name : scenario.Outputs) {
        const auto found = now.find(name);
        const auto old = expected.Before.find(name);
        const auto fresh = expected.After.find(name);
        const bool isNew = found != now.end() && fresh != expected.After.end() && found->second == fresh->second;
        const bool isOld = old == expected.Before.end() ? found == now.end()
                                                        : found != now.end() && found->second == old->second;
        const bool copiedInPlace =
            !scenario.CopiedInPlace.empty() && (name == scenario.CopiedInPlace || name == "ALLFILES.BAK");
        if (success || strike.How == Way::Interrupt) {
            if (!isNew)
                problem(name + " is not the new file after exit code " + std::to_string(result.ExitCode) + "\n" +
                        result.Output + result.Errors);
        } else if (beforeCommit) {
            // All old, not each old or new: none was published early.
            if (!isOld) problem(name + " is not old after a failure before the commit phase");
        } else if (!copiedInPlace && !isNew && !isOld) {
            problem(name + " is neither old nor whole and new");
        }
    }
    // Debris: a temporary file whose removal failed must have been named,
    // and the next run removes it together with a lock left behind.
    std::vector<std::string> left;
    for (const auto& [name, bytes] : now)
        if (!expected.Before.count(name) && !expected.After.count(name)) left.push_back(name);
    if (left.empty()) return problems;
    for (const std::string& name : left) {
        if (name.ends_with(".lock")) continue;
        if (result.Errors.find(fs::path(name).filename().string()) == std::string::npos)
            problem(name + " left without a word\n" + result.Errors);
    }
    const RowResult next = RunRow(scenario, place, Strike{});
    if (next.ExitCode != expected.Clean.ExitCode) problem("the next run ends with " + std::to_string(next.ExitCode));
    for (const auto& [name, bytes] : FilesUnder(place.Run()))
        if (!expected.Before.count(name) && !expected.After.count(name)) problem(name + " outlived the next run");
    return problems;
}

// The counts of the calls, shared with the children while the object lives.
struct SharedCounts {
    SharedCounts() {
        void* shared = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) throw std::runtime_error("no shared memory for the counts");
        g_Counts = static_cast<Counts*>(shared);
    }
    ~SharedCounts() { munmap(g_Counts, sizeof(Counts)); }
    SharedCounts(const SharedCounts&) = delete;
    SharedCounts& operator=(const SharedCounts&) = delete;
};

// What a scenario's table starts from: the counts shared with its children,
// the place of its rows, and the clean run's calls and files.
struct Table {
    SharedCounts Shared;
    TempDir Root;
    RowPlace Place{Root / "row"};
    Counts Clean{};
    Expected Want;
};

// The scenario run clean in `place`: the calls it makes, every file before
// it and the new outputs, which every output of it must be.
void RunClean(const Scenario& scenario, const RowPlace& place, Counts& counts, Expected& expected) {
    PreparePlace(scenario, place);
    expected.Before = FilesUnder(place.Run());
    expected.Clean = RunRow(scenario, place, Strike{});
    counts = *g_Counts;
    const long* beforeCommit = counts.CommitBegun ? counts.BeforeCommit : counts.Calls;
    std::copy(beforeCommit, beforeCommit + kKindCount, expected.BeforeCommit);
    ASSERT_EQ(expected.Clean.ExitCode, 0) << scenario.Name << "\n" << expected.Clean.Output << expected.Clean.Errors;
    const std::map<std::string, std::string> after = FilesUnder(place.Run());
    for (const std::string& name : scenario.Outputs) {
        ASSERT_TRUE(after.count(name)) << scenario.Name << ": " << name;
        expected.After[name] = after.at(name);
        if (expected.Before.count(name)) {
            ASSERT_NE(expected.After[name], expected.Before[name]) << scenario.Name << ": " << name;
        }
    }
    for (const auto& [name, bytes] : after)
        ASSERT_TRUE(expected.Before.count(name) || expected.After.count(name)) << scenario.Name << ": " << name;
    // A run whose calls the table did not see would leave no row to fail.
    ASSERT_GT(counts.Calls[kOpen], 0) << scenario.Name;
    ASSERT_GT(counts.Calls[kWrite], 0) << scenario.Name;
}

// Reports a row's problems, one failure each; false once `most` rows have
// failed, when the table stops.
bool ReportRow(const std::vector<std::string>& problems, int& failedRows, int most) {
    for (const std::string& text : problems) ADD_FAILURE() << text;
    if (problems.empty() || ++failedRows < most) return true;
    ADD_FAILURE() << "stopped after " << failedRows << " failed rows";
    return false;
}

// Runs the scenario clean in the table's place; false when that failed.
bool StartTable(const Scenario& scenario, Table& table) {
    RunClean(scenario, table.Place, table.Clean, table.Want);
    return !::testing::Test::HasFatalFailure();
}

void RunFaultTable(const Scenario& scenario) {
    // The clean run counts the calls and gives the new outputs.
    Table table;
    if (!StartTable(scenario, table)) return;
    // A run whose outputs the table did not see committed would leave no row to fail either.
    ASSERT_TRUE(table.Clean.CommitBegun || scenario.Outputs.empty()) << scenario.Name << ": no commit phase found";

    long rows = 0;
    long rowsBeforeCommit = 0;
    int failedRows = 0;
    constexpr int kMostFailedRows = 30;
    std::string summary;
    for (int kind = 0; kind < kKindCount; ++kind) {
        const std::vector<WayOfFailing> ways = WaysOf(kind);
        if (table.Clean.Calls[kind] > 0) {
            summary += std::string(" ") + kKindNames[kind] + "=" + std::to_string(table.Clean.Calls[kind]);
        }
        for (const long index : IndexesOf(table.Clean.Calls[kind])) {
            for (const WayOfFailing& way : ways) {
                if (way.How == Way::Short && kind != kWrite && kind != kRead && kind != kPread) continue;
                const Strike strike{kind, index, way.How, way.Error};
                PreparePlace(scenario, table.Place);
                const RowResult result = RunRow(scenario, table.Place, strike);
                ++rows;
                rowsBeforeCommit += StrikesBeforeCommit(strike, table.Want);
                if (!ReportRow(CheckRow(scenario, table.Place, table.Want, strike, result), failedRows, kMostFailedRows))
                    return;
            }
        }
    }
    EXPECT_GT(rows, 0) << scenario.Name;
    if (!scenario.Outputs.empty()) {
        EXPECT_GT(rowsBeforeCommit, 0) << scenario.Name;
        EXPECT_LT(rowsBeforeCommit, rows) << scenario.Name;
    }
    std::printf("%s: %ld rows, %ld before the commit phase; calls of the clean run:%s\n", scenario.Name.c_str(), rows,
                rowsBeforeCommit, summary.c_str());
}

// A run killed before or after a sample of its calls (the first, the middle
// and the last of each kind): the next run succeeds with every output whole
// and new, and nothing of the killed run is left, its lock included. A live
// run's temporary file beside an output (its lock held here) stays.
void RunKillTable(const Scenario& scenario) {
    Table table;
    if (!StartTable(scenario, table)) return;

    // A live run: its lock held by this process, its temporary file beside the first output.
    const std::string liveId(16, '7');
    const std::string liveName = "." + fs::path(scenario.Outputs[0]).filename().string() + "." + liveId + "-" +
                                 std::string(16, '0') + ".tmp";
    const std::string live = (fs::path(scenario.Outputs[0]).parent_path() / liveName).string();
    long rows = 0;
    int failedRows = 0;
    constexpr int kMostFailedKills = 20;
    for (int kind = 0; kind < kKindCount; ++kind) {
        const long count = table.Clean.Calls[kind];
        if (count == 0) continue;
        std::set<long> sample = {1, (count + 1) / 2, count};
        for (const long index : sample) {
            for (const Way how : {Way::KillBefore, Way::KillAfter}) {
                const Strike strike{kind, index, how, 0};
                PreparePlace(scenario, table.Place);
                const RowResult killed = RunRow(scenario, table.Place, strike);
                ++rows;
                std::vector<std::string> problems;
                const std::string what = scenario.Name + ", " + Describe(strike);
                if (killed.ExitCode != 1000 + SIGKILL) problems.push_back(what + ": not killed");
                // The lock directory is the run's tmp/; the live run's lock is put there now.
                WriteWholeFile(table.Place.Run() + "/" + live, "a live run's");
                WriteWholeFile(table.Place.Run() + "/tmp/veldorin-" + liveId + ".lock", "");
                const int held = open((table.Place.Run() + "/tmp/veldorin-" + liveId + ".lock").c_str(), O_RDWR);
                if (held < 0 || flock(held, LOCK_EX) != 0) problems.push_back(what + ": the live lock");
                const RowResult next = RunRow(scenario, table.Place, Strike{});
                if (held >= 0) close(held);
                if (next.ExitCode != 0) problems.push_back(what + ": the next run ends with " + std::to_string(next.ExitCode) + "\n" + next.Errors);
                if (scenario.Runs == Program::Setup && next.Output != table.Want.Clean.Output)
                    problems.push_back(what + ": the next run's output differs");
                const std::map<std::string, std::string> now = FilesUnder(table.Place.Run());
                for (const std::string& name : scenario.Outputs)
                    if (!now.count(name) || now.at(name) != table.Want.After.at(name))
                        problems.push_back(what + ": " + name + " is not whole and new after the next run");
                for (const auto& [name, bytes] : now) {
                    if (name == live || name == "tmp/veldorin-" + liveId + ".lock") continue;
                    if (!table.Want.Before.count(name) && !table.Want.After.count(name))
                        problems.push_back(what + ": " + name + " outlived the next run");
                }
                if (!now.count(live)) problems.push_back(what + ": the live run's temporary file was removed");
                if (!ReportRow(problems, failedRows, kMostFailedKills)) return;
            }
        }
    }
    EXPECT_GT(rows, 0) << scenario.Name;
    std::printf("%s: %ld kills\n", scenario.Name.c_str(), rows);
}

TEST(KillTable, VeldorinWithHeaders) { RunKillTable(Scenarios()[0]); }
TEST(KillTable, VeldorinWithAHardLinkedList) { RunKillTable(Scenarios()[1]); }
TEST(KillTable, VeldconfSetOnAnExistingConfiguration) { RunKillTable(Scenarios()[2]); }
TEST(KillTable, VeldorinWithALinkedList) { RunKillTable(Scenarios()[6]); }

TEST(FaultTable, VeldorinWithHeaders) { RunFaultTable(Scenarios()[0]); }
TEST(FaultTable, VeldorinWithAHardLinkedList) { RunFaultTable(Scenarios()[1]); }
TEST(FaultTable, VeldconfSetOnAnExistingConfiguration) { RunFaultTable(Scenarios()[2]); }
TEST(FaultTable, VeldconfSetOnANewConfiguration) { RunFaultTable(Scenarios()[3]); }
TEST(FaultTable, VeldconfShow) { RunFaultTable(Scenarios()[4]); }
TEST(FaultTable, VeldorinWithALinkedListAndAnotherUsersList) { RunFaultTable(Scenarios()[5]); }

// ---- The findings, each failing the one call it is about ------------------

// Faults aimed at one file or directory by a part of its path: its reads
// (or its directory's reads) fail, or a call on it fails, with `Error`.
struct Aim {
    int Kind = -1;            // kRead, kReaddir, kFchmod, kUnlink or kRename
    std::string PathPart;     // in the path given to open, opendir or unlink
    int Error = EIO;
};
Aim g_Aim;
int g_AimedFd = -1;
DIR* g_AimedDirectory = nullptr;

int AimedOpen(const char* path, int flags, mode_t mode) {
    const int fd = kHostSystemCalls.Open(path, flags, mode);
    if (fd >= 0 && std::string_view(path).find(g_Aim.PathPart) != std::string_view::npos) g_AimedFd = fd;
    return fd;
}
ssize_t AimedRead(int fd, void* bytes, std::size_t length) {
    if (fd == g_AimedFd) {
        errno = g_Aim.Error;
        return -1;
    }
    return kHostSystemCalls.Read(fd, bytes, length);
}
DIR* AimedOpendir(const char* path) {
    DIR* dir = kHostSystemCalls.Opendir(path);
    if (dir != nullptr && std::string_view(path).find(g_Aim.PathPart) != std::string_view::npos) g_AimedDirectory = dir;
    return dir;
}
dirent* AimedReaddir(DIR* dir) {
    if (dir == g_AimedDirectory) {
        errno = g_Aim.Error;
        return nullptr;
    }
    return kHostSystemCalls.Readdir(dir);
}
int AimedFchmod(int, mode_t) {
    errno = g_Aim.Error;
    return -1;
}
int AimedUnlink(const char* path) {
    if (std::string_view(path).find(g_Aim.PathPart) != std::string_view::npos) {
        errno = g_Aim.Error;
        return -1;
    }
    return kHostSystemCalls.Unlink(path);
}

int AimedRename(const char* from, const char* to) {
    if (std::string_view(to).find(g_Aim.PathPart) != std::string_view::npos) {
        errno = g_Aim.Error;
        return -1;
    }
    return kHostSystemCalls.Rename(from, to);
}

void InstallAim(const Aim& aim) {
    g_Aim = aim;
    g_SystemCalls = kHostSystemCalls;
    g_SystemCalls.Open = AimedOpen;
    if (aim.Kind == kRead) g_SystemCalls.Read = AimedRead;
    if (aim.Kind == kReaddir) {
        g_SystemCalls.Opendir = AimedOpendir;
        g_SystemCalls.Readdir = AimedReaddir;
    }
    if (aim.Kind == kFchmod) g_SystemCalls.Fchmod = AimedFchmod;
    if (aim.Kind == kUnlink) g_SystemCalls.Unlink = AimedUnlink;
    if (aim.Kind == kRename) g_SystemCalls.Rename = AimedRename;
}

struct Finding {
    const char* What;
    int ScenarioNumber;
    Aim Fault;
    int ExitCode;
    std::string Said;                 // in the output or the errors, $DIR the run's directory
    std::vector<std::string> Renewed; // the outputs that are new; the others are old (or absent)
    std::vector<std::string> Absent;  // names that must not appear
};

TEST(FaultFindings, EachFailureIsReportedAndReplacesNothingUnfinished) {
    const Finding kFindings[] = {
        {"a failed read of an area's records is no end of the area", 0, {kRead, "File002.BBS"}, 1,
         "One or more of the fileareas could not be read, probably because they\n"
         "were in use by another program.\n\nThe filelist generated by this program, will most likely be "
         "uncomplete right\nnow. Please re-run Veldorin to generate a valid filelist.\n\n"
         "($DIR/ezy/FileBase/Area1/File002.BBS: Input/output error)\n",
         {}, {}},
        {"a failed read of FILES.EZY is no end of the areas", 0, {kRead, "FILES.EZY"}, 100,
         "Runtime error 100 at read $DIR/ezy/FILES.EZY: Input/output error.\n", {}, {}},
        {"a failed read of the configuration", 0, {kRead, "VELDORIN.CFA"}, 100,
         "Runtime error 100 at read VELDORIN.CFA: Input/output error.\n", {}, {}},
        {"a failed read of the banner", 0, {kRead, "BANNER.TXT"}, 100,
         "Runtime error 100 at read BANNER.TXT: Input/output error.\n", {}, {}},
        {"a directory that cannot be read may hold the configuration", 0, {kReaddir, "."}, 100,
         "Runtime error 100 at read VELDORIN.CFA: Input/output error.\n", {}, {}},
        {"a directory that cannot be read gets no second spelling of a header", 0, {kReaddir, "Area1"}, 100,
         "Runtime error 100 at create $DIR/ezy/FileBase/Area1/File002.ASC: Input/output error.\n",
         {}, {"ezy/FileBase/Area1/File002.ASC"}},
        {"a new list that cannot get its permissions is not published", 0, {kFchmod, ""}, 101,
         "Runtime error 101 at create ALLFILES.LST: Input/output error.\n", {}, {}},
        {"a header refused its place at the commit stops none of the others", 0, {kRename, "File001.ASC", EACCES}, 5,
         "Runtime error 005 at write $DIR/ezy/FileBase/Area1/File001.ASC: Permission denied.\n",
         {"ALLFILES.LST", "NEWFILES.LST", "TOPFILES.LST", "ezy/FileBase/Area1/FILE002.ASC",
          "ezy/FileBase/Area2/File101.ASC", "ezy/FileBase/Area3/File201.ASC"}, {}},
        {"the copy's temporary file that cannot be removed is named", 1, {kUnlink, ".ALLFILES.LST."}, 0,
         ": cannot remove the temporary file .ALLFILES.LST.", {"ALLFILES.LST", "ALLFILES.BAK",
         "NEWFILES.LST", "TOPFILES.LST"}, {}},
        {"--set over a configuration it could not read", 2, {kRead, "VELDORIN.CFA"}, 100,
         "veldconf: VELDORIN.CFA cannot be read (Input/output error); nothing changed\n", {}, {}},
        {"--show of a configuration it could not read", 4, {kRead, "VELDORIN.CFA"}, 100,
         "veldconf: VELDORIN.CFA cannot be read (Input/output error); nothing shown\n", {}, {}},
        {"--set where the directory cannot be read", 2, {kReaddir, "."}, 100,
         "veldconf: Veldorin.CfA cannot be read (Input/output error); nothing changed\n", {}, {}},
    };
    const SharedCounts shared;
    for (const Finding& finding : kFindings) {
        const Scenario& scenario = Scenarios()[finding.ScenarioNumber];
        TempDir root;
        const RowPlace place{root / "row"};
        PreparePlace(scenario, place);
        const RowResult clean = RunRow(scenario, place, Strike{});
        ASSERT_EQ(clean.ExitCode, 0) << finding.What;
        const std::map<std::string, std::string> renewed = FilesUnder(place.Run());
        PreparePlace(scenario, place);
        const std::map<std::string, std::string> before = FilesUnder(place.Run());
        const RowResult result = RunRow(scenario, place, Strike{}, [&] { InstallAim(finding.Fault); });
        EXPECT_EQ(result.ExitCode, finding.ExitCode) << finding.What << "\n" << result.Output << result.Errors;
        std::string said = finding.Said;
        for (std::size_t at; (at = said.find("$DIR")) != std::string::npos;) said.replace(at, 4, place.Run());
        EXPECT_NE((result.Output + result.Errors).find(said), std::string::npos)
            << finding.What << "\n" << result.Output << result.Errors;
        const std::map<std::string, std::string> now = FilesUnder(place.Run());
        for (const auto& [name, bytes] : before) {
            const bool isNew = Contains(finding.Renewed, name);
            EXPECT_TRUE(now.count(name) && now.at(name) == (isNew ? renewed.at(name) : bytes))
                << finding.What << ": " << name << (isNew ? " is not new" : " changed");
        }
        for (const std::string& name : finding.Absent) EXPECT_FALSE(now.count(name)) << finding.What << ": " << name;
        for (const auto& [name, bytes] : now) {
            // The one file a finding leaves on purpose is the one it names.
            if (!before.count(name) && finding.Fault.Kind != kUnlink)
                ADD_FAILURE() << finding.What << ": " << name << " left behind";
        }
    }
}

}  // namespace

namespace {

// Another account puts something else at the name of a list that is copied
// in place (it has a second name) while the run reads the area files: a
// named pipe, with a reader or without, another file, or a link of its own.
// The commit opens the name again, never waiting on a pipe and never through
// a link, and copies only into the very file it looked at when the list was
// created: that list is refused with error 5, whatever took its name stays
// as it was put there, the list's other name keeps last night's list, and
// the other lists take their places.
enum class Swap { PipeWithoutReader, PipeWithReader, AnotherFile, Link };
Swap g_Swap = Swap::PipeWithoutReader;
bool g_Swapped = false;
int SwappingOpen(const char* path, int flags, mode_t mode) {
    if (!g_Swapped && std::string_view(path).find("File001.BBS") != std::string_view::npos) {
        g_Swapped = true;
        bool made = true;
        switch (g_Swap) {
            case Swap::PipeWithoutReader: made = mkfifo("ALLFILES.NEW", 0666) == 0; break;
            case Swap::PipeWithReader:
                made = mkfifo("ALLFILES.NEW", 0666) == 0 && open("ALLFILES.NEW", O_RDONLY | O_NONBLOCK) >= 0;
                break;
            case Swap::AnotherFile:
                WriteWholeFile("ALLFILES.NEW", "another account's list\r\n");
                break;
            case Swap::Link: made = symlink("BANNER.TXT", "ALLFILES.NEW") == 0 && lchown("ALLFILES.NEW", 4242, 4242) == 0; break;
        }
        if (!made || rename("ALLFILES.NEW", "ALLFILES.LST") != 0) _exit(251);
    }
    return kHostSystemCalls.Open(path, flags, mode);
}

TEST(FaultFindings, AListCopiedInPlaceWhoseNameIsTakenDuringTheRun) {
    const SharedCounts shared;
    struct Case {
        const char* what;
        Swap swap;
        const char* reason;
        std::function<void(const std::string& list)> expectLeft;  // what took the name, afterwards
    };
    const auto pipeLeft = [](const std::string& list) {
        struct stat info;
        ASSERT_EQ(lstat(list.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    };
    const Case kCases[] = {
        {"a named pipe without a reader", Swap::PipeWithoutReader, "A named pipe or a device took its name meanwhile",
         pipeLeft},
        {"a named pipe with a reader", Swap::PipeWithReader, "A named pipe, not a regular file", pipeLeft},
        {"another file", Swap::AnotherFile, "Another file took its name meanwhile",
         [](const std::string& list) { EXPECT_EQ(ReadWholeFile(list), "another account's list\r\n"); }},
        {"a link to the banner", Swap::Link, "A symbolic link took its name meanwhile, not followed",
         [](const std::string& list) { EXPECT_EQ(fs::read_symlink(list), "BANNER.TXT"); }},
    };
    const Scenario& scenario = Scenarios()[1];  // ALLFILES.LST has a second name, ALLFILES.BAK
    TempDir root;
    const RowPlace place{root / "row"};
    PreparePlace(scenario, place);
    ASSERT_EQ(RunRow(scenario, place, Strike{}).ExitCode, 0);
    const std::map<std::string, std::string> renewed = FilesUnder(place.Run());
    RowsRun rows;
    for (const Case& c : kCases) {
        if (c.swap == Swap::Link && geteuid() != 0) {
            NoteRowSkipped(rows, c.what, "only root can give a link to another account");
            continue;
        }
        ++rows.Ran;
        PreparePlace(scenario, place);
        std::map<std::string, std::string> before = FilesUnder(place.Run());
        g_Swap = c.swap;
        const RowResult result = RunRow(scenario, place, Strike{}, [] {
            alarm(20);  // a run that waits on the pipe ends here, by SIGALRM
            g_SystemCalls.Open = SwappingOpen;
        });
        EXPECT_EQ(result.ExitCode, 5) << c.what << "\n" << result.Output << result.Errors;
        EXPECT_NE(result.Output.find(std::string("Runtime error 005 at write ALLFILES.LST: ") + c.reason + "."),
                  std::string::npos)
            << c.what << "\n" << result.Output;
        c.expectLeft(place.Run() + "/ALLFILES.LST");
        // Looked at, it goes: a pipe is never read.
        fs::remove(place.Run() + "/ALLFILES.LST");
        const std::map<std::string, std::string> now = FilesUnder(place.Run());
        before.erase("ALLFILES.LST");
        for (const char* list : {"NEWFILES.LST", "TOPFILES.LST"}) before[list] = renewed.at(list);
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << c.what << ": " << name;
        for (const auto& [name, bytes] : now)
            EXPECT_TRUE(before.count(name)) << c.what << ": " << name << " left behind";
    }
    EndRows(rows);
}

// Another account puts a link of its own at the list's name after the run
// has looked at the name and before it resolves where the list goes: the
// link is not followed, and the file it leads to stays as it was.
int LinkingFaccessat(int directory, const char* path, int mode, int flags) {
    if (!g_Swapped && std::string_view(path).find("ALLFILES.LST") != std::string_view::npos) {
        g_Swapped = true;
        if (symlink("BANNER.TXT", "ALLFILES.LINK") != 0 || lchown("ALLFILES.LINK", 4242, 4242) != 0 ||
            rename("ALLFILES.LINK", "ALLFILES.LST") != 0)
            _exit(251);
    }
    return kHostSystemCalls.Faccessat(directory, path, mode, flags);
}

TEST(FaultFindings, ALinkOfAnotherAccountPutAtAListsNameDuringTheRun) {
    const SharedCounts shared;
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another account";
    const Scenario& scenario = Scenarios()[0];
    TempDir root;
    const RowPlace place{root / "row"};
    PreparePlace(scenario, place);
    const std::string banner = ReadWholeFile(place.Run() + "/BANNER.TXT");
    const RowResult result = RunRow(scenario, place, Strike{}, [] { g_SystemCalls.Faccessat = LinkingFaccessat; });
    EXPECT_EQ(result.ExitCode, 5) << result.Output << result.Errors;
    EXPECT_NE(result.Output.find("Runtime error 005 at create ALLFILES.LST: A symbolic link of another user, not followed."),
              std::string::npos)
        << result.Output;
    EXPECT_EQ(ReadWholeFile(place.Run() + "/BANNER.TXT"), banner);
    for (const std::string& entry : ListDirectory(place.Run())) EXPECT_NE(entry.front(), '.') << entry;
}

}  // namespace
