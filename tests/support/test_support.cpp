// Test helpers on POSIX.
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "code_page_437.h"
#include "system.h"
#include "system_calls.h"

// Gives tests temporary directories, whole-file reads and writes, child processes, byte-level
// fixture building and a scripted keyboard. The process helpers share one pattern: fork,
// optionally drop from root to an ordinary user in the child, do the work there, and hand the
// outcome back as an exit code, so the test process keeps its own identity and directory. The
// scripted keyboard works inside the process instead: it swaps entries of the system-call table
// for functions that read one global script, which lives as long as its KeyScript. BurstsOfCodes
// turns key codes into the bursts and weights that such a script takes.
std::string SystemTempDir() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != 0 ? base : "/tmp";
}

TempDir::TempDir(const std::string& base) {
    std::string pattern = base + "/veldorin-test-XXXXXX";
    // mkdtemp overwrites the X characters in place and needs a terminating zero, so it gets a
    // writable copy of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed under " + base);
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // The error_code overloads keep the cleanup from throwing out of a destructor; what cannot be
    // removed is left behind.
    std::error_code ignored;
    // Tests may leave read-only directories behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // The permissions are widened while the iterator stands on the directory, before the
        // increment that descends into it. Symbolic links are left out because the change would
        // otherwise reach their target, possibly outside this tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

// The working directory belongs to the whole process, so nested objects must end in reverse order,
// and threads that use relative paths are affected too.
InDirectory::InDirectory(const std::string& directory) {
    char* current = getcwd(nullptr, 0);
    previous_ = current;
    free(current);
    if (chdir(directory.c_str()) != 0) throw std::runtime_error("chdir failed");
}

InDirectory::~InDirectory() {
    // A destructor cannot report the failure by throwing, and carrying on would run later tests in
    // the wrong directory, so the process ends here.
    if (chdir(previous_.c_str()) != 0) std::abort();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void MakeDirectories(const std::string& path) { std::filesystem::create_directories(path); }

namespace {

// Drains both pipes together until each reaches its end. Reading one to its end first could
// deadlock: the child would block on the other pipe once that was full, and never close the first.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as readable because bytes may still wait in the pipe; only a read
            // that returns 0 or fails ends that side.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
            if (count <= 0) {
                // poll skips entries with a negative descriptor, so the finished pipe no longer
                // wakes the loop.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(count));
            }
        }
    }
}

// In a child process: trades root's privileges, supplementary groups
// included, for those of `uid` and `gid`.
bool BecomeUser(uid_t uid, gid_t gid) {
    // The user id goes last: once root is given up, the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) return false;
    ForgetRunUser();
    return true;
}

// The exit code of a child ended with _exit, or -1 when it ended otherwise.
int WaitForChild(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Exit codes of a child that did not get to do its work as the user.
constexpr int kCannotBecomeUser = 250;
// Kept apart from ordinary results, so a body passed to Run should not return 250, 251 or 252
// itself.
constexpr int kBodyThrew = 251;
constexpr int kCannotEnter = 252;

// RunProgram, and as user `as` (uid, gid) when that is given.
ProgramResult RunProgramAs(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory, const EnvironmentChanges& environment,
                           const std::optional<std::pair<uid_t, gid_t>>& as) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        // Only the standard descriptors stay: a program that leaves a process
        // behind (a server) must not keep the pipes open.
        close(outPipe[0]);
        close(errPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        if (null > STDERR_FILENO) close(null);
        // The switch comes before chdir and execv, so both are checked against the user's
        // permissions and not root's.
        if (as && !BecomeUser(as->first, as->second)) _exit(kCannotBecomeUser);
        if (chdir(directory.c_str()) != 0) _exit(126);
        // Changes apply on top of the inherited environment: a name with a value is set or
        // replaced, a name without one is removed.
        for (const auto& [name, value] : environment) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        // The array only points into the caller's strings, which outlive it because execv either
        // replaces the process or fails. The program path serves as argument 0, and the null
        // pointer ends the list.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers
        // copied from the parent, which would otherwise run or be flushed twice.
        _exit(127);
    }
    // The parent must drop its write ends, or ReadBoth would never see the end of either pipe.
    close(outPipe[1]);
    close(errPipe[1]);
    ProgramResult result;
    // Reading comes before waiting: a child with more output than a pipe holds cannot exit until
    // someone reads it.
    ReadBoth(outPipe[0], errPipe[0], result.Output, result.Errors);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal is reported the way shells do it: signal 9 gives 128 + 9 = 137.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, const EnvironmentChanges& environment) {
    return RunProgramAs(program, arguments, directory, environment, std::nullopt);
}

// Finds a directory that an ordinary user can really enter. As root that user is "nobody", or id
// 65534 when there is no such account; otherwise it is the current user. On failure no directory
// is kept and skipReason_ says why, so tests must check for that before using the object.
UnprivilegedDir::UnprivilegedDir() {
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        drop_ = true;
        uid_ = nobody != nullptr ? nobody->pw_uid : 65534;
        gid_ = nobody != nullptr ? nobody->pw_gid : 65534;
        userName_ = nobody != nullptr ? "nobody" : "uid 65534";
    } else {
        uid_ = getuid();
        gid_ = getgid();
        userName_ = "the tests' user";
    }
    std::vector<std::string> bases = {SystemTempDir()};
    // A TMPDIR below a directory closed to other users fails even when the new directory itself
    // belongs to the user, so /tmp serves as a second choice.
    if (bases.front() != "/tmp") bases.push_back("/tmp");
    std::string tried;
    for (const std::string& base : bases) {
        dir_.emplace(base);
        GiveToUser();
        const std::string path = dir_->Path();
        // 0 means the user got in, 1 that chdir failed, and 250 that the change of user failed.
        // The last would fail the same way under another base, so it ends the search.
        const int reached = Probe([&] { return chdir(path.c_str()) == 0; });
        if (reached == 0) return;
        dir_.reset();
        if (reached == kCannotBecomeUser) {
            skipReason_ = "cannot change from root to " + userName_ + " to run as";
            return;
        }
        tried += (tried.empty() ? "" : " or ") + base;
    }
    skipReason_ = userName_ + " cannot enter a directory made under " + tried;
}

// Hands over the directory and what is in it at the moment of the call; files that root creates
// later need another call.
void UnprivilegedDir::GiveToUser() const {
    if (!drop_) return;
    const auto give = [&](const std::filesystem::path& path) {
        // lchown changes a symbolic link itself and not the file it points to, which may lie
        // outside the directory.
        if (lchown(path.c_str(), uid_, gid_) != 0) throw std::runtime_error("cannot give " + path.string() + " to " + userName_);
    };
    give(dir_->Path());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_->Path())) give(entry.path());
}

// Returns the program's own path when the user can execute it there, and otherwise the path of a
// copy. The copies share one directory, made on first use, so two programs with the same file name
// replace each other.
std::string UnprivilegedDir::ReachableProgram(const std::string& program) {
    if (Probe([&] { return access(program.c_str(), X_OK) == 0; }) == 0) return program;
    if (!programs_) {
        // The parent of dir_ is a base the constructor has already shown the user can pass
        // through.
        programs_.emplace(std::filesystem::path(dir_->Path()).parent_path().string());
        if (drop_ && chown(programs_->Path().c_str(), uid_, gid_) != 0)
            throw std::runtime_error("cannot give " + programs_->Path() + " to " + userName_);
    }
    const std::string copy = *programs_ / std::filesystem::path(program).filename().string();
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    // This is mode 0755. The copy belongs to whoever runs the tests, so after a drop from root the
    // user depends on the read and execute bits for others.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    return copy;
}

// Runs the check in a forked child, because giving up root cannot be undone in the test process.
// Gives 0 for true, 1 for false, 250 when the user could not be taken on, and -1 when the fork
// failed or the child died otherwise.
int UnprivilegedDir::Probe(const std::function<bool()>& check) const {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (drop_ && !BecomeUser(uid_, gid_)) _exit(kCannotBecomeUser);
        _exit(check() ? 0 : 1);
    }
    return WaitForChild(child);
}

// The body works on a copy of the process: changes to variables and test failures recorded in it
// do not reach the parent. Only the low eight bits of its result come back, so 256 would arrive as
// 0.
int UnprivilegedDir::Run(const std::string& directory, const std::function<int()>& body) const {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (drop_ && !BecomeUser(uid_, gid_)) _exit(kCannotBecomeUser);
        if (chdir(directory.c_str()) != 0) _exit(kCannotEnter);
        int code = kBodyThrew;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    return WaitForChild(child);
}

// Does not fork, so the change is permanent for the calling process; call it only in a child.
bool UnprivilegedDir::BecomeUserInChild() const { return !drop_ || BecomeUser(uid_, gid_); }

ProgramResult UnprivilegedDir::RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                          const std::string& directory, const EnvironmentChanges& environment) const {
    return RunProgramAs(program, arguments, directory, environment,
                        drop_ ? std::optional<std::pair<uid_t, gid_t>>({uid_, gid_}) : std::nullopt);
}

void NoteRowSkipped(RowsRun& rows, const std::string& row, const std::string& reason) {
    rows.Skipped.push_back(row + ": " + reason);
}

// Reports a table test whose rows could not all run. With no row run the test is marked skipped;
// with some run it keeps its result, and the skipped rows are recorded and printed, for example "3
// of 8" when 5 ran.
void EndRows(const RowsRun& rows) {
    if (rows.Skipped.empty()) return;
    std::string skipped;
    for (const std::string& row : rows.Skipped) skipped += (skipped.empty() ? "" : "; ") + row;
    // GTEST_SKIP returns from this function only, so statements after the call in the test would
    // still run.
    if (rows.Ran == 0) GTEST_SKIP() << "no row could run here: " << skipped;
    testing::Test::RecordProperty("skipped_rows", skipped);
    std::printf("%zu of %zu rows could not run here: %s\n", rows.Skipped.size(), rows.Ran + rows.Skipped.size(),
                skipped.c_str());
}

std::vector<std::string> ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // For "/usr/bin:/bin", 13 characters long, the parts start at 0 and 9; the last one ends at
    // 13, which moves start to 14 and ends the loop.
    while (start <= directories.size()) {
        std::size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        const std::string candidate = directories.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Chooses a base short enough for a Unix socket path, using the longest form of the part in
// between: the ten-digit number is the largest 32-bit user id. That part has 38 characters, so a
// 7-character socket name leaves 55 for the base.
std::string SocketTempBase(const std::string& socket) {
    constexpr std::size_t kLongestSocketPath = 100;  // sun_path holds 108 bytes
    const std::string base = SystemTempDir();
    const std::size_t length = base.size() + std::string("/veldorin-test-XXXXXX/tmux-4294967295/").size() + socket.size();
    return length <= kLongestSocketPath ? base : "/tmp";
}

// Polls for about five seconds, 250 times 20 ms plus the time the condition takes, and looks once
// more after the last sleep. The condition may run many times, so it must bear repeating.
bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 250; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// Writes past the end grow the string and fill the gap with zeros: offset 3 in an empty string
// gives 4 bytes. Within the string only the one byte changes, so fields can be written in any
// order.
void PutByte(std::string& bytes, std::size_t offset, std::uint8_t value) {
    if (bytes.size() <= offset) bytes.resize(offset + 1, '\0');
    bytes[offset] = static_cast<char>(value);
}

// Low byte first: 0x1234 is stored as 34 12.
void PutLe16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    PutByte(bytes, offset, static_cast<std::uint8_t>(value & 0xFF));
    PutByte(bytes, offset + 1, static_cast<std::uint8_t>(value >> 8));
}

void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) PutByte(bytes, offset + i, static_cast<std::uint8_t>(value >> (8 * i)));
}

// Stores a length byte and then the characters, so the text may have at most 255 bytes. Bytes of a
// longer field beyond the text keep what they held.
void PutPascalText(std::string& bytes, std::size_t offset, const std::string& text) {
    PutByte(bytes, offset, static_cast<std::uint8_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) PutByte(bytes, offset + 1 + i, static_cast<std::uint8_t>(text[i]));
}

// Expects well-formed UTF-8: the lead byte alone decides the length, and the bytes after it are
// taken without a check.
std::string Cp437(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        char32_t code;
        std::size_t length;
        if (lead < 0x80) { code = lead; length = 1; }
        else if ((lead & 0xE0) == 0xC0) { code = lead & 0x1F; length = 2; }
        else if ((lead & 0xF0) == 0xE0) { code = lead & 0x0F; length = 3; }
        else { code = lead & 0x07; length = 4; }
        // Each further byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 0x29 gives 0xE9.
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // Control characters pass through as they are; the rest goes through
        // the tests' own code page, printable characters only.
        const int byte = code < 0x20 ? static_cast<int>(code) : CodePage437ByteOf(code);
        // A printable character whose code page byte falls among the control codes, or on 0x7F, is
        // refused, since in the result it would look like a control character.
        if (byte < 0 || (code >= 0x20 && (byte < 0x20 || byte == 0x7F)))
            throw std::runtime_error("no CP437 code for a character in a test text");
        out.push_back(static_cast<char>(byte));
    }
    return out;
}


namespace {

// The position in the script, advanced by ScriptedPoll between bursts and by ScriptedRead within
// one. At equal to the number of bursts means the input has ended.
struct ScriptedTerminal {
    std::vector<std::string> Bursts;
    std::vector<std::size_t> Weights;
    std::size_t At = 0;      // the burst being read
    std::size_t ByteAt = 0;  // in it
    std::size_t Begun = 0;   // the weight of the bursts begun
    bool Paused = false;     // the pause after burst At was given
};
// The table holds plain functions without a context argument, so the script is reached through
// this pointer. Hence only one KeyScript may live at a time.
ScriptedTerminal* g_Terminal = nullptr;

// Standard error is not scripted, so calls on it reach the system.
bool IsScriptedFd(int fd) { return fd == STDIN_FILENO || fd == STDOUT_FILENO; }

int ScriptedIsatty(int fd) { return IsScriptedFd(fd) ? 1 : kHostSystemCalls.Isatty(fd); }
int ScriptedTcgetattr(int fd, termios* settings) {
    if (!IsScriptedFd(fd)) return kHostSystemCalls.Tcgetattr(fd, settings);
    *settings = termios{};
    return 0;
}
int ScriptedTcsetattr(int fd, int when, const termios* settings) {
    // Reports success without keeping the settings; a later ScriptedTcgetattr still gives zeroed
    // ones.
    return IsScriptedFd(fd) ? 0 : kHostSystemCalls.Tcsetattr(fd, when, settings);
}
int ScriptedWindowSize(int fd, unsigned short& columns, unsigned short& rows) {
    if (!IsScriptedFd(fd)) return kHostSystemCalls.GetWindowSize(fd, columns, rows);
    columns = 80;
    rows = 25;
    return 0;
}

// Ready while the burst has bytes; after it one pause (a timeout), then the
// next burst; after the last, ready with the end of the input.
int ScriptedPoll(pollfd* fds, nfds_t count, int timeoutMs) {
    // Only a poll of standard input alone is scripted; one that watches other descriptors as well
    // goes to the system.
    if (count != 1 || fds[0].fd != STDIN_FILENO) return kHostSystemCalls.Poll(fds, count, timeoutMs);
    ScriptedTerminal& t = *g_Terminal;
    fds[0].revents = 0;
    // The pause comes back at once, whatever the timeout, so tests do not wait. With bursts "a"
    // and "b" the polls give ready, pause, ready, pause, and then ready for the end of input. It
    // lets a program tell a lone Escape from the start of a longer sequence.
    if (t.At < t.Bursts.size() && t.ByteAt == t.Bursts[t.At].size()) {
        if (!t.Paused) {
            t.Paused = true;
            return 0;
        }
        ++t.At;
        t.ByteAt = 0;
        t.Paused = false;
    }
    // Reports ready without looking at the new burst, so bursts need at least one byte: an empty
    // one would read as the end of input.
    fds[0].revents = POLLIN;
    return 1;
}

ssize_t ScriptedRead(int fd, void* bytes, std::size_t length) {
    if (fd != STDIN_FILENO) return kHostSystemCalls.Read(fd, bytes, length);
    ScriptedTerminal& t = *g_Terminal;
    if (t.At == t.Bursts.size() || length == 0) return 0;
    const std::string& burst = t.Bursts[t.At];
    // Reading on past a burst without a poll also gives 0, because only ScriptedPoll moves to the
    // next burst.
    if (t.ByteAt == burst.size()) return 0;
    // The weight counts as soon as the first byte is read, and a burst without one counts 1. With
    // weights 1 and 2, Begun is 3 once the second burst has started.
    if (t.ByteAt == 0) t.Begun += t.At < t.Weights.size() ? t.Weights[t.At] : 1;
    // One byte per call, however much was asked for, so a program has to assemble its sequences
    // from partial reads.
    static_cast<char*>(bytes)[0] = burst[t.ByteAt++];
    return 1;
}

}  // namespace

KeyScript::KeyScript(std::vector<std::string> bursts, std::vector<std::size_t> weights) {
    // The script is in place before the table entries that use it.
    g_Terminal = new ScriptedTerminal{std::move(bursts), std::move(weights)};
    g_SystemCalls.Isatty = ScriptedIsatty;
    g_SystemCalls.Tcgetattr = ScriptedTcgetattr;
    g_SystemCalls.Tcsetattr = ScriptedTcsetattr;
    g_SystemCalls.GetWindowSize = ScriptedWindowSize;
    g_SystemCalls.Poll = ScriptedPoll;
    g_SystemCalls.Read = ScriptedRead;
}

KeyScript::~KeyScript() {
    // The system's own calls go back before the script is deleted, so no scripted function is left
    // to follow a dead pointer. Replacements installed before the KeyScript are not brought back.
    g_SystemCalls.Isatty = kHostSystemCalls.Isatty;
    g_SystemCalls.Tcgetattr = kHostSystemCalls.Tcgetattr;
    g_SystemCalls.Tcsetattr = kHostSystemCalls.Tcsetattr;
    g_SystemCalls.GetWindowSize = kHostSystemCalls.GetWindowSize;
    g_SystemCalls.Poll = kHostSystemCalls.Poll;
    g_SystemCalls.Read = kHostSystemCalls.Read;
    delete g_Terminal;
    g_Terminal = nullptr;
}

// Valid only while the KeyScript lives, since the count is deleted with the script.
std::size_t KeyScript::Begun() const { return g_Terminal->Begun; }

// A 0 followed by another code is an extended key and takes both; other codes stand alone. The
// weights add up to the number of codes: 65, 0, 72, 13 gives "A", the sequence for scan code 72
// and a carriage return, with weights 1, 2 and 1.
KeyBursts BurstsOfCodes(const std::vector<int>& codes) {
    // What xterm sends for the extended keys the tests press.
    struct Extended {
        int Scan;
        const char* Bytes;
    };
    static constexpr Extended kExtended[] = {
        {59, "\x1bOP"},   {60, "\x1bOQ"},   {61, "\x1bOR"},    {62, "\x1bOS"},    {63, "\x1b[15~"},
        {64, "\x1b[17~"}, {65, "\x1b[18~"}, {66, "\x1b[19~"},  {67, "\x1b[20~"},  {68, "\x1b[21~"},
        {72, "\x1b[A"},
        {80, "\x1b[B"},   {75, "\x1b[D"},   {77, "\x1b[C"},    {71, "\x1b[H"},    {79, "\x1b[F"},
        {73, "\x1b[5~"},  {81, "\x1b[6~"},  {82, "\x1b[2~"},   {83, "\x1b[3~"},   {117, "\x1b[1;5F"},
        {119, "\x1b[1;5H"}, {141, "\x1b[1;5A"}, {145, "\x1b[1;5B"},
    };
    KeyBursts out;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        std::string bytes;
        std::size_t weight = 1;
        // A 0 at the very end has no scan code after it and is sent as a plain zero byte.
        if (code == 0 && i + 1 < codes.size()) {
            const int scan = codes[++i];
            weight = 2;
            // Scan code 3 sends a single zero byte. The count form of assign is needed to get a
            // string of length 1, which also passes the check for empty bytes below.
            if (scan == 3) bytes.assign(1, '\0');
            for (const Extended& key : kExtended)
                if (key.Scan == scan) bytes = key.Bytes;
            if (bytes.empty()) throw std::runtime_error("no terminal bytes for scan code " + std::to_string(scan));
        } else if (code >= 0x80) {
            // Cast to a single char, such a code would be a lone high byte, which is not valid
            // UTF-8.
            bytes = Utf8OfByte(static_cast<std::uint8_t>(code));
        } else {
            bytes.assign(1, static_cast<char>(code));
        }
        out.Bursts.push_back(bytes);
        out.Weights.push_back(weight);
    }
    return out;
}
