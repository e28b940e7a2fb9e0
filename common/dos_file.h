// Files with DOS error codes.
//
// Every operation returns 0 or the DOS error code of its failure, so callers
// decide, right after the operation, whether the failure is one they expect
// (a missing file) or one that ends the run with the run-time error report.
// Reads and writes go through a buffer in the DosFile itself: one system call
// per buffer, not per record or line, and no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos_path.h"
#include "text.h"

struct Console;

enum DosError : int {
    kDosOk = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kReadPastEnd = 100,
    kDiskWriteFailure = 101,
    kFileNotOpen = 103,
};

constexpr std::size_t kFileBufferSize = 64 * 1024;

struct DosFile {
    int Fd = -1;
    bool Writing = false;
    bool TextEnded = false;        // a Ctrl-Z was read: the text file ends there
    Console* StandardOutput = nullptr;  // set when the file is the program's standard output
    char Name[kHostPathCapacity] = {};  // for the run-time error report
    std::uint8_t Buffer[kFileBufferSize];
    std::size_t Start = 0;  // reading: next unread byte
    std::size_t End = 0;    // reading: end of the buffered bytes; writing: bytes waiting
    // A replacement is written under TempName and takes TargetName's place when closed.
    bool Replacing = false;
    char TempName[kHostPathCapacity] = {};
    char TargetName[kHostPathCapacity] = {};

    DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    // A run that ends early leaves each file as far as it was written; an
    // unfinished replacement is removed and the file it was to replace stays.
    ~DosFile();
};

bool IsOpen(const DosFile& file);

// Opens an existing file for reading and writing, as record files are opened
// even where they are only read; a file that refuses write access counts as
// one that cannot be opened.
int OpenRecordFile(DosFile& file, const HostPath& path);

// Opens an existing text file for reading only.
int OpenTextFile(DosFile& file, const HostPath& path);

// What a name on disk is, for a reader that takes regular files only.
enum class FileKind : std::uint8_t { Regular, Directory, CharacterDevice, BlockDevice, NamedPipe, Socket, Other };

// Opens an existing regular file for reading only. A name that is anything
// else is refused with error 5 and `kind` says what it is; the open never
// waits for the writer of a named pipe nor reads from a device.
int OpenRegularFile(DosFile& file, const HostPath& path, FileKind& kind);

// Reads standard input as a file; closing it leaves standard input itself open.
int OpenStandardInput(DosFile& file);

// Creates a file, or empties an existing one, for writing.
int CreateFile(DosFile& file, const HostPath& path);

// Creates a file that replaces `path` only once it is complete, so that a
// failed write never leaves an existing file empty or cut short. A regular
// file (or a name not there yet) is written as a temporary file in the same
// directory, beside the target if the name is a symbolic link, and renamed
// over it by CloseFile. An existing file the user may not write is refused
// with error 5, as creating it would be. A name that is not a regular file
// (a device, a pipe) is written in place, as CreateFile does.
int CreateReplacement(DosFile& file, const HostPath& path);

// Makes `file` the program's standard output. On a terminal it is shown
// through `console` at the cursor, as DOS showed it; otherwise stdout carries
// the file's bytes alone, buffered like any file (the screen having been
// sent to standard error, see ReleaseOutput).
int AttachStandardOutput(DosFile& file, Console& console);

// Reads the next record of `size` bytes into `record`. `got` receives how many
// bytes there were: `size`, fewer for a short last record, 0 at the end.
int ReadRecord(DosFile& file, std::uint8_t* record, std::size_t size, std::size_t& got);

// True when no byte is left to read (or the file cannot be read further).
bool AtEndOfFile(DosFile& file);

// Reads one text line into `line`, cut to its capacity, the rest of the line
// skipped. A line ends at CR (an LF right after it is skipped) or at a bare
// LF; a Ctrl-Z ends the file.
int ReadTextLine(DosFile& file, char* line, std::size_t capacity, std::size_t& length);

template <std::size_t N>
int ReadTextLine(DosFile& file, Text<N>& line) {
    std::size_t length = 0;
    const int error = ReadTextLine(file, line.Chars, N, length);
    line.Length = static_cast<std::uint8_t>(length);
    return error;
}

// True at the end of a text file: no byte left, or a Ctrl-Z read.
bool AtEndOfText(DosFile& file);

int WriteBytes(DosFile& file, std::string_view bytes);

// Writes the line followed by CR LF.
int WriteTextLine(DosFile& file, std::string_view line);

// Writes what is buffered, so that a failure shows at the write that caused it.
int FlushFile(DosFile& file);

// Writes what is buffered and closes; a failure of either is reported. A
// replacement is first made durable and then renamed over its target; if any
// step fails, the temporary file is removed and the target stays as it was.
int CloseFile(DosFile& file);

// Closes a file after a failed write without writing more: a replacement is
// removed, leaving its target untouched.
void AbandonFile(DosFile& file);

// The DOS error code for an errno value from opening `path`.
int DosErrorFromOpen(int error, const char* path);

// The DOS error code for an errno value from writing.
int DosErrorFromWrite(int error);

// Test hook: after `bytes` more bytes have been written to files, every write
// fails as a full disk would. A negative value turns the fault off.
void SetWriteFaultAfter(long long bytes);
