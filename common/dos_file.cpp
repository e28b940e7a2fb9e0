// Buffered files on POSIX, with errno mapped to DOS error codes.
#include "dos_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console.h"

namespace {

constexpr std::uint8_t kCtrlZ = 0x1A;

long long g_WriteFaultAfter = -1;

void RememberName(DosFile& file, const HostPath& path) {
    std::size_t length = path.Length < sizeof file.Name - 1 ? path.Length : sizeof file.Name - 1;
    std::memcpy(file.Name, path.Chars, length);
    file.Name[length] = 0;
}

void ResetState(DosFile& file) {
    file.Writing = false;
    file.TextEnded = false;
    file.StandardOutput = nullptr;
    file.Start = file.End = 0;
    file.Replacing = false;
}

bool CopyName(char* to, const char* from) {
    const std::size_t length = std::strlen(from);
    if (length >= kHostPathCapacity) return false;
    std::memcpy(to, from, length + 1);
    return true;
}

// Creates the temporary file beside `target`: a hidden name made of the
// target's name and the process id, so that two editors never share one.
int CreateTemporaryBeside(DosFile& file, const char* target) {
    const char* slash = std::strrchr(target, '/');
    const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - target + 1);
    const char* base = target + directoryLength;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int length = std::snprintf(file.TempName, sizeof file.TempName, "%.*s.%s.%ld-%d.tmp", directoryLength,
                                         target, base, static_cast<long>(getpid()), attempt);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof file.TempName) return kPathNotFound;
        const int fd = open(file.TempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -DosErrorFromOpen(errno, file.TempName);
    }
    return -kAccessDenied;
}

int DosErrorFromRename(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return kDiskWriteFailure;
        case ENOENT:
        case ENOTDIR:
            return kPathNotFound;
        default:
            return kAccessDenied;
    }
}

// Opens with `flags`; a directory is refused as DOS refuses it.
int OpenWithFlags(DosFile& file, const HostPath& path, int flags) {
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    RememberName(file, path);
    if (!path.Valid) return kPathNotFound;
    const int fd = open(path.CStr(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return DosErrorFromOpen(errno, path.CStr());
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        return kAccessDenied;
    }
    file.Fd = fd;
    return kDosOk;
}

FileKind KindOfFile(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    if (S_ISFIFO(mode)) return FileKind::NamedPipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

// Refills the read buffer. Returns 0, or the error of the read.
int Refill(DosFile& file) {
    file.Start = file.End = 0;
    for (;;) {
        const ssize_t count = read(file.Fd, file.Buffer, sizeof file.Buffer);
        if (count >= 0) {
            file.End = static_cast<std::size_t>(count);
            return kDosOk;
        }
        if (errno == EINTR) continue;
        return errno == EISDIR ? kAccessDenied : kReadPastEnd;
    }
}

int FlushWrites(DosFile& file) {
    std::size_t done = 0;
    int error = kDosOk;
    while (done < file.End) {
        std::size_t length = file.End - done;
        if (g_WriteFaultAfter >= 0) {
            if (g_WriteFaultAfter == 0) {
                error = kDiskWriteFailure;
                break;
            }
            if (static_cast<long long>(length) > g_WriteFaultAfter) length = static_cast<std::size_t>(g_WriteFaultAfter);
        }
        const ssize_t written = write(file.Fd, file.Buffer + done, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = DosErrorFromWrite(errno);
            break;
        }
        if (written == 0) {
            error = kDiskWriteFailure;
            break;
        }
        if (g_WriteFaultAfter >= 0) g_WriteFaultAfter -= written;
        done += static_cast<std::size_t>(written);
    }
    file.End = 0;
    return error;
}

}  // namespace

DosFile::~DosFile() {
    if (Replacing) {
        AbandonFile(*this);
    } else if (IsOpen(*this)) {
        CloseFile(*this);
    }
}

bool IsOpen(const DosFile& file) { return file.Fd >= 0 || file.StandardOutput != nullptr; }

int DosErrorFromOpen(int error, const char* path) {
    switch (error) {
        case ENOENT: {
            // DOS tells a missing file from a missing directory on the way.
            const char* slash = std::strrchr(path, '/');
            if (slash == nullptr) return kFileNotFound;
            char directory[kHostPathCapacity];
            std::size_t length = static_cast<std::size_t>(slash - path);
            if (length == 0) length = 1;  // the root directory
            std::memcpy(directory, path, length);
            directory[length] = 0;
            struct stat info;
            return stat(directory, &info) == 0 && S_ISDIR(info.st_mode) ? kFileNotFound : kPathNotFound;
        }
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        default:
            // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, EBUSY and the rest: access denied.
            return kAccessDenied;
    }
}

int DosErrorFromWrite(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return kAccessDenied;
        case EBADF:
            return kFileNotOpen;
        default:
            // ENOSPC, EDQUOT, EFBIG, EIO, EPIPE: the disk write failed.
            return kDiskWriteFailure;
    }
}

void SetWriteFaultAfter(long long bytes) { g_WriteFaultAfter = bytes; }

int OpenRecordFile(DosFile& file, const HostPath& path) { return OpenWithFlags(file, path, O_RDWR); }

int OpenTextFile(DosFile& file, const HostPath& path) { return OpenWithFlags(file, path, O_RDONLY); }

int OpenRegularFile(DosFile& file, const HostPath& path, FileKind& kind) {
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    RememberName(file, path);
    kind = FileKind::Regular;
    if (!path.Valid) return kPathNotFound;
    // Told before opening, so that no device is opened and no pipe waited for.
    struct stat info;
    if (stat(path.CStr(), &info) == 0) kind = KindOfFile(info.st_mode);
    if (kind != FileKind::Regular) return kAccessDenied;
    // The name may have changed in between: the descriptor is checked again,
    // and a pipe put there meanwhile does not block the open.
    const int fd = open(path.CStr(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return DosErrorFromOpen(errno, path.CStr());
    if (fstat(fd, &info) != 0 || (kind = KindOfFile(info.st_mode)) != FileKind::Regular) {
        close(fd);
        return kAccessDenied;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.Fd = fd;
    return kDosOk;
}

int OpenStandardInput(DosFile& file) {
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    std::strcpy(file.Name, "standard input");
    // A descriptor of its own, so that closing the file leaves stdin open.
    file.Fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (file.Fd < 0) return errno == EMFILE ? kTooManyOpenFiles : kFileNotOpen;
    return kDosOk;
}

int CreateFile(DosFile& file, const HostPath& path) {
    const int error = OpenWithFlags(file, path, O_WRONLY | O_CREAT | O_TRUNC);
    file.Writing = error == kDosOk;
    return error;
}

int CreateReplacement(DosFile& file, const HostPath& path) {
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    RememberName(file, path);
    if (!path.Valid) return kPathNotFound;

    struct stat info;
    const bool exists = stat(path.CStr(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) return kAccessDenied;
        // A device or a pipe is written to, never replaced by a file.
        if (!S_ISREG(info.st_mode)) return CreateFile(file, path);
        // The original would have refused to be emptied; so does its replacement.
        const int probe = open(path.CStr(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0) return DosErrorFromOpen(errno, path.CStr());
        close(probe);
        // Through a symbolic link the file that is replaced is the link's target.
        if (realpath(path.CStr(), file.TargetName) == nullptr) return DosErrorFromOpen(errno, path.CStr());
    } else {
        if (errno != ENOENT) return DosErrorFromOpen(errno, path.CStr());
        struct stat link;
        // A link to nothing, or a name that ends in a separator, is left to the
        // plain create, which makes the link's target or fails as DOS would.
        if (lstat(path.CStr(), &link) == 0 || path.View().back() == '/') return CreateFile(file, path);
        if (!CopyName(file.TargetName, path.CStr())) return kPathNotFound;
    }

    const int fd = CreateTemporaryBeside(file, file.TargetName);
    if (fd < 0) return -fd;
    if (exists) {
        // The configuration keeps its owner and permissions; where that is not
        // allowed the new file simply belongs to the user who saved it.
        const int ignored = fchown(fd, info.st_uid, info.st_gid);
        (void)ignored;
        fchmod(fd, info.st_mode & 07777);
    }
    file.Fd = fd;
    file.Writing = true;
    file.Replacing = true;
    return kDosOk;
}

int AttachStandardOutput(DosFile& file, Console& console) {
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    std::strcpy(file.Name, "standard output");
    file.Writing = true;
    if (console.Mode == ConsoleMode::Terminal) {
        file.StandardOutput = &console;
        return kDosOk;
    }
    // A descriptor of its own, so that closing the list leaves stdout open.
    file.Fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (file.Fd < 0) {
        file.Writing = false;
        return errno == EMFILE ? kTooManyOpenFiles : kFileNotOpen;
    }
    return kDosOk;
}

int ReadRecord(DosFile& file, std::uint8_t* record, std::size_t size, std::size_t& got) {
    got = 0;
    if (file.Fd < 0 || file.Writing) return kFileNotOpen;
    while (got < size) {
        if (file.Start == file.End) {
            const int error = Refill(file);
            if (error != kDosOk) return error;
            if (file.End == 0) break;
        }
        std::size_t part = file.End - file.Start;
        if (part > size - got) part = size - got;
        std::memcpy(record + got, file.Buffer + file.Start, part);
        file.Start += part;
        got += part;
    }
    return kDosOk;
}

bool AtEndOfFile(DosFile& file) {
    if (file.Fd < 0 || file.Writing) return true;
    if (file.Start < file.End) return false;
    return Refill(file) != kDosOk || file.End == 0;
}

int ReadTextLine(DosFile& file, char* line, std::size_t capacity, std::size_t& length) {
    length = 0;
    if (file.Fd < 0 || file.Writing) return kFileNotOpen;
    for (;;) {
        if (file.TextEnded) return kDosOk;
        if (file.Start == file.End) {
            const int error = Refill(file);
            if (error != kDosOk) return error;
            if (file.End == 0) return kDosOk;
        }
        const std::uint8_t c = file.Buffer[file.Start];
        if (c == kCtrlZ) {
            file.TextEnded = true;
            return kDosOk;
        }
        ++file.Start;
        if (c == '\n') return kDosOk;
        if (c == '\r') {
            // CR LF is one line end.
            if (file.Start == file.End) {
                const int error = Refill(file);
                if (error != kDosOk) return error;
            }
            if (file.Start < file.End && file.Buffer[file.Start] == '\n') ++file.Start;
            return kDosOk;
        }
        if (length < capacity) line[length++] = static_cast<char>(c);
    }
}

bool AtEndOfText(DosFile& file) {
    if (file.TextEnded) return true;
    if (AtEndOfFile(file)) return true;
    return file.Buffer[file.Start] == kCtrlZ;
}

int WriteBytes(DosFile& file, std::string_view bytes) {
    if (!file.Writing) return kFileNotOpen;
    if (file.StandardOutput != nullptr) {
        WriteStandardOutput(*file.StandardOutput, bytes);
        return file.StandardOutput->OutputFailed ? kDiskWriteFailure : kDosOk;
    }
    while (!bytes.empty()) {
        if (file.End == sizeof file.Buffer) {
            const int error = FlushWrites(file);
            if (error != kDosOk) return error;
        }
        std::size_t part = sizeof file.Buffer - file.End;
        if (part > bytes.size()) part = bytes.size();
        std::memcpy(file.Buffer + file.End, bytes.data(), part);
        file.End += part;
        bytes.remove_prefix(part);
    }
    return kDosOk;
}

int WriteTextLine(DosFile& file, std::string_view line) {
    // Most lines fit the room left in the buffer: one copy, no flush.
    if (file.Writing && file.StandardOutput == nullptr && line.size() + 2 <= sizeof file.Buffer - file.End) {
        if (!line.empty()) std::memcpy(file.Buffer + file.End, line.data(), line.size());
        file.End += line.size();
        file.Buffer[file.End++] = '\r';
        file.Buffer[file.End++] = '\n';
        return kDosOk;
    }
    const int error = WriteBytes(file, line);
    return error != kDosOk ? error : WriteBytes(file, "\r\n");
}

int FlushFile(DosFile& file) {
    if (!file.Writing) return kFileNotOpen;
    if (file.StandardOutput != nullptr) return FlushConsole(*file.StandardOutput) ? kDosOk : kDiskWriteFailure;
    return FlushWrites(file);
}

int CloseFile(DosFile& file) {
    int error = kDosOk;
    if (file.Replacing) {
        error = FlushWrites(file);
        // The data must be on the disk before the name points at it.
        if (error == kDosOk && fsync(file.Fd) != 0) error = DosErrorFromWrite(errno);
        if (close(file.Fd) != 0 && error == kDosOk) error = DosErrorFromWrite(errno);
        file.Fd = -1;
        if (error == kDosOk && rename(file.TempName, file.TargetName) != 0) error = DosErrorFromRename(errno);
        if (error != kDosOk) unlink(file.TempName);
        ResetState(file);
        return error;
    }
    if (file.StandardOutput != nullptr) {
        if (!FlushConsole(*file.StandardOutput)) error = kDiskWriteFailure;
        ResetState(file);
        return error;
    }
    if (file.Fd < 0) return kFileNotOpen;
    if (file.Writing) error = FlushWrites(file);
    if (close(file.Fd) != 0 && error == kDosOk) error = file.Writing ? DosErrorFromWrite(errno) : kDosOk;
    file.Fd = -1;
    ResetState(file);
    return error;
}

void AbandonFile(DosFile& file) {
    if (file.Fd >= 0) close(file.Fd);
    file.Fd = -1;
    if (file.Replacing) unlink(file.TempName);
    ResetState(file);
}
