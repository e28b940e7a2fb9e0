// Buffered files on POSIX, with errno mapped to DOS error codes: inputs,
// replacements and standard output.
#include "dos_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "console.h"
#include "system.h"
#include "system_calls.h"
#include "temporary_files.h"

namespace {

constexpr std::uint8_t kCtrlZ = 0x1A;

void RememberName(DosFile& file, const HostPath& path) {
    std::size_t length = path.Length < sizeof file.Name - 1 ? path.Length : sizeof file.Name - 1;
    std::memcpy(file.Name, path.Chars, length);
    file.Name[length] = 0;
}

// Records the system's reason beside the DOS code it became.
int Failed(DosFile& file, int dosError, int systemError) {
    file.SystemError = systemError;
    return dosError;
}

int FailedOpen(DosFile& file, int systemError, const char* path) {
    return Failed(file, DosErrorFromOpen(systemError, path), systemError);
}

int FailedWrite(DosFile& file, int systemError) { return Failed(file, DosErrorFromWrite(systemError), systemError); }

// A name refused because it is not a regular file.
int RefusedKind(DosFile& file, FileKind kind) {
    file.Kind = kind;
    return Failed(file, kAccessDenied, kind == FileKind::Directory ? EISDIR : 0);
}

// Every open starts without the reason of an earlier failure.
void ForgetFailure(DosFile& file) {
    file.SystemError = 0;
    file.Kind = FileKind::Regular;
    file.Holder = NameHolder::None;
    file.Reason[0] = 0;
}

// A path that names no file: one too long for the system, or one on a drive
// without a directory, whose variable the reason names.
int FailedInvalidPath(DosFile& file, const HostPath& path) {
    if (path.UnmappedDrive == 0) return Failed(file, kPathNotFound, ENAMETOOLONG);
    std::snprintf(file.Reason, sizeof file.Reason, "no directory for drive %c: (%s is not set)", path.UnmappedDrive,
                  DriveVariableOf(path.UnmappedDrive).Name);
    return Failed(file, kPathNotFound, 0);
}

// A file opened for writing to its descriptor, through the buffer.
void BeginWriting(DosFile& file) {
    file.Writing = true;
    file.BufferedEnd = kFileBufferSize;
}

void ResetState(DosFile& file) {
    file.Writing = false;
    file.TextEnded = false;
    file.StandardOutput = nullptr;
    file.Start = file.End = 0;
    file.BufferedEnd = 0;
    file.PendingError = kDosOk;
    file.SizeKnown = false;
    file.UnreadOfKnownSize = 0;
    file.IdentityKnown = false;
    file.OpenedIdentity = {};
    file.Replacement = Commit::None;
    file.TargetIsNew = false;
    file.GiveOwner = false;
    file.NoFollow = false;
    file.TemporaryEntry = -1;
    file.CopyTarget = {};
}

bool CopyName(char* to, std::string_view from) {
    if (from.size() >= kHostPathCapacity) return false;
    if (!from.empty()) std::memcpy(to, from.data(), from.size());
    to[from.size()] = 0;
    return true;
}

// The directory part of `path`, with its separator: "" for a bare name.
std::string_view DirectoryOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return std::string_view(path, slash == nullptr ? 0 : static_cast<std::size_t>(slash - path + 1));
}

// Creates the temporary file in `directory` (with its separator, or empty
// for the current one): a hidden name of the target's name, the run's id and a random part, created
// exclusively, so that a file of another run is never taken or touched.
// Returns the descriptor, or -errno.
int CreateTemporaryIn(DosFile& file, std::string_view directory, const char* target) {
    const std::string_view base = std::string_view(target).substr(DirectoryOf(target).size());
    return CreateTemporaryFile(directory, base, file.TempName, sizeof file.TempName);
}

// The permissions a file created with 0666 gets under the process's umask.
mode_t NewFileMode() {
    const mode_t mask = g_SystemCalls.Umask(022);
    g_SystemCalls.Umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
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

// A link is followed only when it belongs to this user or to root: one of
// another account may have been put into a directory that both may write,
// to have a file of this user's read out or written over.
bool IsTrustedLink(const struct stat& link) { return link.st_uid == RunUserId() || link.st_uid == 0; }

// What ResolveLinks returns for a link of another account as the last part.
constexpr int kUntrustedLink = -1;

// The name of the file `name` leads to, every symbolic link on the way
// followed, in `out` (relative where `name` is): what realpath gives, made
// of the calls of the system-call table. Returns 0 or the errno value, or
// kUntrustedLink where the last part turns out to be a link of another
// account (one put there since the name was looked at).
int ResolveLinks(const char* name, char* out) {
    std::string pending = name;
    std::string resolved = pending.starts_with('/') ? "/" : "";
    int hops = 0;
    std::size_t at = 0;
    while (at < pending.size()) {
        while (at < pending.size() && pending[at] == '/') ++at;
        std::size_t end = pending.find('/', at);
        if (end == std::string::npos) end = pending.size();
        if (end == at) break;
        const std::string component = pending.substr(at, end - at);
        at = end;
        if (component == ".") continue;
        if (component == "..") {
            // The components so far are directories, never links: ".." is the one above.
            const std::size_t slash = resolved.rfind('/');
            const std::string_view last =
                std::string_view(resolved).substr(slash == std::string::npos ? 0 : slash + 1);
            if (resolved.empty() || last == "..") {
                resolved += resolved.empty() ? ".." : "/..";
            } else if (resolved != "/") {
                resolved.erase(slash == std::string::npos ? 0 : (slash == 0 ? 1 : slash));
            }
            continue;
        }
        const std::size_t before = resolved.size();
        if (!resolved.empty() && resolved.back() != '/') resolved += '/';
        resolved += component;
        if (resolved.size() >= kHostPathCapacity) return ENAMETOOLONG;
        struct stat info;
        if (Retried(g_SystemCalls.Lstat)(resolved.c_str(), &info) != 0) return errno;
        if (!S_ISLNK(info.st_mode)) continue;
        if (pending.find_first_not_of('/', at) == std::string::npos && !IsTrustedLink(info)) return kUntrustedLink;
        if (++hops > 40) return ELOOP;
        char link[kHostPathCapacity];
        const ssize_t length = Retried(g_SystemCalls.Readlink)(resolved.c_str(), link, sizeof link - 1);
        if (length < 0) return errno;
        if (length == 0) return ENOENT;
        link[length] = 0;
        // The link's text takes its place; a relative one is read from the link's directory.
        pending = std::string(link) + "/" + pending.substr(at);
        at = 0;
        if (link[0] == '/') {
            resolved = "/";
        } else {
            resolved.erase(before);
        }
    }
    if (resolved.empty()) resolved = ".";
    if (resolved.size() >= kHostPathCapacity) return ENAMETOOLONG;
    std::memcpy(out, resolved.c_str(), resolved.size() + 1);
    return 0;
}

// How a chain of symbolic links at the last part of a name ends.
enum class LinkChain {
    Ends,       // at a name that is no link (or at nothing)
    Untrusted,  // at a link of another account, which is not followed
    Endless,    // in a loop, or a name too long
};

// Follows the symbolic links that `name` is, one after the other, to the
// name they lead to, in `out` (`name` itself when it is no link), and gives
// that name's lstat in `info`: `found` false when nothing is there (a link
// to nothing leads to the name a new file gets). Links of the directories
// on the way are the system's to follow.
LinkChain FollowLastLinks(const char* name, char* out, struct stat& info, bool& found) {
    found = false;
    if (!CopyName(out, name)) return LinkChain::Endless;
    for (int hops = 0; hops <= 40; ++hops) {
        if (Retried(g_SystemCalls.Lstat)(out, &info) != 0) return LinkChain::Ends;
        if (!S_ISLNK(info.st_mode)) {
            found = true;
            return LinkChain::Ends;
        }
        if (!IsTrustedLink(info)) return LinkChain::Untrusted;
        char link[kHostPathCapacity];
        const ssize_t length = Retried(g_SystemCalls.Readlink)(out, link, sizeof link - 1);
        if (length <= 0) return LinkChain::Endless;
        link[length] = 0;
        if (link[0] == '/') {
            if (!CopyName(out, link)) return LinkChain::Endless;
            continue;
        }
        // A relative link is read from the link's own directory.
        const std::size_t directory = DirectoryOf(out).size();
        if (directory + static_cast<std::size_t>(length) >= kHostPathCapacity) return LinkChain::Endless;
        std::memcpy(out + directory, link, static_cast<std::size_t>(length) + 1);
    }
    return LinkChain::Endless;
}

// Whose file refused to be written: this user's own only where its owner may
// not write it (write-protected by its mode); a refusal of a file of its own
// for any other reason is no choice of the operator's and names no holder.
NameHolder HolderOf(const struct stat& info) {
    if (info.st_uid != RunUserId()) return NameHolder::AnotherUser;
    return (info.st_mode & S_IWUSR) == 0 ? NameHolder::ThisUser : NameHolder::None;
}

// In a sticky directory (such as /tmp, or an upload area) only the file's
// owner, the directory's owner and root may rename over a file: another
// account's name there is refused with error 5, before anything is written.
int RefuseHeldInStickyDirectory(DosFile& file, const char* name, const struct stat& info) {
    const uid_t user = RunUserId();
    if (user == 0 || info.st_uid == user) return kDosOk;
    char directory[kHostPathCapacity];
    const std::string_view part = DirectoryOf(name);
    if (!CopyName(directory, part.empty() ? std::string_view(".") : part)) return kDosOk;
    struct stat above;
    if (Retried(g_SystemCalls.Stat)(directory, &above) != 0) return FailedOpen(file, errno, directory);
    if ((above.st_mode & S_ISVTX) == 0 || above.st_uid == user) return kDosOk;
    file.Holder = NameHolder::AnotherUser;
    return Failed(file, kAccessDenied, EPERM);
}

// A name refused because a link of another account stands on the way.
int RefusedLink(DosFile& file) {
    std::snprintf(file.Reason, sizeof file.Reason, "A symbolic link of another user, not followed");
    return Failed(file, kAccessDenied, EACCES);
}

// A name looked at as a file that an open without following links found to
// be a link: one put there since, whoever's it is.
int RefusedLinkTaken(DosFile& file) {
    std::snprintf(file.Reason, sizeof file.Reason, "A symbolic link took its name meanwhile, not followed");
    return Failed(file, kAccessDenied, ELOOP);
}

bool RegularFileIdentity(const struct stat& info, FileIdentity& identity) {
    if (!S_ISREG(info.st_mode)) return false;
    identity.Device = static_cast<unsigned long long>(info.st_dev);
    identity.Inode = static_cast<unsigned long long>(info.st_ino);
    return true;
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
    if (const int pending = file.PendingError; pending != kDosOk) {
        file.PendingError = kDosOk;
        return pending;
    }
    // The size told at the open is read: a read after it would only find the end.
    if (file.SizeKnown && file.UnreadOfKnownSize == 0) return kDosOk;
    for (;;) {
        const ssize_t count = g_SystemCalls.Read(file.Fd, file.Buffer, kFileBufferSize);
        if (count < 0 && CutShortByBreak(count, kFileBufferSize)) return Failed(file, kReadPastEnd, EINTR);
        if (count >= 0) {
            file.End = static_cast<std::size_t>(count);
            // A file cut shorter meanwhile ends where a read finds nothing;
            // one grown longer, where its size at the open is read.
            const auto got = static_cast<std::uint64_t>(count);
            file.UnreadOfKnownSize = got < file.UnreadOfKnownSize ? file.UnreadOfKnownSize - got : 0;
            return kDosOk;
        }
        if (errno == EINTR) continue;
        return Failed(file, errno == EISDIR ? kAccessDenied : kReadPastEnd, errno);
    }
}

// What a write does when Ctrl-Break comes meanwhile.
enum class AtBreak : std::uint8_t { Cut, GoOn };

// Writes all `length` bytes to `fd`, a descriptor of `file`. A break cuts
// the write short (AtBreak::Cut), or is left for the next console output
// once all is written (AtBreak::GoOn).
int WriteCounted(DosFile& file, int fd, const std::uint8_t* bytes, std::size_t length, AtBreak atBreak = AtBreak::Cut) {
    std::size_t done = 0;
    while (done < length) {
        const std::size_t part = length - done;
        const ssize_t written = g_SystemCalls.Write(fd, bytes + done, part);
        if (atBreak == AtBreak::Cut && CutShortByBreak(written, part)) return FailedWrite(file, EINTR);
        if (written < 0) {
            if (errno == EINTR) continue;
            return FailedWrite(file, errno);
        }
        if (written == 0) return FailedWrite(file, ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    return kDosOk;
}

// Starts the write-back of what a replacement that is to be renamed has
// written so far: its data is on its way to the disk while the run goes on,
// and the flush at the commit finds little left to wait for. A file system
// that cannot start it leaves it all to that flush.
int StartWriteBack(DosFile& file) {
    if (file.Replacement != Commit::Rename ||
        Retried(g_SystemCalls.SyncFileRange)(file.Fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0 || errno == EINVAL ||
        errno == ENOSYS)
        return kDosOk;
    return FailedWrite(file, errno);
}

int FlushWrites(DosFile& file) {
    int error = WriteCounted(file, file.Fd, file.Buffer, file.End);
    const bool wrote = file.End > 0;
    file.End = 0;
    if (error == kDosOk && wrote) error = StartWriteBack(file);
    return error;
}

// Opens a device or a pipe for writing where it is. A pipe is opened without
// waiting for a reader (none: access denied), then written as usual.
int OpenInPlace(DosFile& file, const char* name, bool pipe) {
    const int fd =
        Retried(g_SystemCalls.Open)(name, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | (pipe ? O_NONBLOCK : 0), 0);
    if (fd < 0 && errno == ELOOP) return RefusedLinkTaken(file);
    if (fd < 0 && errno == ENXIO) {
        std::snprintf(file.Reason, sizeof file.Reason, pipe ? "A named pipe without a reader" : "A device that is not there");
        return Failed(file, kAccessDenied, ENXIO);
    }
    if (fd < 0) return FailedOpen(file, errno, name);
    // Of the flags F_SETFL can change, the open set only O_NONBLOCK: setting
    // none clears it, so the pipe's writes wait for its reader as any others.
    if (pipe && Retried(g_SystemCalls.Fcntl)(fd, F_SETFL, 0) != 0) {
        const int error = errno;
        CloseDescriptor(fd);
        return FailedOpen(file, error, name);
    }
    file.Fd = fd;
    BeginWriting(file);
    return kDosOk;
}

void RemoveTemporary(DosFile& file);

// Opens the old file of a copy in place by its name for writing, into
// `target`, its status in `info`: without waiting (a named pipe there
// answers at once), never through a link, and only when it is still the
// regular file file.CopyTarget. Called when the replacement starts, so that
// an old file that cannot be written fails the replacement before anything
// is written, and again at the commit for the copy itself, so that whatever
// took the name meanwhile (a named pipe, a link, another file) is refused
// and never written. No descriptor is held in between: a run of many
// outputs copied in place needs no more than a few at a time.
int OpenCopyTarget(DosFile& file, int& target, struct stat& info) {
    target = -1;
    const int fd = Retried(g_SystemCalls.Open)(file.TargetName, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0 && errno == ELOOP) return RefusedLinkTaken(file);
    if (fd < 0 && errno == ENXIO) {
        // Only a named pipe without a reader or a device answers so.
        std::snprintf(file.Reason, sizeof file.Reason, "A named pipe or a device took its name meanwhile");
        return Failed(file, kAccessDenied, ENXIO);
    }
    if (fd < 0) return FailedOpen(file, errno, file.TargetName);
    if (Retried(g_SystemCalls.Fstat)(fd, &info) != 0) {
        const int error = errno;
        CloseDescriptor(fd);
        return FailedOpen(file, error, file.TargetName);
    }
    FileIdentity found;
    if (!RegularFileIdentity(info, found) || !SameFile(found, file.CopyTarget)) {
        CloseDescriptor(fd);
        if (!S_ISREG(info.st_mode)) return RefusedKind(file, KindOfFile(info.st_mode));
        std::snprintf(file.Reason, sizeof file.Reason, "Another file took its name meanwhile");
        return Failed(file, kAccessDenied, 0);
    }
    target = fd;
    return kDosOk;
}

// The extended attributes a replacement keeps: the access list and the
// user's own attributes. The others (security.*, trusted.*) are the
// system's to set on a new file.
bool IsKeptAttribute(std::string_view name) {
    return name == "system.posix_acl_access" || name.starts_with("user.");
}

// Gives the new file `fd` the kept attributes of the old file `path`, the
// access list after the mode (setting it sets the group bits from its mask,
// as the old file had them). A file system without extended attributes has
// nothing to keep. Returns 0 or the errno value of the failure. The write
// buffer, still empty, holds each value.
int CopyAttributes(DosFile& file, const char* path, int fd) {
    std::string names(4096, '\0');
    ssize_t length = 0;
    for (;;) {
        length = Retried(g_SystemCalls.Llistxattr)(path, names.data(), names.size());
        if (length >= 0) break;
        if (errno == ENOTSUP || errno == ENOSYS) return 0;
        if (errno != ERANGE || names.size() >= 1024 * 1024) return errno;
        names.resize(names.size() * 4);
    }
    for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        if (!IsKeptAttribute(name)) continue;
        const ssize_t size = Retried(g_SystemCalls.Lgetxattr)(path, name, file.Buffer, kFileBufferSize);
        if (size < 0 && errno == ENODATA) continue;  // removed meanwhile
        if (size < 0) return errno;
        if (Retried(g_SystemCalls.Fsetxattr)(fd, name, file.Buffer, static_cast<std::size_t>(size), 0) != 0)
            return errno;
    }
    return 0;
}

// Whether the run is in the supplementary group `group`. The groups are
// counted first, as a user may be in any number of them (up to 65536); their
// room grows to the most the run has seen and is kept for the next question.
bool IsInGroup(gid_t group) {
    static std::vector<gid_t> groups;
    const int count = g_SystemCalls.Getgroups(0, nullptr);
    if (count <= 0) return false;
    if (groups.size() < static_cast<std::size_t>(count)) groups.resize(static_cast<std::size_t>(count));
    const int got = g_SystemCalls.Getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == group) return true;
    return false;
}

// Whether a file of this user can be given the owner and group of `old`, by
// the rules of chown rather than by trying: a file given away on trial would
// no longer be this user's to remove after a kill. Root gives any; another
// user keeps the owner and may change the group to one of its own.
bool MayGiveOwner(const struct stat& old) {
    if (RunUserId() == 0) return true;
    if (old.st_uid != RunUserId()) return false;
    return old.st_gid == RunGroupId() || IsInGroup(old.st_gid);
}

// Makes the temporary file of a replacement of TargetName, `old` describing
// the file it replaces (nullptr for a new one), and decides how it will take
// the target's place.
int StartReplacement(DosFile& file, const struct stat* old) {
    // What killed runs left beside the target goes first, so that no run's
    // debris outlives the next run that writes there.
    RemoveStaleTemporaryFiles(DirectoryOf(file.TargetName));
    EndSignalHold hold;
    HoldEndSignals(hold);
    Commit commit = Commit::Rename;
    int fd = CreateTemporaryIn(file, DirectoryOf(file.TargetName), file.TargetName);
    if (fd < 0 && old != nullptr && (fd == -EACCES || fd == -EPERM)) {
        // The directory takes no new file, but the old file may be written:
        // the new contents wait elsewhere and are copied into it.
        char room[kHostPathCapacity];
        fd = CreateTemporaryIn(file, SystemTemporaryDirectory(room, sizeof room), file.TargetName);
        commit = Commit::CopyInPlace;
    }
    if (fd >= 0) {
        file.TemporaryEntry = RememberTemporaryFile(file.TempName);
        if (file.TemporaryEntry < 0) {
            CloseDescriptor(fd);
            Retried(g_SystemCalls.Unlink)(file.TempName);
            NoteNameRemoved(file.TempName);
            fd = -EMFILE;
        }
    }
    ReleaseEndSignals(hold);
    if (fd < 0) return fd == -EEXIST ? Failed(file, kAccessDenied, EEXIST) : FailedOpen(file, -fd, file.TempName);

    if (old != nullptr && commit == Commit::Rename) {
        // Renaming would change the file for others where the new file
        // cannot get the old one's owner and group, or where other names
        // (hard links) of the old file would go on showing the old contents:
        // there the old file is written over instead. A file whose links are
        // never to be written through gets a name of its own all the same.
        const bool sameOwner = old->st_uid == RunUserId() && old->st_gid == RunGroupId();
        const bool ownerKept = sameOwner || MayGiveOwner(*old);
        const bool otherNames = old->st_nlink > 1;
        if (otherNames ? !file.NoFollow : !ownerKept) commit = Commit::CopyInPlace;
        file.GiveOwner = commit == Commit::Rename && !sameOwner;
        file.OwnerToGive = old->st_uid;
        file.GroupToGive = old->st_gid;
    }
    if (commit == Commit::CopyInPlace) {
        RegularFileIdentity(*old, file.CopyTarget);
        int target = -1;
        struct stat info;
        const int error = OpenCopyTarget(file, target, info);
        if (error != kDosOk) {
            CloseDescriptor(fd);
            RemoveTemporary(file);
            return error;
        }
        // Only looked at now: the commit opens it again.
        CloseDescriptor(target);
    } else {
        // Made private, the temporary file gets its final permissions only
        // where it becomes the target: the old file's, or those of a new
        // file, and then the old file's access list and user attributes. A
        // new file left private would be unreadable to the BBS, one without
        // its access list readable to those it denied: a failure here fails
        // the replacement.
        const mode_t mode = old != nullptr ? old->st_mode & 0777 : NewFileMode();
        int error = Retried(g_SystemCalls.Fchmod)(fd, mode) == 0 ? 0 : errno;
        if (error == 0 && old != nullptr) error = CopyAttributes(file, file.TargetName, fd);
        if (error != 0) {
            CloseDescriptor(fd);
            RemoveTemporary(file);
            return FailedWrite(file, error);
        }
    }
    file.Fd = fd;
    BeginWriting(file);
    file.Replacement = commit;
    return kDosOk;
}

// Removes the temporary file `name` of a replacement and forgets its
// `entry` in the end signal's table. A file that cannot be removed is named
// in a warning line: it is left for the next run's removal of stale files,
// and the replacement's outcome stands.
void RemoveTemporaryName(const char* name, int& entry) {
    EndSignalHold hold;
    HoldEndSignals(hold);
    const bool removed = Retried(g_SystemCalls.Unlink)(name) == 0 || errno == ENOENT;
    const int error = errno;
    NoteNameRemoved(name);
    ForgetTemporaryFile(entry);
    entry = -1;
    ReleaseEndSignals(hold);
    if (!removed) WriteSystemWarning("cannot remove the temporary file ", name, error);
}

void RemoveTemporary(DosFile& file) { RemoveTemporaryName(file.TempName, file.TemporaryEntry); }

// A new target may have appeared in another letter case meanwhile (two
// outputs named alike): that file is the one the replacement takes the place
// of. A directory that cannot be read fails the replacement (error 100)
// rather than risk a second spelling beside the file. A spelling found has
// the name's length, so it fits where the name did; a path that would not
// fit fails the replacement (error 3, as any name too long) rather than
// leave the name as given beside the file.
int FindTargetSpelling(DosFile& file) {
    struct stat info;
    if (Retried(g_SystemCalls.Lstat)(file.TargetName, &info) == 0) return kDosOk;
    // Only a name that is not there is looked for in other spellings; one
    // that cannot be looked at fails the replacement as a directory would.
    if (errno != ENOENT) return FailedOpen(file, errno, file.TargetName);
    const std::string_view directory = DirectoryOf(file.TargetName);
    char path[kHostPathCapacity];
    if (!CopyName(path, directory)) return Failed(file, kPathNotFound, ENAMETOOLONG);
    Spellings spellings;
    SpellingLookup lookup;
    lookup.FirstThroughCache = true;
    FindSpellings(path, file.TargetName + directory.size(), lookup, spellings);
    if (spellings.ReadError != 0) return Failed(file, kReadPastEnd, spellings.ReadError);
    if (spellings.Count == 0) return kDosOk;
    const char* found = spellings.Names[0];
    if (directory.size() + std::strlen(found) >= kHostPathCapacity) return Failed(file, kPathNotFound, ENAMETOOLONG);
    std::strcpy(file.TargetName + directory.size(), found);
    return kDosOk;
}

// Makes sure the old file's file system has room for the new contents
// before the first byte of the old file is written over: its free space,
// and then the file grown to the new size (its length unchanged). Either
// saying no is a full disk, the old file intact. Where the file system
// answers neither, the copy goes ahead and a full disk can still cut it.
// `old` is the status of the old file `target`.
int ReserveRoom(DosFile& file, int target, const struct stat& old) {
    struct stat fresh;
    if (Retried(g_SystemCalls.Fstat)(file.Fd, &fresh) != 0) return FailedWrite(file, errno);
    const long long needed = static_cast<long long>(fresh.st_size) - static_cast<long long>(old.st_blocks) * 512;
    struct statvfs space;
    if (Retried(g_SystemCalls.Fstatvfs)(target, &space) == 0 && needed > 0) {
        // Root may use the blocks kept back from other users.
        const unsigned long long blocks = RunUserId() == 0 ? space.f_bfree : space.f_bavail;
        if (blocks * space.f_frsize < static_cast<unsigned long long>(needed))
            return Failed(file, kDiskWriteFailure, ENOSPC);
    }
    if (fresh.st_size > 0 && Retried(g_SystemCalls.Fallocate)(target, FALLOC_FL_KEEP_SIZE, 0, fresh.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return FailedWrite(file, errno);
    return kDosOk;
}

// Copies the complete temporary file into the old file, which keeps its
// inode: written over from its start, then cut to the new length. The old
// file is opened again by name for it and closed when the copy is done.
int CopyIntoTarget(DosFile& file) {
    int target = -1;
    struct stat old;
    int error = OpenCopyTarget(file, target, old);
    if (error != kDosOk) return error;
    error = ReserveRoom(file, target, old);
    if (error != kDosOk) {
        CloseDescriptor(target);
        return error;
    }
    // Once the first byte is over the old file, neither Ctrl-Break nor an
    // end signal stops the copy halfway: the break waits for the next console
    // output, the signal for the copy's end. Only a failing disk or a kill
    // can leave the old file part old, part new.
    EndSignalHold hold;
    HoldEndSignals(hold);
    off_t at = 0;
    for (;;) {
        const ssize_t count = Retried(g_SystemCalls.Pread)(file.Fd, file.Buffer, kFileBufferSize, at);
        if (count < 0) error = Failed(file, kDiskWriteFailure, errno);
        if (count <= 0) break;
        error = WriteCounted(file, target, file.Buffer, static_cast<std::size_t>(count), AtBreak::GoOn);
        if (error != kDosOk) break;
        at += count;
    }
    if (error == kDosOk && Retried(g_SystemCalls.Ftruncate)(target, at) != 0) error = FailedWrite(file, errno);
    if (error == kDosOk && Retried(g_SystemCalls.Fdatasync)(target) != 0) error = FailedWrite(file, errno);
    if (CloseDescriptor(target) != 0 && error == kDosOk) error = FailedWrite(file, errno);
    ReleaseEndSignals(hold);
    return error;
}

// Closes the replacement's temporary file where open and removes it.
void DropReplacement(DosFile& file) {
    if (file.Fd >= 0) CloseDescriptor(file.Fd);
    file.Fd = -1;
    RemoveTemporary(file);
}

// Puts a complete replacement, its data on the disk, in its target's place:
// file.Fd, where open, is its temporary file, as it must be for a copy in
// place and for an owner to give. On any failure the temporary file is
// removed.
int PublishReplacement(DosFile& file) {
    int error = kDosOk;
    if (file.Replacement == Commit::CopyInPlace) {
        error = CopyIntoTarget(file);
        DropReplacement(file);
        return error;
    }
    // Given away only now that it is complete and about to take the old one's place.
    if (file.GiveOwner && Retried(g_SystemCalls.Fchown)(file.Fd, file.OwnerToGive, file.GroupToGive) != 0)
        error = FailedWrite(file, errno);
    if (file.Fd >= 0 && CloseDescriptor(file.Fd) != 0 && error == kDosOk) error = FailedWrite(file, errno);
    file.Fd = -1;
    if (error == kDosOk && file.TargetIsNew) error = FindTargetSpelling(file);
    EndSignalHold hold;
    HoldEndSignals(hold);
    if (error == kDosOk && Retried(g_SystemCalls.Rename)(file.TempName, file.TargetName) != 0)
        error = Failed(file, DosErrorFromRename(errno), errno);
    if (error == kDosOk) {
        NoteNameAdded(file.TargetName);
        NoteNameRemoved(file.TempName);
        ForgetTemporaryFile(file.TemporaryEntry);
        file.TemporaryEntry = -1;
    } else {
        RemoveTemporary(file);
    }
    ReleaseEndSignals(hold);
    return error;
}

// Flushes a replacement to the disk and puts it in its target's place; on
// any failure the temporary file is removed.
int CommitReplacement(DosFile& file) {
    int error = FlushWrites(file);
    // The data must be on the disk before the name points at it; a copy's
    // source need not outlive the copy.
    if (error == kDosOk && file.Replacement == Commit::Rename && Retried(g_SystemCalls.Fdatasync)(file.Fd) != 0)
        error = FailedWrite(file, errno);
    if (error == kDosOk) return PublishReplacement(file);
    DropReplacement(file);
    return error;
}

// A replacement finished and closed, waiting for the run's commit: what its
// DosFile held, and which file its temporary file is.
struct FinishedReplacement {
    Commit Replacement = Commit::None;
    bool TargetIsNew = false;
    bool GiveOwner = false;
    unsigned OwnerToGive = 0;
    unsigned GroupToGive = 0;
    int TemporaryEntry = -1;
    FileIdentity CopyTarget;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Name;
    std::string TempName;
    std::string TargetName;
};

// The run's finished replacements, in the order they were finished.
std::vector<FinishedReplacement> g_Finished;

// Makes `file` the finished replacement again, without a descriptor of its
// temporary file: it owns the temporary file.
void LoadFinished(DosFile& file, const FinishedReplacement& finished) {
    ResetState(file);
    ForgetFailure(file);
    file.Fd = -1;
    CopyName(file.Name, finished.Name);
    CopyName(file.TempName, finished.TempName);
    CopyName(file.TargetName, finished.TargetName);
    file.Writing = true;
    file.Replacement = finished.Replacement;
    file.TargetIsNew = finished.TargetIsNew;
    file.GiveOwner = finished.GiveOwner;
    file.OwnerToGive = finished.OwnerToGive;
    file.GroupToGive = finished.GroupToGive;
    file.TemporaryEntry = finished.TemporaryEntry;
    file.CopyTarget = finished.CopyTarget;
}

// Opens a finished replacement's temporary file again by its name, into
// file.Fd: never through a link, and only when it is still the very file
// that was written.
int ReopenFinished(DosFile& file, const FinishedReplacement& finished) {
    const int fd =
        Retried(g_SystemCalls.Open)(file.TempName, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return FailedWrite(file, errno);
    struct stat info;
    if (Retried(g_SystemCalls.Fstat)(fd, &info) != 0) {
        const int error = errno;
        CloseDescriptor(fd);
        return FailedWrite(file, error);
    }
    if (info.st_dev != finished.Device || info.st_ino != finished.Inode) {
        CloseDescriptor(fd);
        std::snprintf(file.Reason, sizeof file.Reason, "Another file took its name meanwhile");
        return Failed(file, kAccessDenied, 0);
    }
    file.Fd = fd;
    return kDosOk;
}

// What a failure left in a DosFile for its report, kept while the file serves the next replacements.
struct FailureReport {
    int Error = kDosOk;
    int SystemError = 0;
    FileKind Kind = FileKind::Regular;
    char Name[kHostPathCapacity] = {};
    char Reason[sizeof DosFile::Reason] = {};
};

void KeepFailure(FailureReport& report, const DosFile& file, int error) {
    report.Error = error;
    report.SystemError = file.SystemError;
    report.Kind = file.Kind;
    std::memcpy(report.Name, file.Name, sizeof report.Name);
    std::memcpy(report.Reason, file.Reason, sizeof report.Reason);
}

void GiveFailure(const FailureReport& report, DosFile& file) {
    file.SystemError = report.SystemError;
    file.Kind = report.Kind;
    std::memcpy(file.Name, report.Name, sizeof report.Name);
    std::memcpy(file.Reason, report.Reason, sizeof report.Reason);
}

}  // namespace

DosFile::~DosFile() {
    if (Replacement != Commit::None) {
        AbandonFile(*this);
    } else if (IsOpen(*this)) {
        CloseFile(*this);
    }
    delete[] Buffer;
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
            return Retried(g_SystemCalls.Stat)(directory, &info) == 0 && S_ISDIR(info.st_mode) ? kFileNotFound : kPathNotFound;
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

int OpenRegularFile(DosFile& file, const HostPath& path, const PathLook* look) {
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    ForgetFailure(file);
    RememberName(file, path);
    if (!path.Valid) return FailedInvalidPath(file, path);
    if (path.LookupError != 0) return Failed(file, kReadPastEnd, path.LookupError);
    // Told before opening, so that no device is opened and no pipe waited
    // for; a regular file the resolution has just seen needs no second look.
    // A link is followed here, by hand, only where it may be: the file
    // opened is the name the links lead to, never through a link.
    struct stat info;
    char name[kHostPathCapacity];
    const bool knownRegular = look != nullptr && look->Examined && S_ISREG(look->Status.st_mode);
    if (knownRegular) {
        std::memcpy(name, path.Chars, path.Length + 1);
    } else {
        bool found = false;
        const LinkChain chain = FollowLastLinks(path.CStr(), name, info, found);
        if (chain == LinkChain::Untrusted) return RefusedLink(file);
        if (chain == LinkChain::Endless) return Failed(file, kPathNotFound, ELOOP);
        if (found && !S_ISREG(info.st_mode)) return RefusedKind(file, KindOfFile(info.st_mode));
    }
    // The name may have changed in between: the descriptor is checked again,
    // a pipe put there meanwhile does not block the open, and a link put
    // there meanwhile is not followed.
    const int fd = Retried(g_SystemCalls.Open)(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0 && errno == ELOOP) return RefusedLinkTaken(file);
    if (fd < 0) return FailedOpen(file, errno, name);
    if (Retried(g_SystemCalls.Fstat)(fd, &info) != 0) {
        const int error = errno;
        CloseDescriptor(fd);
        return Failed(file, kAccessDenied, error);
    }
    if (!S_ISREG(info.st_mode)) {
        CloseDescriptor(fd);
        return RefusedKind(file, KindOfFile(info.st_mode));
    }
    // Of the flags F_SETFL can change, the open set only O_NONBLOCK: setting none clears it.
    if (Retried(g_SystemCalls.Fcntl)(fd, F_SETFL, 0) != 0) {
        const int error = errno;
        CloseDescriptor(fd);
        return Failed(file, kAccessDenied, error);
    }
    file.Fd = fd;
    // A size of 0 is not taken at its word: files of the kernel's own file
    // systems tell it and still have bytes to read.
    file.SizeKnown = info.st_size > 0;
    file.UnreadOfKnownSize = file.SizeKnown ? static_cast<std::uint64_t>(info.st_size) : 0;
    file.IdentityKnown = RegularFileIdentity(info, file.OpenedIdentity);
    return kDosOk;
}

int OpenStandardInput(DosFile& file) {
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    ForgetFailure(file);
    std::strcpy(file.Name, "standard input");
    // A descriptor of its own, so that closing the file leaves stdin open.
    file.Fd = Retried(g_SystemCalls.Fcntl)(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (file.Fd < 0) return Failed(file, errno == EMFILE ? kTooManyOpenFiles : kFileNotOpen, errno);
    return kDosOk;
}

const char* FailureReason(const DosFile& file) {
    switch (file.Kind) {
        case FileKind::Regular:
        case FileKind::Directory: break;
        case FileKind::CharacterDevice: return "A character device, not a regular file";
        case FileKind::BlockDevice: return "A block device, not a regular file";
        case FileKind::NamedPipe: return "A named pipe, not a regular file";
        case FileKind::Socket: return "A socket, not a regular file";
        case FileKind::Other: return "Not a regular file";
    }
    if (file.Reason[0] != 0) return file.Reason;
    return file.SystemError != 0 ? std::strerror(file.SystemError) : nullptr;
}

bool ReadRegularFileIdentity(const HostPath& path, FileIdentity& identity) {
    struct stat info;
    return path.Valid && Retried(g_SystemCalls.Stat)(path.CStr(), &info) == 0 && RegularFileIdentity(info, identity);
}

bool ReadRegularEntryIdentity(const HostPath& path, FileIdentity& identity, const PathLook* look) {
    if (look != nullptr && look->Examined) return path.Valid && RegularFileIdentity(look->Status, identity);
    struct stat info;
    return path.Valid && Retried(g_SystemCalls.Lstat)(path.CStr(), &info) == 0 && RegularFileIdentity(info, identity);
}

bool ReadOpenFileIdentity(const DosFile& file, FileIdentity& identity) {
    if (file.Fd < 0) return false;
    if (file.IdentityKnown) {
        identity = file.OpenedIdentity;
        return true;
    }
    struct stat info;
    return Retried(g_SystemCalls.Fstat)(file.Fd, &info) == 0 && RegularFileIdentity(info, identity);
}

bool ReadStandardInputIdentity(FileIdentity& identity) {
    struct stat info;
    return Retried(g_SystemCalls.Fstat)(STDIN_FILENO, &info) == 0 && RegularFileIdentity(info, identity);
}

int CreateReplacement(DosFile& file, const HostPath& path, LinkRule links, DeviceRule devices, const PathLook* look) {
    // An unfinished replacement still open is dropped, never published.
    if (file.Replacement != Commit::None) AbandonFile(file);
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    ForgetFailure(file);
    RememberName(file, path);
    if (!path.Valid) return FailedInvalidPath(file, path);
    if (path.LookupError != 0) return Failed(file, kReadPastEnd, path.LookupError);
    const char* name = path.CStr();
    file.NoFollow = links == LinkRule::Replace;
    // A name that ends in a separator names a directory, never a file.
    if (path.View().back() == '/') return RefusedKind(file, FileKind::Directory);

    // The resolution's look at the name serves where it did not stop at a
    // link that is to be followed.
    struct stat info;
    const bool examined = look != nullptr && look->Examined && (file.NoFollow || !S_ISLNK(look->Status.st_mode));
    bool found = true;
    char followed[kHostPathCapacity];
    if (examined) {
        info = look->Status;
    } else if (file.NoFollow) {
        found = Retried(g_SystemCalls.Lstat)(name, &info) == 0;
    } else {
        const LinkChain chain = FollowLastLinks(name, followed, info, found);
        if (chain == LinkChain::Untrusted) return RefusedLink(file);
        if (chain == LinkChain::Endless) return Failed(file, kPathNotFound, ELOOP);
    }
    if (!found) {
        if (errno != ENOENT) return FailedOpen(file, errno, name);
        // Nothing there yet, or a link that leads to nothing: the new file
        // gets the name the link gives.
        if (!CopyName(file.TargetName, file.NoFollow || examined ? name : followed))
            return Failed(file, kPathNotFound, ENAMETOOLONG);
        file.TargetIsNew = true;
        return StartReplacement(file, nullptr);
    }
    // Only under LinkRule::Replace a link is here: it is replaced itself;
    // under DeviceRule::Replace a device, a pipe or a socket likewise.
    const bool givesWay = S_ISLNK(info.st_mode) ||
                          (devices == DeviceRule::Replace && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode));
    if (givesWay) {
        if (const int error = RefuseHeldInStickyDirectory(file, name, info); error != kDosOk) return error;
        if (!CopyName(file.TargetName, name)) return Failed(file, kPathNotFound, ENAMETOOLONG);
        return StartReplacement(file, nullptr);
    }
    // From here on the name the links led to, which is no link itself.
    const char* target = examined || file.NoFollow ? name : followed;
    const bool inPlace = devices == DeviceRule::WriteInPlace;
    // A directory of another account at a name that gives way to the new
    // file is one this user may not replace, as a file there would be.
    if (S_ISDIR(info.st_mode) && devices == DeviceRule::Replace && info.st_uid != RunUserId())
        file.Holder = NameHolder::AnotherUser;
    if (S_ISCHR(info.st_mode) && inPlace) return OpenInPlace(file, target, false);
    if (S_ISFIFO(info.st_mode) && inPlace) return OpenInPlace(file, target, true);
    if (!S_ISREG(info.st_mode)) return RefusedKind(file, KindOfFile(info.st_mode));

    // The original would have refused to be emptied; so does its replacement.
    // Asked of the kernel with the effective ids, as an open for writing
    // would be: permissions, a read-only file system, an immutable file.
    if (Retried(g_SystemCalls.Faccessat)(AT_FDCWD, target, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == EACCES || errno == EPERM) file.Holder = HolderOf(info);
        return FailedOpen(file, errno, target);
    }
    if (file.NoFollow) {
        if (!CopyName(file.TargetName, name)) return Failed(file, kPathNotFound, ENAMETOOLONG);
    } else if (const int error = ResolveLinks(target, file.TargetName); error == kUntrustedLink) {
        return RefusedLink(file);
    } else if (error != 0) {
        // The directories on the way may be links too: the file that is
        // replaced is named without any.
        return FailedOpen(file, error, target);
    }
    return StartReplacement(file, &info);
}

int AttachStandardOutput(DosFile& file, Console& console) {
    if (IsOpen(file)) CloseFile(file);
    ResetState(file);
    ForgetFailure(file);
    std::strcpy(file.Name, "standard output");
    // Standard output was closed when the program started: /dev/null stands
    // in for it, and a list sent there would vanish without a word.
    if (StandardOutputWasClosed()) return Failed(file, kFileNotOpen, EBADF);
    file.Writing = true;
    if (console.Mode == ConsoleMode::Terminal) {
        file.StandardOutput = &console;
        return kDosOk;
    }
    // A descriptor of its own, so that closing the list leaves stdout open.
    file.Fd = Retried(g_SystemCalls.Fcntl)(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (file.Fd < 0) {
        file.Writing = false;
        return Failed(file, errno == EMFILE ? kTooManyOpenFiles : kFileNotOpen, errno);
    }
    file.BufferedEnd = kFileBufferSize;
    return kDosOk;
}

namespace {

// Copies the next `size` bytes into `record`, across as many reads as it
// takes; `got` tells how many there were before the end or a failed read.
int CopyRecord(DosFile& file, std::uint8_t* record, std::size_t size, std::size_t& got) {
    got = 0;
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

}  // namespace

int FillRecordCursor(DosFile& file, std::size_t size, std::uint8_t* spare, RecordCursor& cursor) {
    cursor.Next = nullptr;
    cursor.Left = 0;
    cursor.ShortBytes = 0;
    if (file.Fd < 0 || file.Writing) return kFileNotOpen;
    if (file.Start == file.End) {
        const int error = Refill(file);
        if (error != kDosOk || file.End == 0) return error;
    }
    // Every whole record in the buffer at once, so that the caller's loop
    // over them makes no call and no test of the file's per record.
    const std::size_t whole = (file.End - file.Start) / size;
    if (whole > 0) {
        cursor.Next = file.Buffer + file.Start;
        cursor.Left = whole;
        file.Start += whole * size;
        return kDosOk;
    }
    // The record goes on in the next buffer, or the file ends here.
    std::size_t got = 0;
    const int error = CopyRecord(file, spare, size, got);
    if (error == kDosOk && got == size) {
        cursor.Next = spare;
        cursor.Left = 1;
    } else {
        cursor.ShortBytes = got;
    }
    return error;
}

bool AtEndOfFile(DosFile& file) {
    if (file.Fd < 0 || file.Writing) return true;
    if (file.Start < file.End || file.PendingError != kDosOk) return false;
    file.PendingError = Refill(file);
    return file.PendingError == kDosOk && file.End == 0;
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
    return file.PendingError == kDosOk && file.Buffer[file.Start] == kCtrlZ;
}

int WriteBytes(DosFile& file, std::string_view bytes) {
    if (!file.Writing) return kFileNotOpen;
    if (file.StandardOutput != nullptr) {
        WriteStandardOutput(*file.StandardOutput, bytes);
        return file.StandardOutput->OutputFailed ? Failed(file, kDiskWriteFailure, file.StandardOutput->OutputError)
                                                 : kDosOk;
    }
    while (!bytes.empty()) {
        if (file.End == kFileBufferSize) {
            const int error = FlushWrites(file);
            if (error != kDosOk) return error;
        }
        std::size_t part = kFileBufferSize - file.End;
        if (part > bytes.size()) part = bytes.size();
        std::memcpy(file.Buffer + file.End, bytes.data(), part);
        file.End += part;
        bytes.remove_prefix(part);
    }
    return kDosOk;
}

int WriteTextLineThroughBuffer(DosFile& file, std::string_view line) {
    const int error = WriteBytes(file, line);
    return error != kDosOk ? error : WriteBytes(file, "\r\n");
}

int FlushFile(DosFile& file) {
    if (!file.Writing) return kFileNotOpen;
    if (file.StandardOutput != nullptr)
        return FlushConsole(*file.StandardOutput) ? kDosOk
                                                  : Failed(file, kDiskWriteFailure, file.StandardOutput->OutputError);
    return FlushWrites(file);
}

int CloseFile(DosFile& file) {
    int error = kDosOk;
    if (file.Replacement != Commit::None) {
        error = CommitReplacement(file);
        ResetState(file);
        return error;
    }
    if (file.StandardOutput != nullptr) {
        if (!FlushConsole(*file.StandardOutput))
            error = Failed(file, kDiskWriteFailure, file.StandardOutput->OutputError);
        ResetState(file);
        return error;
    }
    if (file.Fd < 0) return kFileNotOpen;
    if (file.Writing) error = FlushWrites(file);
    if (CloseDescriptor(file.Fd) != 0 && error == kDosOk) error = file.Writing ? FailedWrite(file, errno) : kDosOk;
    file.Fd = -1;
    ResetState(file);
    return error;
}

int FinishReplacement(DosFile& file) {
    if (file.Replacement == Commit::None) return CloseFile(file);
    // What is still buffered goes out with its write-back started, as every
    // buffer of it did.
    int error = FlushWrites(file);
    struct stat written;
    if (error == kDosOk && Retried(g_SystemCalls.Fstat)(file.Fd, &written) != 0) error = FailedWrite(file, errno);
    if (error != kDosOk) return error;
    const int closed = CloseDescriptor(file.Fd);
    file.Fd = -1;
    if (closed != 0) return FailedWrite(file, errno);
    FinishedReplacement finished;
    finished.Replacement = file.Replacement;
    finished.TargetIsNew = file.TargetIsNew;
    finished.GiveOwner = file.GiveOwner;
    finished.OwnerToGive = file.OwnerToGive;
    finished.GroupToGive = file.GroupToGive;
    finished.TemporaryEntry = file.TemporaryEntry;
    finished.CopyTarget = file.CopyTarget;
    finished.Device = written.st_dev;
    finished.Inode = written.st_ino;
    finished.Name = file.Name;
    finished.TempName = file.TempName;
    finished.TargetName = file.TargetName;
    g_Finished.push_back(std::move(finished));
    // The finished replacement owns the temporary file now.
    ResetState(file);
    return kDosOk;
}

int CommitFinishedReplacements(DosFile& report) {
    if (IsOpen(report)) CloseFile(report);
    // Every temporary file to be renamed is flushed before any name points
    // at one: one after the other, their write-back started long before.
    for (const FinishedReplacement& finished : g_Finished) {
        if (finished.Replacement != Commit::Rename) continue;
        LoadFinished(report, finished);
        int error = ReopenFinished(report, finished);
        if (error == kDosOk && Retried(g_SystemCalls.Fdatasync)(report.Fd) != 0) error = FailedWrite(report, errno);
        if (report.Fd >= 0 && CloseDescriptor(report.Fd) != 0 && error == kDosOk) error = FailedWrite(report, errno);
        report.Fd = -1;
        // The finished replacements still own what the report was given.
        ResetState(report);
        if (error != kDosOk) {
            AbandonFinishedReplacements();
            return error;
        }
    }
    // Then each takes its target's place, in the order written; a failure
    // of one stops none of the others.
    FailureReport first;
    for (FinishedReplacement& finished : g_Finished) {
        LoadFinished(report, finished);
        finished.TemporaryEntry = -1;
        int error = kDosOk;
        if (finished.Replacement == Commit::CopyInPlace || finished.GiveOwner) error = ReopenFinished(report, finished);
        if (error == kDosOk) {
            error = PublishReplacement(report);
        } else {
            DropReplacement(report);
        }
        if (error != kDosOk && first.Error == kDosOk) KeepFailure(first, report, error);
        ResetState(report);
    }
    g_Finished.clear();
    if (first.Error != kDosOk) GiveFailure(first, report);
    return first.Error;
}

void AbandonFinishedReplacements() {
    for (FinishedReplacement& finished : g_Finished)
        RemoveTemporaryName(finished.TempName.c_str(), finished.TemporaryEntry);
    g_Finished.clear();
}

void AbandonFile(DosFile& file) {
    if (file.Fd >= 0) CloseDescriptor(file.Fd);
    file.Fd = -1;
    if (file.Replacement != Commit::None) RemoveTemporary(file);
    ResetState(file);
}
