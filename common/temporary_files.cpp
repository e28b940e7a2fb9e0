// Temporary file names, the run's lock and the removal of stale temporary files.
#include "temporary_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "dos_path.h"
#include "system.h"
#include "system_calls.h"

namespace {

bool IsHexDigits(std::string_view text);

constexpr std::string_view kLockStem = "veldorin-";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kTemporarySuffix = ".tmp";
// Room in a temporary name for the dot, the run's id, the random part and ".tmp".
constexpr std::size_t kBaseMost = 200;

// The run's lock: its descriptor, its name and its entry in the end signal's
// table of files to remove.
struct RunLock {
    int Fd = -1;
    int Entry = -1;
    char Id[kRandomNameDigits + 1] = {};
    char Path[kHostPathCapacity] = {};
    bool Unlocked = false;  // no lock could be taken: the run goes on without
};
RunLock g_Lock;

// The directories this run has swept, by a hash of their path.
constexpr int kSweptCapacity = 64;
std::uint64_t g_Swept[kSweptCapacity];
int g_SweptCount = 0;

bool IsHexDigits(std::string_view text) {
    if (text.size() != kRandomNameDigits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string_view LockDirectory(char* room, std::size_t capacity) { return SystemTemporaryDirectory(room, capacity); }

// The lock file of run `id`, in `path`; false when it does not fit.
bool LockPathOf(std::string_view id, char* path, std::size_t capacity) {
    char room[kHostPathCapacity];
    const std::string_view directory = LockDirectory(room, sizeof room);
    const int length = std::snprintf(path, capacity, "%.*s%.*s%.*s%.*s", static_cast<int>(directory.size()),
                                     directory.data(), static_cast<int>(kLockStem.size()), kLockStem.data(),
                                     static_cast<int>(id.size()), id.data(), static_cast<int>(kLockSuffix.size()),
                                     kLockSuffix.data());
    return length > 0 && static_cast<std::size_t>(length) < capacity;
}

void WarnNoLock(const char* path, int error) {
    WriteSystemWarning("cannot lock this run (", path, error,
                       "); a run started meanwhile may take its temporary files for stale");
}

// Takes the run's lock: a new file of a new random id, locked, and still the
// file of its name once locked (a sweep of another run may have removed it
// between its creation and the lock). A temporary directory that takes no
// lock does not stop the run: it goes on with an id of its own and no lock,
// and says so in one warning line. False, with errno, only when no random
// id can be had.
bool TakeRunLock() {
    if (g_Lock.Fd >= 0 || g_Lock.Unlocked) return true;
    int error = EEXIST;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!MakeRandomName(g_Lock.Id)) {
            errno = EAGAIN;
            return false;
        }
        if (!LockPathOf(g_Lock.Id, g_Lock.Path, sizeof g_Lock.Path)) {
            error = ENAMETOOLONG;
            break;
        }
        EndSignalHold hold;
        HoldEndSignals(hold);
        const int fd = Retried(g_SystemCalls.Open)(g_Lock.Path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) g_Lock.Entry = RememberTemporaryFile(g_Lock.Path);
        ReleaseEndSignals(hold);
        if (fd < 0) {
            error = errno;
            if (error == EEXIST) continue;
            break;
        }
        struct stat held, named;
        errno = 0;
        const bool locked = Retried(g_SystemCalls.Flock)(fd, LOCK_EX | LOCK_NB) == 0 &&
                            Retried(g_SystemCalls.Fstat)(fd, &held) == 0 &&
                            Retried(g_SystemCalls.Lstat)(g_Lock.Path, &named) == 0 && held.st_dev == named.st_dev &&
                            held.st_ino == named.st_ino;
        if (locked) {
            g_Lock.Fd = fd;
            // Killed runs' locks (and their files there) go once per run.
            char room[kHostPathCapacity];
            RemoveStaleTemporaryFiles(LockDirectory(room, sizeof room));
            return true;
        }
        error = errno;
        // The file of this id is this run's alone: removed, whoever took its name meanwhile.
        EndSignalHold release;
        HoldEndSignals(release);
        Retried(g_SystemCalls.Unlink)(g_Lock.Path);
        ForgetTemporaryFile(g_Lock.Entry);
        ReleaseEndSignals(release);
        CloseDescriptor(fd);
        g_Lock.Entry = -1;
        if (error != EWOULDBLOCK && error != 0 && error != ENOENT) break;
    }
    WarnNoLock(g_Lock.Path, error != 0 ? error : EEXIST);
    g_Lock.Unlocked = true;
    return true;
}

void WarnNotRemoved(std::string_view path, int error) {
    WriteSystemWarning("cannot remove the stale temporary file ", path, error);
}

void WarnNotLookedAt(std::string_view path, int error) {
    WriteSystemWarning("cannot look at the temporary file ", path, error);
}

void WarnNotSwept(std::string_view directory, int error) {
    WriteSystemWarning("cannot look for stale temporary files in ", directory.empty() ? "." : directory, error);
}

// True when the run `id` is not alive: its lock file is gone, or it can be
// locked. The lock found free is removed with its last temporary files.
bool IsRunGone(std::string_view id) {
    if (id == std::string_view(g_Lock.Id)) return false;
    char path[kHostPathCapacity];
    if (!LockPathOf(id, path, sizeof path)) return false;
    const int fd = Retried(g_SystemCalls.Open)(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return errno == ENOENT;
    const bool free = Retried(g_SystemCalls.Flock)(fd, LOCK_EX | LOCK_NB) == 0;
    // Held, it is removed: a run that locks it later finds it is no longer its file.
    if (free) Retried(g_SystemCalls.Unlink)(path);
    CloseDescriptor(fd);
    return free;
}

// What one sweep has found of the runs whose files it met, so that each
// run's lock is looked at once however many of its files lie there. A run
// found gone stays gone (one whose new lock was removed before it held it
// takes another id); one found alive that ends during the sweep leaves its
// files to the next run's sweep, as one ending just after the sweep would.
struct RunsSeen {
    static constexpr int kKept = 8;
    char Ids[kKept][kRandomNameDigits];
    bool Gone[kKept];
    int Count = 0;
};

bool IsRunGone(std::string_view id, RunsSeen& seen) {
    for (int i = 0; i < seen.Count; ++i)
        if (id == std::string_view(seen.Ids[i], kRandomNameDigits)) return seen.Gone[i];
    const bool gone = IsRunGone(id);
    if (seen.Count < RunsSeen::kKept) {
        std::memcpy(seen.Ids[seen.Count], id.data(), kRandomNameDigits);
        seen.Gone[seen.Count++] = gone;
    }
    return gone;
}

std::uint64_t PathHash(std::string_view path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

bool TakeSweep(std::string_view directory) {
    const std::uint64_t hash = PathHash(directory);
    for (int i = 0; i < g_SweptCount; ++i)
        if (g_Swept[i] == hash) return false;
    if (g_SweptCount < kSweptCapacity) g_Swept[g_SweptCount++] = hash;
    return true;
}

}  // namespace

bool IsTemporaryFileName(std::string_view name, std::string_view& runId) {
    // "." + base + "." + id + "-" + random + ".tmp", the base not empty.
    constexpr std::size_t kTail = 1 + kRandomNameDigits + 1 + kRandomNameDigits + 4;
    if (name.size() < 2 + kTail || name[0] != '.' || !name.ends_with(kTemporarySuffix)) return false;
    const std::string_view tail = name.substr(name.size() - kTail);
    if (tail[0] != '.' || tail[1 + kRandomNameDigits] != '-') return false;
    runId = tail.substr(1, kRandomNameDigits);
    return IsHexDigits(runId) && IsHexDigits(tail.substr(2 + kRandomNameDigits, kRandomNameDigits));
}

int CreateTemporaryFile(std::string_view directory, std::string_view base, char* name, std::size_t capacity) {
    if (!TakeRunLock()) return -errno;
    const int baseLength = static_cast<int>(base.size() < kBaseMost ? base.size() : kBaseMost);
    for (int attempt = 0; attempt < 8; ++attempt) {
        char random[kRandomNameDigits + 1];
        if (!MakeRandomName(random)) return -EAGAIN;
        const int length = std::snprintf(name, capacity, "%.*s.%.*s.%s-%s.tmp", static_cast<int>(directory.size()),
                                         directory.data(), baseLength, base.data(), g_Lock.Id, random);
        if (length < 0 || static_cast<std::size_t>(length) >= capacity) return -ENAMETOOLONG;
        const int fd = Retried(g_SystemCalls.Open)(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            NoteNameAdded(name);
            return fd;
        }
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}

void RemoveStaleTemporaryFiles(std::string_view directory) {
    if (!TakeSweep(directory)) return;
    char path[kHostPathCapacity];
    if (directory.size() + kEntryNameCapacity >= sizeof path) return;
    if (!directory.empty()) std::memcpy(path, directory.data(), directory.size());
    path[directory.size()] = 0;
    char room[kHostPathCapacity];
    const bool lockDirectory = directory == LockDirectory(room, sizeof room);
    DIR* dir = Retried(g_SystemCalls.Opendir)(path[0] == 0 ? "." : path);
    if (dir == nullptr) {
        if (errno != ENOENT) WarnNotSwept(directory, errno);
        return;
    }
    const uid_t user = RunUserId();
    RunsSeen seen;
    for (;;) {
        errno = 0;
        const dirent* entry = g_SystemCalls.Readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) WarnNotSwept(directory, errno);
            break;
        }
        const std::string_view name = entry->d_name;
        std::string_view id;
        const bool temporary = IsTemporaryFileName(name, id);
        // A killed run's lock that no temporary file led to.
        const bool lock = lockDirectory && !temporary && name.starts_with(kLockStem) && name.ends_with(kLockSuffix) &&
                          name.size() == kLockStem.size() + kRandomNameDigits + kLockSuffix.size() &&
                          IsHexDigits(id = name.substr(kLockStem.size(), kRandomNameDigits));
        if ((!temporary && !lock) || name.size() >= kEntryNameCapacity) continue;
        std::memcpy(path + directory.size(), name.data(), name.size() + 1);
        struct stat info;
        if (Retried(g_SystemCalls.Lstat)(path, &info) != 0) {
            // Gone meanwhile: removed by its run, or by another run's sweep.
            if (errno != ENOENT) WarnNotLookedAt(path, errno);
            continue;
        }
        if (!S_ISREG(info.st_mode) || info.st_uid != user) continue;
        if (!IsRunGone(id, seen) || lock) continue;
        if (Retried(g_SystemCalls.Unlink)(path) == 0) {
            NoteNameRemoved(path);
        } else if (errno != ENOENT) {
            WarnNotRemoved(path, errno);
        }
    }
    g_SystemCalls.Closedir(dir);  // never again: it frees the stream whatever it reports
}

void ReleaseRunLock() {
    g_SweptCount = 0;
    if (g_Lock.Fd < 0) {
        g_Lock = RunLock{};
        return;
    }
    EndSignalHold hold;
    HoldEndSignals(hold);
    Retried(g_SystemCalls.Unlink)(g_Lock.Path);
    ForgetTemporaryFile(g_Lock.Entry);
    ReleaseEndSignals(hold);
    CloseDescriptor(g_Lock.Fd);
    g_Lock = RunLock{};
}

std::string_view RunId() { return g_Lock.Id; }
