// Files with DOS error codes: the programs' inputs opened for reading only,
// outputs written as replacements that take their target's place only when
// complete, and the program's standard output.
//
// Every operation returns 0 or the DOS error code of its failure, so callers
// decide, right after the operation, whether the failure is one they expect
// (a missing file) or one that ends the run with the run-time error report.
// Reads and writes go through a buffer of each DosFile, allocated with it:
// one system call per buffer, not per record or line, and no allocation
// after. Fixed-size records
// are read with NextRecord, which hands out read-only bytes where they lie in
// that buffer; text files a line at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

constexpr std::size_t kFileBufferSize = 256 * 1024;

// What a name on disk is, for a reader that takes regular files only.
enum class FileKind : std::uint8_t { Regular, Directory, CharacterDevice, BlockDevice, NamedPipe, Socket, Other };

// Whose file holds a name that a replacement was refused for (not writable,
// or in a sticky directory another's): None when no file held it.
enum class NameHolder : std::uint8_t { None, ThisUser, AnotherUser };

// How a file written as a replacement takes its target's place when closed.
enum class Commit : std::uint8_t {
    None,         // written in place: a new file's name, a device or a pipe, standard output
    Rename,       // the temporary file is renamed over the target
    CopyInPlace,  // the temporary file is copied into the old file, which keeps its inode
};

// Which file a name is: its device and inode.
struct FileIdentity {
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
};

struct DosFile {
    int Fd = -1;
    bool Writing = false;
    bool TextEnded = false;        // a Ctrl-Z was read: the text file ends there
    Console* StandardOutput = nullptr;  // set when the file is the program's standard output
    char Name[kHostPathCapacity] = {};  // for the run-time error report
    // The reads' and writes' buffer of kFileBufferSize bytes, on the heap
    // and never cleared (it is always written before it is read), so that
    // the buffer of a file the run does not fill costs no memory: a run
    // creates many files and fills few of their buffers.
    std::uint8_t* const Buffer = new std::uint8_t[kFileBufferSize];
    std::size_t Start = 0;  // reading: next unread byte
    std::size_t End = 0;    // reading: end of the buffered bytes; writing: bytes waiting
    // Writing to a descriptor: the buffer's size, up to which a line is
    // buffered; otherwise (reading, closed, a terminal) 0, so that the one
    // test of a line's room also tells that the file buffers none.
    std::size_t BufferedEnd = 0;
    // A read that failed where the end was tested: the next read reports it,
    // so a failing read is never taken for the end of the file.
    int PendingError = 0;
    // A regular file opened for reading: the bytes its size at the open
    // leaves unread. Once none are, its end is taken without another read.
    bool SizeKnown = false;
    std::uint64_t UnreadOfKnownSize = 0;
    // A regular file opened for reading: which file it is, from the open's
    // own look at the descriptor, so that asking costs no second look.
    bool IdentityKnown = false;
    FileIdentity OpenedIdentity;
    // A replacement is written under TempName and takes TargetName's place when closed.
    Commit Replacement = Commit::None;
    bool TargetIsNew = false;     // no file had the target's name when it was created
    // The old file is another user's (or group's): the new one is given its
    // owner and group only once complete, so that the temporary file stays
    // this user's, which a later run may remove after a kill.
    bool GiveOwner = false;
    unsigned OwnerToGive = 0;
    unsigned GroupToGive = 0;
    bool NoFollow = false;        // the target is never opened through a symbolic link
    int TemporaryEntry = -1;      // its entry in the signal handler's table
    // A copy in place: which file the old one is, as the replacement's
    // start found it. No descriptor of it is held until the commit, which
    // opens the name again and copies only into that very file.
    FileIdentity CopyTarget;
    char TempName[kHostPathCapacity] = {};
    char TargetName[kHostPathCapacity] = {};
    // Why the last failure happened, for the messages: the system's error
    // number behind the DOS code (0: none), and what a name refused as not a
    // regular file is. Kept until the next open, so a read that finds the
    // file not open still tells why the open failed.
    int SystemError = 0;
    FileKind Kind = FileKind::Regular;
    NameHolder Holder = NameHolder::None;
    // The reason of a failure the system did not give: a name on a drive
    // that has no directory.
    char Reason[64] = {};

    DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    // A run that ends early leaves each file as far as it was written; an
    // unfinished replacement is removed and the file it was to replace stays.
    ~DosFile();
};

bool IsOpen(const DosFile& file);

// Opens an existing regular file for reading only: every input of the
// programs, so that no stray write can reach a file that is only read, and a
// file this user may read but not write is read all the same. A name that is
// anything else (a directory, a named pipe, a device, a socket) is refused
// with error 5 and file.Kind says what it is; the open never waits for the
// writer of a named pipe nor reads from a device, and never makes a terminal
// the program's controlling terminal. A symbolic link as the last part of
// the name is followed only when it is this user's own or root's; one of
// another account is refused with error 5 and that reason.
// `look`, from the lookup of `path` just before, spares looking at it again.
int OpenRegularFile(DosFile& file, const HostPath& path, const PathLook* look = nullptr);

// Reads standard input as a file; closing it leaves standard input itself open.
int OpenStandardInput(DosFile& file);

// The system's reason for the file's last failure, as one text
// ("Permission denied", "A named pipe, not a regular file"); nullptr when
// the system gave none (a short record, for one).
const char* FailureReason(const DosFile& file);

// The identity of the regular file `path` names (through symbolic links);
// false when it names no regular file.
bool ReadRegularFileIdentity(const HostPath& path, FileIdentity& identity);

// The identity of the regular file `path` itself names, a symbolic link not
// followed: the file a replacement that takes a link's place would replace.
// `look`, from the lookup of `path` just before, spares looking at it again.
bool ReadRegularEntryIdentity(const HostPath& path, FileIdentity& identity, const PathLook* look = nullptr);

// The identity of the open file, a regular one; false when it is not open
// or not regular.
bool ReadOpenFileIdentity(const DosFile& file, FileIdentity& identity);

inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.Device == b.Device && a.Inode == b.Inode;
}

// The identity of what standard input reads, when that is a regular file.
bool ReadStandardInputIdentity(FileIdentity& identity);

// What a replacement does with a name that is a symbolic link.
enum class LinkRule {
    Follow,   // the file the link leads to is replaced (the operator's own lists);
              // only a link of the user's own or root's is followed
    Replace,  // the link itself gives way to the new file, nothing is written through it
};

// What a replacement does with a name that is a device or a named pipe.
enum class DeviceRule {
    WriteInPlace,  // written where it is (a list sent to /dev/null or a pipe)
    Refuse,        // error 5: only a regular file may take the new contents
    Replace,       // it gives way to the new file, as a link does (a header's name)
};

// Creates a file that replaces `path` only once it is complete, so that a
// failed or interrupted write never leaves an existing file empty or cut
// short, nor a new one half written.
// - A regular file, or a name not there yet, is written to a hidden
//   temporary file beside it (".NAME.PID-N.tmp", made anew so that two runs
//   never share one), which CloseFile flushes to the disk and renames over
//   the target. The new file gets the old one's permission bits, then its
//   access list and user attributes, and, where this user may set them,
//   its owner and group.
// - Where the old file cannot simply be renamed over (its owner or group
//   cannot be given to the new file, it has other hard links, or its
//   directory does not let a file be made), the complete temporary file
//   (kept in the system's temporary directory when the target's does not
//   take it) is copied into the old file in place, which keeps its inode,
//   owner, links and permissions. The old file is opened for writing when
//   the replacement is created (never through a link, never waiting) and
//   closed again once it is found to be the file looked at; the commit
//   opens the name again the same way and copies only into that very file
//   (error 5 otherwise, and whatever took the name stays as it is), after
//   its file system has been found to have room (error 101 otherwise, the
//   old file intact). Under LinkRule::Replace a file with other
//   hard links is renamed over instead, so that nothing is written into the
//   file behind another name.
// - A name that is not there yet in any letter case when the file is
//   closed is created; if another spelling of it has appeared meanwhile
//   (two outputs named alike), that file is the one replaced.
// - A character device is written in place; a pipe too, once a reader is
//   there (none: error 5). A block device, a socket or a directory is
//   refused with error 5, and so is a file this user may not write, which
//   stays as it is. Under DeviceRule::Refuse a device or a pipe is refused
//   with error 5 as well; under DeviceRule::Replace a device, a pipe or a
//   socket gives way to a regular file, as a link does under
//   LinkRule::Replace.
// - A name held by a file this user may not replace (write-protected, or in
//   a sticky directory another account's that this user may not rename
//   over) is refused with error 5, and file.Holder says whose it is.
// - Under LinkRule::Follow a link as the last part of the name is followed
//   only when it is this user's own or root's; one of another account is
//   refused with error 5 and that reason, and nothing is made where it leads.
// `look`, from the lookup of `path` just before, spares looking at it again.
int CreateReplacement(DosFile& file, const HostPath& path, LinkRule links = LinkRule::Follow,
                      DeviceRule devices = DeviceRule::WriteInPlace, const PathLook* look = nullptr);

// Makes `file` the program's standard output. On a terminal it is shown
// through `console` at the cursor, as DOS showed it; otherwise stdout carries
// the file's bytes alone, buffered like any file (the screen having been
// sent to standard error, see ReleaseOutput).
int AttachStandardOutput(DosFile& file, Console& console);

// The records of a file that one read brought and that are not taken yet.
// A loop over many records keeps it as a local, where it stays in registers.
struct RecordCursor {
    const std::uint8_t* Next = nullptr;
    std::size_t Left = 0;
    // When NextRecord gives no record: how many bytes of an incomplete one
    // it read into `spare` (a short last record, or the bytes before a read
    // failed); 0 at the plain end of the file.
    std::size_t ShortBytes = 0;
};

// Fills `cursor` with the next records for NextRecord; not called otherwise.
int FillRecordCursor(DosFile& file, std::size_t size, std::uint8_t* spare, RecordCursor& cursor);

// The one way fixed-size records are read: the next whole record of `size`
// bytes where it lies in the file's buffer, or in `spare` (of `size` bytes)
// where it straddles two reads. The bytes are only to be read, and stay
// until the next read of the file (AtEndOfFile may read too). Null at the end of the file, for a short
// last record and on a failed read, whose code goes to `error`;
// cursor.ShortBytes then tells how many bytes of a record were left in `spare`.
inline const std::uint8_t* NextRecord(DosFile& file, std::size_t size, std::uint8_t* spare, RecordCursor& cursor,
                                      int& error) {
    error = kDosOk;
    if (cursor.Left == 0) {
        error = FillRecordCursor(file, size, spare, cursor);
        if (cursor.Left == 0) return nullptr;
    }
    const std::uint8_t* record = cursor.Next;
    cursor.Next += size;
    --cursor.Left;
    return record;
}

// True when no byte is left to read, or the file is not open for reading. A
// read that fails here is not the end: it is kept for the next read to report.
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

// Writes the line followed by CR LF, through the buffer.
int WriteTextLineThroughBuffer(DosFile& file, std::string_view line);

// Puts the line followed by CR LF in the buffer when it fits the room left,
// as most lines do: one copy, no flush, no call. False when it does not, or
// the file has no buffer: nothing is written then. Inline, as the line of
// every file passes here.
inline bool BufferTextLine(DosFile& file, std::string_view line) {
    if (file.End + line.size() + 2 > file.BufferedEnd) return false;
    if (!line.empty()) std::memcpy(file.Buffer + file.End, line.data(), line.size());
    file.End += line.size();
    file.Buffer[file.End++] = '\r';
    file.Buffer[file.End++] = '\n';
    return true;
}

// Writes the line followed by CR LF.
inline int WriteTextLine(DosFile& file, std::string_view line) {
    return BufferTextLine(file, line) ? kDosOk : WriteTextLineThroughBuffer(file, line);
}

// Writes the first `length` bytes of `chars` as a line followed by CR LF.
// Where the file's buffer has room for all N bytes, they are copied whole, one
// copy of a size known when compiled, and what follows the line overwrites
// the bytes behind it: for a line written very often, such as a list's line
// for each file.
template <std::size_t N>
int WriteTextLineFrom(DosFile& file, const char (&chars)[N], std::size_t length) {
    if (file.End + N + 2 <= file.BufferedEnd) {
        std::memcpy(file.Buffer + file.End, chars, N);
        std::memcpy(file.Buffer + file.End + length, "\r\n", 2);
        file.End += length + 2;
        return kDosOk;
    }
    return WriteTextLineThroughBuffer(file, std::string_view(chars, length));
}

// Writes what is buffered, so that a failure shows at the write that caused it.
int FlushFile(DosFile& file);

// Writes what is buffered and closes; a failure of either is reported. A
// replacement's data is first flushed to the disk (fdatasync) and then takes
// the target's place; if a step before that fails, the temporary file is
// removed and the target stays as it was. Only a failing copy in place can
// leave the old file partly overwritten.
int CloseFile(DosFile& file);

// Ends the writing of a complete replacement without publishing it: what is
// buffered is written, its write-back started (sync_file_range, as after
// every buffer a replacement to be renamed writes) and the file closed, its temporary file left among the run's finished
// replacements (and in the end signal's table) for
// CommitFinishedReplacements. The run's outputs are flushed to the disk
// together once the last is written, not each while the others are still
// being written, and no descriptor stays open for a finished one. A file
// that is no replacement is closed as CloseFile does. On a failure the file
// stays open, for AbandonFile to remove.
int FinishReplacement(DosFile& file);

// Publishes the finished replacements, in the order they were finished, so
// that where two names are one file the last one written wins. First each
// temporary file is opened again by name (never through a link, and only
// when it is still the file written) and flushed to the disk, one after the
// other: a failure there removes every one and leaves every target as it
// was. Then each takes its target's place (renamed, or copied into the old
// file, opened again by name and written only when it is still the file the
// replacement started with); a failure of one removes that one's temporary
// file and the others go on. No step holds more than two descriptors, so
// any number of outputs commit under a small limit of open files.
// Returns 0 or the first failure's DOS code, with its name and reason in
// `report`, whose buffer serves the copies in place.
int CommitFinishedReplacements(DosFile& report);

// Removes every finished replacement not yet committed; their targets stay
// as they were.
void AbandonFinishedReplacements();

// Closes a file without writing more: a replacement is removed, leaving its
// target untouched. Nothing happens to a file that is not open.
void AbandonFile(DosFile& file);

// The DOS error code for an errno value from opening `path`.
int DosErrorFromOpen(int error, const char* path);

// The DOS error code for an errno value from writing.
int DosErrorFromWrite(int error);

