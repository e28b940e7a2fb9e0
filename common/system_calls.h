// The one table of the system calls that the platform layer makes: files,
// directories, the console, the keyboard, the clock, the random bytes of
// temporary names, the signals and the user the run is. Every system call
// of common/ goes through g_SystemCalls, so that a test can replace an entry
// (to fail, write short or interrupt a chosen call, to fix the date, to
// script the terminal) without a hook in the code that makes the call; the
// end signal's handler reads its entries too, a plain read of a pointer.
// ResetSystemCalls puts the system's own calls back.
//
// Outside the table are only library calls that make no system call of
// their own or whose files the library opens itself: getenv reads the
// process's environment in memory, sigemptyset and sigaddset fill a set in
// memory, localtime_r reads the time zone's file and libtinfo's setupterm
// the terminal's entry through the C library's own opens, and atexit only
// registers a function.
#pragma once

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <dirent.h>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <termios.h>
#include <type_traits>

struct SystemCalls {
    int (*Open)(const char* path, int flags, mode_t mode);
    ssize_t (*Read)(int fd, void* bytes, std::size_t length);
    ssize_t (*Write)(int fd, const void* bytes, std::size_t length);
    ssize_t (*Pread)(int fd, void* bytes, std::size_t length, off_t at);
    off_t (*Lseek)(int fd, off_t at, int whence);
    int (*Close)(int fd);
    int (*Fdatasync)(int fd);
    // Starts the write-back of a file's dirty pages (SYNC_FILE_RANGE_WRITE) without waiting for it.
    int (*SyncFileRange)(int fd, off_t at, off_t length, unsigned flags);
    int (*Ftruncate)(int fd, off_t length);
    int (*Rename)(const char* from, const char* to);
    int (*Link)(const char* from, const char* to);
    int (*Unlink)(const char* path);
    int (*Fchmod)(int fd, mode_t mode);
    int (*Fchown)(int fd, uid_t owner, gid_t group);
    int (*Fstat)(int fd, struct stat* info);
    int (*Fstatvfs)(int fd, struct statvfs* info);
    int (*Fallocate)(int fd, int mode, off_t at, off_t length);
    ssize_t (*Llistxattr)(const char* path, char* names, std::size_t capacity);
    ssize_t (*Lgetxattr)(const char* path, const char* name, void* value, std::size_t capacity);
    int (*Fsetxattr)(int fd, const char* name, const void* value, std::size_t length, int flags);
    int (*Lstat)(const char* path, struct stat* info);
    int (*Stat)(const char* path, struct stat* info);
    int (*Faccessat)(int directory, const char* path, int mode, int flags);
    ssize_t (*Readlink)(const char* path, char* target, std::size_t capacity);
    int (*Fcntl)(int fd, int command, int argument);
    int (*Flock)(int fd, int operation);
    int (*Dup2)(int from, int to);
    DIR* (*Opendir)(const char* path);
    dirent* (*Readdir)(DIR* directory);
    int (*Closedir)(DIR* directory);
    mode_t (*Umask)(mode_t mask);
    int (*Poll)(pollfd* fds, nfds_t count, int timeoutMs);
    int (*Isatty)(int fd);
    int (*Tcgetattr)(int fd, termios* settings);
    int (*Tcsetattr)(int fd, int when, const termios* settings);
    int (*GetWindowSize)(int fd, unsigned short& columns, unsigned short& rows);  // ioctl TIOCGWINSZ
    std::time_t (*Time)();
    ssize_t (*Getrandom)(void* bytes, std::size_t length);
    // Who the run is: whose links it follows, whose files it may give away.
    uid_t (*Geteuid)();
    gid_t (*Getegid)();
    int (*Getgroups)(int capacity, gid_t* groups);
    // The signal table: what a signal does, and a signal the run sends itself.
    int (*Sigaction)(int signal, const struct sigaction* action, struct sigaction* old);
    int (*Raise)(int signal);
};

extern SystemCalls g_SystemCalls;

// The system's own calls, as the table starts.
extern const SystemCalls kHostSystemCalls;

void ResetSystemCalls();

// An entry of the table that is called again while it fails with EINTR, as
// a signal that only interrupted a call is no failure (an end signal ends the
// run from its handler before the call returns, so a retry never delays it):
// Retried(g_SystemCalls.Stat)(path, &info). Reads and writes, where
// Ctrl-Break must cut a wait short, and close and closedir, which must never
// be repeated, are called as they are.
template <typename Result, typename... Arguments>
auto Retried(Result (*call)(Arguments...)) {
    return [call](Arguments... arguments) -> Result {
        for (;;) {
            const Result result = call(arguments...);
            bool failed = false;
            if constexpr (std::is_pointer_v<Result>) {
                failed = result == nullptr;
            } else {
                failed = result == static_cast<Result>(-1);
            }
            if (!failed || errno != EINTR) return result;
        }
    };
}

// Closes a descriptor. Linux releases it even when close reports EINTR, so
// that is no failure and the call is not repeated.
inline int CloseDescriptor(int fd) {
    const int result = g_SystemCalls.Close(fd);
    return result == 0 || errno == EINTR ? 0 : -1;
}
