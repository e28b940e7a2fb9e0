// Helpers shared by the tests: temporary directories, whole files, running
// a built program, and little-endian byte fixtures.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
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

// Runs `body` in a child process without the privileges of root (as user
// and group 65534 when the tests run as root), so that file permissions
// apply. Returns the value `body` returned, or -1 when the child failed.
// The child can reach only directories that everyone may enter.
int RunUnprivileged(const std::function<int()>& body);

// The names in a directory, sorted, "." and ".." left out.
std::vector<std::string> ListDirectory(const std::string& path);

// Byte fixtures: little-endian numbers and length-prefixed texts at offsets.
void PutByte(std::string& bytes, std::size_t offset, std::uint8_t value);
void PutLe16(std::string& bytes, std::size_t offset, std::uint16_t value);
void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value);
// The length byte at `offset`, then the characters.
void PutPascalText(std::string& bytes, std::size_t offset, const std::string& text);

// Text in UTF-8 turned into CP437 bytes, for expected file contents with box characters.
std::string Cp437(const std::string& utf8);
