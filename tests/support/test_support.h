// Helpers shared by the tests: temporary directories, whole files, running
// a built program, and little-endian byte fixtures.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "run_seams.h"

// The system's temporary directory: TMPDIR, or /tmp when that is not set.
std::string SystemTempDir();

// A fresh directory under `base` (the system's temporary directory unless
// told), removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& base = SystemTempDir());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs the test in `directory` while it lives, then back where it was.
class InDirectory {
public:
    explicit InDirectory(const std::string& directory);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::string previous_;
};

void WriteWholeFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeDirectories(const std::string& path);

struct ProgramResult {
    int ExitCode = -1;
    std::string Output;  // standard output
    std::string Errors;  // standard error
};

// Environment changes for a run: a value sets the variable, nullopt removes it.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs `program` with `arguments` in `directory`, stdin from /dev/null,
// stdout and stderr captured (so the program sees no terminal).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, const EnvironmentChanges& environment = {});

// A temporary directory for a test in which file permissions must apply, and
// the user who works there: root may write anywhere, so when the tests run as
// root that user is nobody, otherwise the tests' own user. The directory lies
// under the system's temporary directory (or /tmp, when the user cannot reach
// that), never beside the build, which may lie where nobody can enter.
//
//   UnprivilegedDir work;
//   if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
//   ...write the fixture into work.Dir(), then work.GiveToUser()...
class UnprivilegedDir {
public:
    UnprivilegedDir();
    UnprivilegedDir(const UnprivilegedDir&) = delete;
    UnprivilegedDir& operator=(const UnprivilegedDir&) = delete;

    // Empty when the directory is ready; otherwise why none can be made here.
    const std::string& SkipReason() const { return skipReason_; }
    const TempDir& Dir() const { return *dir_; }

    // Hands everything now in the directory to the user, so that the owner's
    // permission bits are the ones that decide.
    void GiveToUser() const;
    // `program` where the user can run it: the program itself when the user
    // can reach it, otherwise a copy in a directory of its own beside Dir().
    std::string ReachableProgram(const std::string& program);

    // Runs `body` as the user in a child process, in `directory`. Returns the
    // value `body` returned, or -1 when the child ended otherwise.
    int Run(const std::string& directory, const std::function<int()>& body) const;
    // In a child process the caller has forked: becomes the user; false when it cannot.
    bool BecomeUserInChild() const;
    // RunProgram, as the user.
    ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& directory, const EnvironmentChanges& environment = {}) const;

private:
    // Runs `check` as the user in a child process: 0 when it held.
    int Probe(const std::function<bool()>& check) const;

    bool drop_ = false;  // the tests run as root, the user is another
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string userName_;
    std::string skipReason_;
    std::optional<TempDir> dir_;
    std::optional<TempDir> programs_;
};

// The rows of a table of cases that could run here, and those that could
// not with the reason: a row that cannot run is noted and the others still
// run.
//
//   RowsRun rows;
//   for (const auto& c : kCases) {
//       if (!work.SkipReason().empty()) { NoteRowSkipped(rows, c.what, work.SkipReason()); continue; }
//       ++rows.Ran;
//       ...
//   }
//   EndRows(rows);
struct RowsRun {
    std::size_t Ran = 0;
    std::vector<std::string> Skipped;  // "row: reason"
};
void NoteRowSkipped(RowsRun& rows, const std::string& row, const std::string& reason);
// After the table: skips the test when no row ran; otherwise names the rows
// left out, in the test's output and its property "skipped_rows", while the
// test's verdict stays that of the rows that ran. The last call of a test.
void EndRows(const RowsRun& rows);

// The names in a directory, sorted, "." and ".." left out.
std::vector<std::string> ListDirectory(const std::string& path);

// The path of an executable `name` found on the PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);

// Where to make the TempDir that holds a tmux server's socket `socket`
// (its TMUX_TMPDIR), so that the socket goes with the directory and a run
// leaves none behind, failed or not: the system's temporary directory, or
// /tmp when a socket's path under it would not fit in about 100 bytes.
std::string SocketTempBase(const std::string& socket);

// Waits up to five seconds for `condition`; returns whether it came true.
bool WaitFor(const std::function<bool()>& condition);

// Byte fixtures: little-endian numbers and length-prefixed texts at offsets.
void PutByte(std::string& bytes, std::size_t offset, std::uint8_t value);
void PutLe16(std::string& bytes, std::size_t offset, std::uint16_t value);
void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value);
// The length byte at `offset`, then the characters.
void PutPascalText(std::string& bytes, std::size_t offset, const std::string& text);

// Text in UTF-8 turned into CP437 bytes through the tests' own code page
// (code_page_437.h), for expected file contents with box characters.
std::string Cp437(const std::string& utf8);


// Through the system-call table: standard input and output are an 80x25
// terminal that sends `bursts`, with a pause after each (a pause is what
// settles a lone Esc). Once every burst is read the terminal goes away, so a
// run still reading keys ends with kKeysUsedUp.
constexpr int kKeysUsedUp = 128 + 1;  // SIGHUP's number: a lost terminal
class KeyScript {
public:
    explicit KeyScript(std::vector<std::string> bursts, std::vector<std::size_t> weights = {});
    ~KeyScript();
    KeyScript(const KeyScript&) = delete;
    KeyScript& operator=(const KeyScript&) = delete;
    // The bursts begun, each counted by its weight (1 unless given).
    std::size_t Begun() const;
};

// The bytes a terminal sends for key codes as ReadKey gives them (an
// extended key as 0 and its scan code), one burst per key, each weighted
// by its codes: for a KeyScript.
struct KeyBursts {
    std::vector<std::string> Bursts;
    std::vector<std::size_t> Weights;
};
KeyBursts BurstsOfCodes(const std::vector<int>& codes);
