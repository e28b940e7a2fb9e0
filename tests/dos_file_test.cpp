// The file layer: DOS error codes, record and text-line reads, buffered writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dos_file.h"
#include "system.h"
#include "system_calls.h"
#include "temporary_files.h"
#include "test_support.h"

namespace {

HostPath Host(const std::string& path) {
    HostPath host;
    ResolveDosPath(path, host);
    return host;
}

// A listening Unix socket at `path`; its descriptor, or -1.
int BindSocket(const std::string& path) {
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (listening < 0 || path.size() >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, path.c_str());
    if (bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(listening);
        return -1;
    }
    return listening;
}

// The next record's bytes copied into `record` and how many there were: the
// whole record, the bytes of a short last one, 0 at the end.
std::size_t ReadRecordCopy(DosFile& file, RecordCursor& cursor, std::uint8_t (&record)[110], int& error) {
    std::uint8_t spare[110];
    const std::uint8_t* bytes = NextRecord(file, sizeof spare, spare, cursor, error);
    const std::size_t got = bytes != nullptr ? sizeof spare : cursor.ShortBytes;
    std::memcpy(record, bytes != nullptr ? bytes : spare, got);
    return got;
}

}  // namespace

// Inputs are regular files opened for reading only; a failure keeps the
// system's reason for the messages.
TEST(DosFileErrors, OpenFailuresMapToDosCodesAndKeepTheirReason) {
    TempDir dir;
    WriteWholeFile(dir / "plain", "x");
    MakeDirectories(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
    const int listening = BindSocket(dir / "socket");
    ASSERT_GE(listening, 0);
    auto file = std::make_unique<DosFile>();
    struct Case { std::string path; int want; const char* reason; };
    const Case kCases[] = {
        {dir / "missing.bbs", kFileNotFound, "No such file or directory"},
        {dir / "nodir/missing.bbs", kPathNotFound, "No such file or directory"},
        {dir / "plain/inside.bbs", kPathNotFound, "Not a directory"},  // a file where a directory should be
        {dir / "sub", kAccessDenied, "Is a directory"},
        {dir / "fifo", kAccessDenied, "A named pipe, not a regular file"},  // and the open does not wait for a writer
        {dir / "zero", kAccessDenied, "A character device, not a regular file"},  // through the link
        {dir / "socket", kAccessDenied, "A socket, not a regular file"},
        {"/missing-root-dir-for-test/x", kPathNotFound, "No such file or directory"},
        {std::string("/") + std::string(5000, 'a'), kPathNotFound, "File name too long"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(OpenRegularFile(*file, Host(c.path)), c.want) << c.path;
        EXPECT_FALSE(IsOpen(*file)) << c.path;
        ASSERT_NE(FailureReason(*file), nullptr) << c.path;
        EXPECT_STREQ(FailureReason(*file), c.reason) << c.path;
        // The read that finds the file not open still tells why the open failed.
        std::uint8_t spare[4];
        RecordCursor cursor;
        int error = kDosOk;
        EXPECT_EQ(NextRecord(*file, sizeof spare, spare, cursor, error), nullptr) << c.path;
        EXPECT_EQ(error, kFileNotOpen) << c.path;
        EXPECT_STREQ(FailureReason(*file), c.reason) << c.path;
    }
    close(listening);
    // A file that may be read but not written is read all the same.
    ASSERT_EQ(chmod((dir / "plain").c_str(), 0444), 0);
    ASSERT_EQ(OpenRegularFile(*file, Host(dir / "plain")), kDosOk);
    EXPECT_EQ(FailureReason(*file), nullptr);
    std::uint8_t spare = 0;
    RecordCursor cursor;
    int error = kDosOk;
    const std::uint8_t* byte = NextRecord(*file, 1, &spare, cursor, error);
    EXPECT_EQ(error, kDosOk);
    ASSERT_NE(byte, nullptr);
    EXPECT_EQ(*byte, 'x');

    EXPECT_EQ(CreateReplacement(*file, Host(dir / "nodir/new.lst")), kPathNotFound);
    EXPECT_STREQ(FailureReason(*file), "No such file or directory");
    EXPECT_EQ(CreateReplacement(*file, Host(dir / "sub")), kAccessDenied);
    EXPECT_STREQ(FailureReason(*file), "Is a directory");
}

TEST(DosFileErrors, ErrnoValuesMapToDosCodes) {
    struct Case { int error; int wantOpen; int wantWrite; };
    const Case kCases[] = {
        {EACCES, kAccessDenied, kAccessDenied}, {EROFS, kAccessDenied, kDiskWriteFailure},
        {EMFILE, kTooManyOpenFiles, kDiskWriteFailure}, {ENFILE, kTooManyOpenFiles, kDiskWriteFailure},
        {ENOTDIR, kPathNotFound, kDiskWriteFailure}, {ENOSPC, kAccessDenied, kDiskWriteFailure},
        {EBADF, kAccessDenied, kFileNotOpen},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(DosErrorFromOpen(c.error, "/tmp/x"), c.wantOpen) << c.error;
        EXPECT_EQ(DosErrorFromWrite(c.error), c.wantWrite) << c.error;
    }
}

TEST(DosFileReads, RecordsUntilTheEndWithAShortLastOne) {
    TempDir dir;
    WriteWholeFile(dir / "area.bbs", std::string(110, 'a') + std::string(110, 'b') + "ccccc");
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(OpenRegularFile(*file, Host(dir / "area.bbs")), kDosOk);
    std::uint8_t record[110];
    RecordCursor cursor;
    int error = kDosOk;
    const std::size_t kWant[] = {110, 110, 5, 0};
    for (std::size_t want : kWant) {
        EXPECT_EQ(ReadRecordCopy(*file, cursor, record, error), want);
        ASSERT_EQ(error, kDosOk);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), 5), "ccccc");
    EXPECT_TRUE(AtEndOfFile(*file));
    EXPECT_EQ(CloseFile(*file), kDosOk);
    ReadRecordCopy(*file, cursor, record, error);
    EXPECT_EQ(error, kFileNotOpen);
}

TEST(DosFileReads, RecordsAcrossTheBufferBoundary) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += std::string(110, static_cast<char>('A' + i % 26));
    WriteWholeFile(dir / "big.bbs", bytes);
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(OpenRegularFile(*file, Host(dir / "big.bbs")), kDosOk);
    std::uint8_t record[110];
    RecordCursor cursor;
    int error = kDosOk;
    for (int i = 0; i < 1000; ++i) {
        // Between records the cursor still holds, the file's buffer is theirs.
        ASSERT_TRUE(cursor.Left > 0 || !AtEndOfFile(*file));
        ASSERT_EQ(ReadRecordCopy(*file, cursor, record, error), 110u);
        ASSERT_EQ(error, kDosOk);
        ASSERT_EQ(record[0], 'A' + i % 26);
        ASSERT_EQ(record[109], 'A' + i % 26);
    }
    EXPECT_TRUE(AtEndOfFile(*file));
}

TEST(DosFileReads, RecordsReadInPlaceAcrossTheBufferBoundary) {
    // Every record different, so a record put together from the wrong bytes shows.
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 4800; ++i) {
        std::string record(110, static_cast<char>('A' + i % 26));
        const std::string number = std::to_string(i);
        record.replace(0, number.size(), number);
        record.replace(110 - number.size(), number.size(), number);
        bytes += record;
    }
    WriteWholeFile(dir / "big.bbs", bytes + "short");
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(OpenRegularFile(*file, Host(dir / "big.bbs")), kDosOk);
    std::uint8_t spare[110];
    RecordCursor cursor;
    // The records each read brought, as the cursor was filled: 0 for one
    // copied into the spare.
    std::vector<std::size_t> runs;
    for (int next = 0; next < 4800; ++next) {
        const bool filled = cursor.Left == 0;
        int error = kDosOk;
        const std::uint8_t* record = NextRecord(*file, sizeof spare, spare, cursor, error);
        ASSERT_EQ(error, kDosOk) << next;
        ASSERT_NE(record, nullptr) << next;
        if (filled) {
            ASSERT_LE(next + static_cast<int>(cursor.Left) + 1, 4800);
            runs.push_back(record == spare ? 0 : cursor.Left + 1);
        }
        // Only a record that straddles two reads is copied, and it comes alone.
        if (record == spare) {
            ASSERT_TRUE(filled);
            ASSERT_EQ(cursor.Left, 0u);
        } else {
            ASSERT_TRUE(record >= file->Buffer && record + 110 * (cursor.Left + 1) <= file->Buffer + kFileBufferSize);
        }
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(record), 110), bytes.substr(110 * next, 110)) << next;
    }
    // 528,000 bytes in reads of 262,144: 2,383 whole records, the one at
    // 262,130 straddling, 2,382 more, the one at 524,260, and the 33 before the short end.
    static_assert(kFileBufferSize == 262144);
    EXPECT_EQ(runs, (std::vector<std::size_t>{2383, 0, 2382, 0, 33}));
    int error = kDosOk;
    EXPECT_EQ(NextRecord(*file, sizeof spare, spare, cursor, error), nullptr);  // the short last record is no record
    EXPECT_EQ(error, kDosOk);
    EXPECT_EQ(cursor.Left, 0u);
    EXPECT_EQ(cursor.ShortBytes, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spare), 5), "short");
    EXPECT_TRUE(AtEndOfFile(*file));
    EXPECT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(NextRecord(*file, sizeof spare, spare, cursor, error), nullptr);
    EXPECT_EQ(error, kFileNotOpen);
    EXPECT_EQ(cursor.Left, 0u);
}

// The reads of a file that end at the size it had when opened: none past it
// (the last record short or not); a file that tells a size of 0 is read.
int g_ReadCalls = 0;
ssize_t CountedRead(int fd, void* bytes, std::size_t length) {
    ++g_ReadCalls;
    return kHostSystemCalls.Read(fd, bytes, length);
}

TEST(DosFileReads, NoReadAfterTheSizeTheOpenFound) {
    struct Case {
        const char* what;
        std::size_t bytes;
        std::size_t records;
        int reads;
    };
    const Case kCases[] = {
        {"two whole records", 220, 2, 1},
        {"a short last record", 300, 2, 1},
        {"just over one buffer", kFileBufferSize + 50, (kFileBufferSize + 50) / 110, 2},
        {"an empty file: its size of 0 is not taken at its word, each end test reads", 0, 0, 2},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        WriteWholeFile(dir / "area.bbs", std::string(c.bytes, 'r'));
        auto file = std::make_unique<DosFile>();
        ASSERT_EQ(OpenRegularFile(*file, Host(dir / "area.bbs")), kDosOk) << c.what;
        g_ReadCalls = 0;
        g_SystemCalls.Read = CountedRead;
        std::uint8_t spare[110];
        RecordCursor cursor;
        std::size_t records = 0;
        int error = kDosOk;
        while (NextRecord(*file, sizeof spare, spare, cursor, error) != nullptr) ++records;
        ASSERT_EQ(error, kDosOk) << c.what;
        EXPECT_TRUE(AtEndOfFile(*file)) << c.what;
        ResetSystemCalls();
        EXPECT_EQ(records, c.records) << c.what;
        EXPECT_EQ(g_ReadCalls, c.reads) << c.what;
        EXPECT_EQ(CloseFile(*file), kDosOk) << c.what;
    }
}

int g_FstatCalls = 0;
int CountedFstat(int fd, struct stat* info) {
    ++g_FstatCalls;
    return kHostSystemCalls.Fstat(fd, info);
}

// The open's own look at the descriptor tells which file it is: asking
// again looks at nothing, and a closed file has no identity.
TEST(DosFileReads, AnOpenFilesIdentityIsTheOpensOwnLook) {
    TempDir dir;
    WriteWholeFile(dir / "area.bbs", std::string(110, 'r'));
    struct stat want;
    ASSERT_EQ(stat((dir / "area.bbs").c_str(), &want), 0);
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(OpenRegularFile(*file, Host(dir / "area.bbs")), kDosOk);
    g_FstatCalls = 0;
    g_SystemCalls.Fstat = CountedFstat;
    FileIdentity identity;
    const bool known = ReadOpenFileIdentity(*file, identity);
    ResetSystemCalls();
    ASSERT_TRUE(known);
    EXPECT_EQ(g_FstatCalls, 0);
    EXPECT_EQ(identity.Device, static_cast<unsigned long long>(want.st_dev));
    EXPECT_EQ(identity.Inode, static_cast<unsigned long long>(want.st_ino));
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_FALSE(ReadOpenFileIdentity(*file, identity));
}

std::string g_ErrorText;
int StandardInputClosed(int fd, int command, int argument) {
    if (fd == STDIN_FILENO && command == F_GETFD) {
        errno = EBADF;
        return -1;
    }
    return kHostSystemCalls.Fcntl(fd, command, argument);
}
int DevNullRefused(const char*, int, mode_t) {
    errno = EACCES;
    return -1;
}
ssize_t ErrorCaptured(int fd, const void* bytes, std::size_t length) {
    if (fd != STDERR_FILENO) return kHostSystemCalls.Write(fd, bytes, length);
    g_ErrorText.append(static_cast<const char*>(bytes), length);
    return static_cast<ssize_t>(length);
}

// A closed standard descriptor that /dev/null cannot stand in for ends the
// program, with a line that names it.
TEST(StandardDescriptors, NoDevNullForAClosedOneIsSaidInTheProgramsName) {
    g_ErrorText.clear();
    g_SystemCalls.Fcntl = StandardInputClosed;
    g_SystemCalls.Open = DevNullRefused;
    g_SystemCalls.Write = ErrorCaptured;
    const bool opened = OpenStandardDescriptors("veldconf");
    ResetSystemCalls();
    EXPECT_FALSE(opened);
    EXPECT_EQ(g_ErrorText, "veldconf: /dev/null cannot be opened for a closed standard input, output or error\n");
}

TEST(DosFileReads, TextLinesEndAtCrCrLfAndLfAndStopAtCtrlZ) {
    TempDir dir;
    WriteWholeFile(dir / "banner.txt", "one\r\ntwo\rthree\nfour\r\n\r\n" + std::string(100, 'x') + "\r\nlast\x1Ahidden\r\n");
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(OpenRegularFile(*file, Host(dir / "banner.txt")), kDosOk);
    const std::string kWant[] = {"one", "two", "three", "four", "", std::string(90, 'x'), "last"};
    for (const auto& want : kWant) {
        ASSERT_FALSE(AtEndOfText(*file));
        Text<90> line;
        ASSERT_EQ(ReadTextLine(*file, line), kDosOk);
        EXPECT_EQ(line.View(), want);
    }
    EXPECT_TRUE(AtEndOfText(*file));
}

TEST(DosFileReads, EmptyTextFileIsAtItsEnd) {
    TempDir dir;
    WriteWholeFile(dir / "empty.txt", "");
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(OpenRegularFile(*file, Host(dir / "empty.txt")), kDosOk);
    EXPECT_TRUE(AtEndOfText(*file));
    Text<90> line;
    EXPECT_EQ(ReadTextLine(*file, line), kDosOk);
    EXPECT_TRUE(line.Empty());
}

TEST(DosFileWrites, LinesEndInCrLfAndReplaceTheOldFile) {
    TempDir dir;
    WriteWholeFile(dir / "out.lst", "old content that is longer");
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "out.lst")), kDosOk);
    ASSERT_EQ(WriteTextLine(*file, "first"), kDosOk);
    ASSERT_EQ(WriteTextLine(*file, ""), kDosOk);
    ASSERT_EQ(WriteBytes(*file, "\xB3"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(ReadWholeFile(dir / "out.lst"), "first\r\n\r\n\xB3");
}

TEST(DosFileWrites, FullDiskIsAnError) {
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host("/dev/full")), kDosOk);
    ASSERT_EQ(WriteTextLine(*file, "line"), kDosOk);  // buffered so far
    EXPECT_EQ(CloseFile(*file), kDiskWriteFailure);
    EXPECT_STREQ(FailureReason(*file), "No space left on device");
}

TEST(DosFileWrites, InjectedShortWriteFailsAndLeavesNoFile) {
    TempDir dir;
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "short.lst")), kDosOk);
    SetWriteFaultAfter(10);
    ASSERT_EQ(WriteBytes(*file, std::string(100, 'z')), kDosOk);
    const int error = CloseFile(*file);
    SetWriteFaultAfter(-1);
    EXPECT_EQ(error, kDiskWriteFailure);
    // The injected fault is the full disk it stands for.
    EXPECT_STREQ(FailureReason(*file), "No space left on device");
    EXPECT_TRUE(ListDirectory(dir.Path()).empty());
}

TEST(DosFileWrites, LargeWritesGoOutWholeThroughTheBuffer) {
    TempDir dir;
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "big.lst")), kDosOk);
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 70), '-');
        ASSERT_EQ(WriteTextLine(*file, line), kDosOk);
        expected += line + "\r\n";
    }
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(ReadWholeFile(dir / "big.lst"), expected);
}

TEST(DosFileWrites, LinesWrittenWholeOrInPiecesGoOutInOrder) {
    TempDir dir;
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "big.lst")), kDosOk);
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 80), '-');
        if (i % 3 == 0) {
            ASSERT_EQ(WriteTextLine(*file, line), kDosOk);
        } else {
            // In pieces, which meet the buffer's end in every place.
            ASSERT_EQ(WriteBytes(*file, line), kDosOk);
            ASSERT_EQ(WriteBytes(*file, "\r\n"), kDosOk);
        }
        expected += line + "\r\n";
    }
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(ReadWholeFile(dir / "big.lst"), expected);
}

TEST(DosFileWrites, ALineThatCannotBeWrittenIsAnError) {
    TempDir dir;
    auto file = std::make_unique<DosFile>();
    const std::string line(90, 'y');
    EXPECT_EQ(WriteTextLine(*file, line), kFileNotOpen);
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "full.lst")), kDosOk);
    // The buffer full up to less than the line: writing the buffer fails.
    ASSERT_EQ(WriteBytes(*file, std::string(kFileBufferSize - 50, 'z')), kDosOk);
    SetWriteFaultAfter(0);
    const int error = WriteTextLine(*file, line);
    SetWriteFaultAfter(-1);
    EXPECT_EQ(error, kDiskWriteFailure);
    AbandonFile(*file);
    EXPECT_TRUE(ListDirectory(dir.Path()).empty());
}

TEST(DosFileReplacements, CompleteReplacementTakesThePlaceOfTheOriginal) {
    TempDir dir;
    MakeDirectories(dir / "real");
    WriteWholeFile(dir / "real/conf", "old bytes, longer than the new ones");
    chmod((dir / "real/conf").c_str(), 0640);
    ASSERT_EQ(symlink((dir / "real/conf").c_str(), (dir / "link").c_str()), 0);
    auto file = std::make_unique<DosFile>();
    struct Case { std::string name; std::string target; };
    const Case kCases[] = {
        {dir / "new", dir / "new"},             // not there yet
        {dir / "real/conf", dir / "real/conf"},  // a regular file
        {dir / "link", dir / "real/conf"},       // through a link, its target is replaced
    };
    for (const auto& c : kCases) {
        ASSERT_EQ(CreateReplacement(*file, Host(c.name)), kDosOk) << c.name;
        ASSERT_EQ(WriteBytes(*file, "new " + c.name), kDosOk);
        ASSERT_EQ(FlushFile(*file), kDosOk);
        ASSERT_EQ(CloseFile(*file), kDosOk);
        EXPECT_EQ(ReadWholeFile(c.target), "new " + c.name);
    }
    struct stat info;
    ASSERT_EQ(lstat((dir / "link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat((dir / "real/conf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // No temporary file is left anywhere.
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"link", "new", "real"}));
    EXPECT_EQ(ListDirectory(dir / "real"), (std::vector<std::string>{"conf"}));
}

int g_UserAsks = 0, g_GroupAsks = 0;
uid_t CountedGeteuid() { ++g_UserAsks; return kHostSystemCalls.Geteuid(); }
gid_t CountedGetegid() { ++g_GroupAsks; return kHostSystemCalls.Getegid(); }
uid_t AnotherUser() { return 4242; }

// The run's user and group are asked once, however many files replace
// others; a table entry put in their place is asked in turn.
TEST(DosFileReplacements, TheUserIsAskedOnce) {
    TempDir dir;
    g_UserAsks = g_GroupAsks = 0;
    g_SystemCalls.Geteuid = CountedGeteuid;
    g_SystemCalls.Getegid = CountedGetegid;
    auto file = std::make_unique<DosFile>();
    for (const char* name : {"one", "two", "three"}) {
        WriteWholeFile(dir / name, "old");
        ASSERT_EQ(CreateReplacement(*file, Host(dir / name)), kDosOk) << name;
        ASSERT_EQ(WriteBytes(*file, "new"), kDosOk);
        ASSERT_EQ(CloseFile(*file), kDosOk);
        EXPECT_EQ(ReadWholeFile(dir / name), "new") << name;
    }
    EXPECT_EQ(g_UserAsks, 1);
    EXPECT_EQ(g_GroupAsks, 1);
    g_SystemCalls.Geteuid = AnotherUser;
    EXPECT_EQ(RunUserId(), 4242u);
    ResetSystemCalls();
    EXPECT_EQ(RunUserId(), static_cast<unsigned>(geteuid()));
}

TEST(DosFileReplacements, FailuresLeaveTheOriginalAsItWas) {
    TempDir dir;
    const std::string kOriginal(269, 'o');
    WriteWholeFile(dir / "conf", kOriginal);
    MakeDirectories(dir / "sub");
    auto file = std::make_unique<DosFile>();

    // A short write shows at the flush; closing after it still fails and renames nothing.
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "conf")), kDosOk);
    SetWriteFaultAfter(100);
    ASSERT_EQ(WriteBytes(*file, std::string(269, 'n')), kDosOk);
    const int flushError = FlushFile(*file);
    SetWriteFaultAfter(-1);
    EXPECT_EQ(flushError, kDiskWriteFailure);
    AbandonFile(*file);
    EXPECT_EQ(ReadWholeFile(dir / "conf"), kOriginal);

    // The same fault found only when closing.
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "conf")), kDosOk);
    ASSERT_EQ(WriteBytes(*file, std::string(269, 'n')), kDosOk);
    SetWriteFaultAfter(268);
    const int closeError = CloseFile(*file);
    SetWriteFaultAfter(-1);
    EXPECT_EQ(closeError, kDiskWriteFailure);
    EXPECT_EQ(ReadWholeFile(dir / "conf"), kOriginal);

    // A replacement still open when its file object is created anew is dropped, not published.
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "conf")), kDosOk);
    ASSERT_EQ(WriteBytes(*file, "unfinished"), kDosOk);
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "other")), kDosOk);
    AbandonFile(*file);
    EXPECT_EQ(ReadWholeFile(dir / "conf"), kOriginal);

    // A replacement dropped unfinished (the run ended) is removed with its file object.
    {
        auto dropped = std::make_unique<DosFile>();
        ASSERT_EQ(CreateReplacement(*dropped, Host(dir / "conf")), kDosOk);
        ASSERT_EQ(WriteBytes(*dropped, "partial"), kDosOk);
    }
    EXPECT_EQ(ReadWholeFile(dir / "conf"), kOriginal);

    EXPECT_EQ(CreateReplacement(*file, Host(dir / "missing/conf")), kPathNotFound);
    EXPECT_EQ(CreateReplacement(*file, Host(dir / "sub")), kAccessDenied);
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"conf", "sub"}));
}

TEST(DosFileReplacements, ReadOnlyFilesAndDirectoriesRefuseIt) {
    UnprivilegedDir work;
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    const TempDir& dir = work.Dir();
    MakeDirectories(dir / "open");
    MakeDirectories(dir / "locked");
    WriteWholeFile(dir / "open/conf", "kept");
    work.GiveToUser();
    chmod((dir / "open/conf").c_str(), 0444);
    chmod((dir / "locked").c_str(), 0555);
    const std::string base = dir.Path();
    const int result = work.Run(base, [&] {
        auto file = std::make_unique<DosFile>();
        // The directory would allow a rename, but the file itself may not be written.
        const int readOnlyFile = CreateReplacement(*file, Host(base + "/open/conf"));
        const int readOnlyDirectory = CreateReplacement(*file, Host(base + "/locked/conf"));
        return readOnlyFile * 10 + readOnlyDirectory;
    });
    EXPECT_EQ(result, kAccessDenied * 10 + kAccessDenied);
    EXPECT_EQ(ReadWholeFile(dir / "open/conf"), "kept");
    EXPECT_EQ(ListDirectory(dir / "open"), (std::vector<std::string>{"conf"}));
    EXPECT_EQ(ListDirectory(dir / "locked"), (std::vector<std::string>{}));
}

// A user may give its file any group it is in, however many groups that
// is: the replacement then takes the old file's place by rename, with the
// old file's group. Where the user is not in it, the new contents are
// copied into the old file. The table answers as the system does: the count
// for no room, EINVAL for too little.
std::vector<gid_t> g_Groups;
gid_t g_Egid = 0;
int ListGroups(int capacity, gid_t* groups) {
    const int count = static_cast<int>(g_Groups.size());
    if (capacity == 0) return count;
    if (capacity < count) {
        errno = EINVAL;
        return -1;
    }
    std::copy(g_Groups.begin(), g_Groups.end(), groups);
    return count;
}
gid_t ListedEgid() { return g_Egid; }

TEST(DosFileReplacements, AnyOfManyGroupsIsKeptByRename) {
    UnprivilegedDir work;
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    struct Case {
        const char* what;
        int groups;  // supplementary groups besides the file's
        bool member;
        bool renamed;
    };
    const Case kCases[] = {
        {"the file's group among three", 2, true, true},
        {"the file's group the 300th", 299, true, true},
        {"not among 300 groups", 300, false, false},
    };
    const TempDir& dir = work.Dir();
    for (const auto& c : kCases) {
        WriteWholeFile(dir / "ALLFILES.LST", "old");
        work.GiveToUser();
        struct stat old;
        ASSERT_EQ(stat((dir / "ALLFILES.LST").c_str(), &old), 0);
        g_Groups.clear();
        // Groups that are neither the file's nor the one the table gives as the run's own.
        for (int i = 0; i < c.groups; ++i) g_Groups.push_back(old.st_gid + 100 + static_cast<gid_t>(i));
        if (c.member) g_Groups.push_back(old.st_gid);
        g_Egid = old.st_gid + 1;
        const int result = work.Run(dir.Path(), [&] {
            g_SystemCalls.Getgroups = ListGroups;
            g_SystemCalls.Getegid = ListedEgid;
            auto file = std::make_unique<DosFile>();
            if (CreateReplacement(*file, Host(dir / "ALLFILES.LST")) != kDosOk || WriteBytes(*file, "new") != kDosOk ||
                CloseFile(*file) != kDosOk)
                return 2;
            return 0;
        });
        EXPECT_EQ(result, 0) << c.what;
        struct stat now;
        ASSERT_EQ(stat((dir / "ALLFILES.LST").c_str(), &now), 0);
        EXPECT_EQ(ReadWholeFile(dir / "ALLFILES.LST"), "new") << c.what;
        EXPECT_EQ(now.st_ino != old.st_ino, c.renamed) << c.what;
        EXPECT_EQ(now.st_uid, old.st_uid) << c.what;
        EXPECT_EQ(now.st_gid, old.st_gid) << c.what;
    }
}

TEST(DosFileReplacements, DevicesAreWrittenInPlace) {
    TempDir dir;
    ASSERT_EQ(symlink("/dev/null", (dir / "conf").c_str()), 0);
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "conf")), kDosOk);
    ASSERT_EQ(WriteBytes(*file, std::string(269, 'n')), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    struct stat info;
    ASSERT_EQ(lstat((dir / "conf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"conf"}));
}

TEST(DosFileReplacements, PipesSocketsAndBlockDevices) {
    TempDir dir;
    auto file = std::make_unique<DosFile>();
    // A pipe without a reader would block the run for good: refused instead.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(CreateReplacement(*file, Host(dir / "pipe")), kAccessDenied);
    // With a reader it is written in place.
    const int reader = open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "pipe")), kDosOk);
    ASSERT_EQ(WriteTextLine(*file, "through the pipe"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    char got[64] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 18);
    EXPECT_STREQ(got, "through the pipe\r\n");
    close(reader);

    const std::string socketPath = dir / "socket";
    const int listening = BindSocket(socketPath);
    ASSERT_GE(listening, 0);
    EXPECT_EQ(CreateReplacement(*file, Host(socketPath)), kAccessDenied);
    close(listening);

    // Only root may make a device node, and not in every container.
    if (mknod((dir / "disk").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0) {
        EXPECT_EQ(CreateReplacement(*file, Host(dir / "disk")), kAccessDenied);
    }
    std::vector<std::string> expected = {"pipe", "socket"};
    if (FileExists(dir / "disk")) expected.insert(expected.begin(), "disk");
    EXPECT_EQ(ListDirectory(dir.Path()), expected);
}

TEST(DosFileReplacements, LinksByTheRuleOfTheOutput) {
    struct Case {
        const char* what;
        LinkRule rule;
        bool symbolic;        // the name is a symbolic link to "target", else a hard link
        bool targetUpdated;   // "target" shows the new contents
        bool nameIsNewFile;   // the name is a regular file of its own afterwards
    };
    const Case kCases[] = {
        {"a list's symbolic link is followed", LinkRule::Follow, true, true, false},
        {"a header's symbolic link is replaced", LinkRule::Replace, true, false, true},
        {"a list's other hard link shows the new list", LinkRule::Follow, false, true, false},
        {"a header's hard link is cut: nothing is written into the other name", LinkRule::Replace, false, false, true},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        WriteWholeFile(dir / "target", "old");
        if (c.symbolic) {
            ASSERT_EQ(symlink("target", (dir / "name").c_str()), 0);
        } else {
            ASSERT_EQ(link((dir / "target").c_str(), (dir / "name").c_str()), 0);
        }
        auto file = std::make_unique<DosFile>();
        ASSERT_EQ(CreateReplacement(*file, Host(dir / "name"), c.rule), kDosOk) << c.what;
        ASSERT_EQ(WriteBytes(*file, "new"), kDosOk);
        ASSERT_EQ(CloseFile(*file), kDosOk) << c.what;
        EXPECT_EQ(ReadWholeFile(dir / "target"), c.targetUpdated ? "new" : "old") << c.what;
        EXPECT_EQ(ReadWholeFile(dir / "name"), "new") << c.what;
        struct stat name, target;
        ASSERT_EQ(lstat((dir / "name").c_str(), &name), 0);
        ASSERT_EQ(stat((dir / "target").c_str(), &target), 0);
        EXPECT_EQ(S_ISREG(name.st_mode) && name.st_ino != target.st_ino, c.nameIsNewFile) << c.what;
        EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"name", "target"})) << c.what;
    }
}

TEST(DosFileReplacements, ALinkToNothingMakesItsTarget) {
    TempDir dir;
    MakeDirectories(dir / "lists");
    ASSERT_EQ(symlink("lists/second", (dir / "first").c_str()), 0);
    ASSERT_EQ(symlink((dir / "lists/final").c_str(), (dir / "lists/second").c_str()), 0);
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "first")), kDosOk);
    ASSERT_EQ(WriteBytes(*file, "new"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(ReadWholeFile(dir / "lists/final"), "new");
    EXPECT_EQ(ListDirectory(dir / "lists"), (std::vector<std::string>{"final", "second"}));
    // A header does not go where such a link points.
    ASSERT_EQ(symlink("nowhere", (dir / "header").c_str()), 0);
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "header"), LinkRule::Replace), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_FALSE(FileExists(dir / "nowhere"));
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"first", "header", "lists"}));
}

// The temporary file is hidden and carries the target's name and the process
// id; one of a killed run that happens to have had the same id is left alone.
// A temporary file of a killed run (its lock gone, or there and free) is
// removed before the output of its name is replaced; one of a live run (its
// lock held), names of another pattern and another user's files stay. The
// name of the run's own carries its id and a random part, so squatting the
// names an older pattern would have used for this process changes nothing.
TEST(DosFileReplacements, TemporaryFilesAreThisRunsOwn) {
    // A run of its own, whatever the tests before it in this process took.
    ReleaseRunLock();
    TempDir dir, temporary;
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("TMPDIR", temporary.Path().c_str(), 1);
    const std::string random(16, '0');
    const std::string gone = ".ALLFILES.LST." + std::string(16, 'a') + "-" + random + ".tmp";
    const std::string freed = ".ALLFILES.LST." + std::string(16, 'b') + "-" + random + ".tmp";
    const std::string live = ".ALLFILES.LST." + std::string(16, 'c') + "-" + random + ".tmp";
    for (const std::string& name : {gone, freed, live}) WriteWholeFile(dir / name, "a run's");
    WriteWholeFile(temporary / ("veldorin-" + std::string(16, 'b') + ".lock"), "");
    WriteWholeFile(temporary / ("veldorin-" + std::string(16, 'c') + ".lock"), "");
    const int held = open((temporary / ("veldorin-" + std::string(16, 'c') + ".lock")).c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::vector<std::string> kept = {live};
    const std::string pid = std::to_string(getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        kept.push_back(".ALLFILES.LST." + pid + "-" + std::to_string(attempt) + ".tmp");
        WriteWholeFile(dir / kept.back(), "squatted");
    }
    std::sort(kept.begin(), kept.end());

    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "ALLFILES.LST")), kDosOk);
    const std::string own = std::string(file->TempName).substr(dir.Path().size() + 1);
    std::string_view id;
    EXPECT_TRUE(IsTemporaryFileName(own, id)) << own;
    EXPECT_EQ(id, RunId());
    EXPECT_TRUE(own.starts_with(".ALLFILES.LST.")) << own;
    std::vector<std::string> during = kept;
    during.push_back(own);
    std::sort(during.begin(), during.end());
    EXPECT_EQ(ListDirectory(dir.Path()), during);
    ASSERT_EQ(WriteBytes(*file, "new"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    kept.push_back("ALLFILES.LST");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(ListDirectory(dir.Path()), kept);
    // The freed run's lock went with its file; the live one's and this run's stay until they end.
    std::vector<std::string> locks = {"veldorin-" + std::string(16, 'c') + ".lock",
                                      "veldorin-" + std::string(RunId()) + ".lock"};
    std::sort(locks.begin(), locks.end());
    EXPECT_EQ(ListDirectory(temporary.Path()), locks);
    ReleaseRunLock();
    EXPECT_EQ(ListDirectory(temporary.Path()),
              (std::vector<std::string>{"veldorin-" + std::string(16, 'c') + ".lock"}));
    close(held);
    if (saved != nullptr) {
        setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

// A sweep looks at each run's lock once, however many of its files lie
// there, and names a file it cannot look at (left for a later sweep) rather
// than passing over it in silence.
int g_LockOpens = 0;
int CountLockOpens(const char* path, int flags, mode_t mode) {
    if (std::string_view(path).ends_with(".lock")) ++g_LockOpens;
    return kHostSystemCalls.Open(path, flags, mode);
}
std::string g_UnseenFile;  // its lstat fails with EIO
int LstatMissingOne(const char* path, struct stat* info) {
    if (path == g_UnseenFile) {
        errno = EIO;
        return -1;
    }
    return kHostSystemCalls.Lstat(path, info);
}

TEST(DosFileReplacements, ASweepAsksEachRunOnceAndNamesAFileItCannotLookAt) {
    TempDir dir, temporary;
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("TMPDIR", temporary.Path().c_str(), 1);
    const std::string gone(16, 'a'), live(16, 'c'), random(16, '0');
    std::vector<std::string> kept;
    for (const char* base : {"ALLFILES.LST", "NEWFILES.LST", "TOPFILES.LST"}) {
        WriteWholeFile(dir / ("." + std::string(base) + "." + gone + "-" + random + ".tmp"), "a killed run's");
        kept.push_back("." + std::string(base) + "." + live + "-" + random + ".tmp");
        WriteWholeFile(dir / kept.back(), "a live run's");
    }
    kept.push_back(".ALLFILES.BAK." + gone + "-" + random + ".tmp");
    WriteWholeFile(dir / kept.back(), "a killed run's, not to be seen");
    g_UnseenFile = dir / kept.back();
    std::sort(kept.begin(), kept.end());
    WriteWholeFile(temporary / ("veldorin-" + live + ".lock"), "");
    const int held = open((temporary / ("veldorin-" + live + ".lock")).c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    std::string errors;
    g_LockOpens = 0;
    {
        const ScreenCapture capture(errors);
        g_SystemCalls.Open = CountLockOpens;
        g_SystemCalls.Lstat = LstatMissingOne;
        RemoveStaleTemporaryFiles(dir.Path() + "/");
        g_SystemCalls.Open = kHostSystemCalls.Open;
        g_SystemCalls.Lstat = kHostSystemCalls.Lstat;
    }
    ReleaseRunLock();
    close(held);
    EXPECT_EQ(ListDirectory(dir.Path()), kept);
    EXPECT_EQ(g_LockOpens, 2);
    EXPECT_EQ(errors, std::string(program_invocation_short_name) + ": cannot look at the temporary file " +
                          g_UnseenFile + ": Input/output error\n");
    if (saved != nullptr) {
        setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

// A new target whose name cannot be looked at when it is to take its place
// is not taken for a name no other spelling holds: the replacement fails,
// no file of the name is made and the temporary file goes.
TEST(DosFileReplacements, ANewTargetThatCannotBeLookedAtFailsItsReplacement) {
    TempDir dir;
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, Host(dir / "NEW.LST")), kDosOk);
    ASSERT_EQ(WriteBytes(*file, "new"), kDosOk);
    g_UnseenFile = dir / "NEW.LST";
    g_SystemCalls.Lstat = LstatMissingOne;
    const int error = CloseFile(*file);
    g_SystemCalls.Lstat = kHostSystemCalls.Lstat;
    ReleaseRunLock();
    EXPECT_NE(error, kDosOk);
    EXPECT_STREQ(FailureReason(*file), "Input/output error");
    EXPECT_TRUE(ListDirectory(dir.Path()).empty());
}

// A temporary directory that takes no lock file stops no output: the run
// goes on with a name of its own and says so once on standard error.
TEST(DosFileReplacements, ARunWithoutALockStillReplaces) {
    TempDir dir;
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("TMPDIR", (dir / "missing").c_str(), 1);
    std::string errors;
    {
        const ScreenCapture capture(errors);
        for (const char* name : {"ALLFILES.LST", "NEWFILES.LST"}) {
            auto file = std::make_unique<DosFile>();
            ASSERT_EQ(CreateReplacement(*file, Host(dir / name)), kDosOk) << name;
            ASSERT_EQ(WriteBytes(*file, "new"), kDosOk);
            ASSERT_EQ(CloseFile(*file), kDosOk);
        }
        ReleaseRunLock();
    }
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"ALLFILES.LST", "NEWFILES.LST"}));
    EXPECT_EQ(errors.find("cannot lock this run (" + dir / "missing/veldorin-"), errors.find("cannot lock"));
    EXPECT_NE(errors.find("No such file or directory); a run started meanwhile may take its temporary files for stale\n"),
              std::string::npos) << errors;
    EXPECT_EQ(errors.find("cannot lock", errors.find("cannot lock") + 1), std::string::npos) << errors;
    if (saved != nullptr) {
        setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

// Names that differ only in letter case are one file, even when neither is
// there yet: the one closed last wins.
TEST(DosFileReplacements, NamesInTwoLetterCasesAreOneTarget) {
    for (bool existing : {false, true}) {
        TempDir dir;
        if (existing) WriteWholeFile(dir / "All.Lst", "old");
        auto first = std::make_unique<DosFile>();
        auto second = std::make_unique<DosFile>();
        ASSERT_EQ(CreateReplacement(*first, Host(dir.Path() + "\\ALL.LST")), kDosOk);
        ASSERT_EQ(CreateReplacement(*second, Host(dir.Path() + "\\all.lst")), kDosOk);
        ASSERT_EQ(WriteBytes(*first, "first"), kDosOk);
        ASSERT_EQ(WriteBytes(*second, "second"), kDosOk);
        ASSERT_EQ(CloseFile(*first), kDosOk);
        ASSERT_EQ(CloseFile(*second), kDosOk);
        const std::vector<std::string> names = ListDirectory(dir.Path());
        ASSERT_EQ(names.size(), 1u) << existing;
        EXPECT_EQ(names[0], existing ? "All.Lst" : "ALL.LST");
        EXPECT_EQ(ReadWholeFile(dir / names[0]), "second") << existing;
    }
}

// A path looked up a while ago tells nothing of its file now (the setup
// editor saves through the path it found when it started): the replacement
// looks at the name again.
TEST(DosFileReplacements, APathLookedUpEarlierIsLookedAtAgain) {
    TempDir dir;
    const std::string name = dir / "VELDORIN.CFA";
    WriteWholeFile(name, "old");
    ASSERT_EQ(chmod(name.c_str(), 0600), 0);
    PathLook look;
    HostPath path;
    ResolveDosPath(name, path, &look);
    ASSERT_TRUE(look.Examined);
    auto file = std::make_unique<DosFile>();

    // Its mode changed meanwhile: the new file gets the mode it has now.
    ASSERT_EQ(chmod(name.c_str(), 0640), 0);
    ASSERT_EQ(CreateReplacement(*file, path), kDosOk);
    ASSERT_EQ(WriteBytes(*file, "new"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // Removed meanwhile: it is made anew.
    ASSERT_EQ(unlink(name.c_str()), 0);
    ASSERT_EQ(CreateReplacement(*file, path), kDosOk);
    ASSERT_EQ(WriteBytes(*file, "newer"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(ReadWholeFile(name), "newer");

    // A named pipe in its place since: refused, even when handed the lookup
    // that saw a regular file there, since what was opened is checked.
    ASSERT_EQ(unlink(name.c_str()), 0);
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    EXPECT_EQ(OpenRegularFile(*file, path, &look), kAccessDenied);
    EXPECT_EQ(file->Kind, FileKind::NamedPipe);
}

// An end signal that comes while the temporary-file table is being changed
// waits for the outermost hold's release, and then removes the run's
// temporary files and ends the process by that signal.
TEST(DosFileReplacements, AnEndSignalDuringAHoldWaitsForItsRelease) {
    TempDir dir;
    const std::string temporary = dir / ".ALLFILES.LST.held.tmp";
    WriteWholeFile(temporary, "unfinished");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        InstallSignalHandlers();
        if (RememberTemporaryFile(temporary.c_str()) < 0) _exit(2);
        EndSignalHold outer, inner;
        HoldEndSignals(outer);
        HoldEndSignals(inner);
        raise(SIGTERM);
        // Still here, and so is the file: the signal was only noted.
        if (access(temporary.c_str(), F_OK) == 0 && write(report[1], "held", 4) != 4) _exit(3);
        ReleaseEndSignals(inner);
        if (write(report[1], " inner", 6) != 6) _exit(3);
        ReleaseEndSignals(outer);
        _exit(4);  // the release of the outer hold should have ended the process
    }
    close(report[1]);
    char said[32] = {};
    std::size_t got = 0;
    for (ssize_t n; (n = read(report[0], said + got, sizeof said - 1 - got)) > 0;) got += static_cast<std::size_t>(n);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(std::string(said), "held inner");
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_FALSE(FileExists(temporary));
}

// A run's outputs all wait for its commit in the end signal's table: 400
// headers, the lists and the lock fit, entries freed are taken again by
// names of their length without the table growing, and a signal removes
// every file still named there.
TEST(DosFileReplacements, TheEndSignalsTableHoldsEveryPendingOutput) {
    TempDir dir;
    constexpr int kPending = 405;
    std::vector<std::string> names;
    for (int i = 0; i < kPending; ++i) {
        names.push_back(dir / (".File" + std::to_string(1000 + i) + ".ASC.pending.tmp"));
        WriteWholeFile(names.back(), "unfinished");
    }
    const std::string committed = dir / ".ALLFILES.LST.committed.tmp";
    WriteWholeFile(committed, "renamed meanwhile");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallSignalHandlers();
        // Taken and freed many times over, as each output of a run is.
        for (int round = 0; round < 4 * kTemporaryFileEntries; ++round) {
            const int entry = RememberTemporaryFile(committed.c_str());
            if (entry < 0) _exit(2);
            ForgetTemporaryFile(entry);
        }
        for (const std::string& name : names)
            if (RememberTemporaryFile(name.c_str()) < 0) _exit(3);
        raise(SIGTERM);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    for (const std::string& name : names) EXPECT_FALSE(FileExists(name)) << name;
    // A forgotten entry names no file any more.
    EXPECT_TRUE(FileExists(committed));
}
