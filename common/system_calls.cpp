// The system's own calls behind the table of system_calls.h.
#include "system_calls.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Fills a table of function pointers with the host's calls and keeps two copies: a constant one
// and the live one that callers go through. Calls whose signature already matches their entry are
// stored directly, while the small wrappers here adapt the others, such as the variadic open and
// fcntl. Results and errno pass through unchanged, so retrying is left to the caller.
int HostOpen(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
ssize_t HostRead(int fd, void* bytes, std::size_t length) { return read(fd, bytes, length); }
ssize_t HostWrite(int fd, const void* bytes, std::size_t length) { return write(fd, bytes, length); }
ssize_t HostPread(int fd, void* bytes, std::size_t length, off_t at) { return pread(fd, bytes, length, at); }
int HostSyncFileRange(int fd, off_t at, off_t length, unsigned flags) { return sync_file_range(fd, at, length, flags); }
// The argument is an int, so commands that take a pointer, such as F_SETLK, cannot go through this
// entry.
int HostFcntl(int fd, int command, int argument) { return fcntl(fd, command, argument); }

// On failure columns and rows keep their old values; on success either may still be 0, when the
// terminal has no size set.
int HostGetWindowSize(int fd, unsigned short& columns, unsigned short& rows) {
    struct winsize size {};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return -1;
    columns = size.ws_col;
    rows = size.ws_row;
    return 0;
}

std::time_t HostTime() { return std::time(nullptr); }

// Flags of 0 make the call wait until the kernel's random pool is ready.
ssize_t HostGetrandom(void* bytes, std::size_t length) { return getrandom(bytes, length, 0); }

}  // namespace

// Designated initialisers must follow the member order of SystemCalls; an entry left out would be
// a null pointer.
const SystemCalls kHostSystemCalls = {
    .Open = HostOpen,
    .Read = HostRead,
    .Write = HostWrite,
    .Pread = HostPread,
    .Lseek = lseek,
    .Close = close,
    .Fdatasync = fdatasync,
    .SyncFileRange = HostSyncFileRange,
    .Ftruncate = ftruncate,
    .Rename = rename,
    .Link = link,
    .Unlink = unlink,
    .Fchmod = fchmod,
    .Fchown = fchown,
    .Fstat = fstat,
    .Fstatvfs = fstatvfs,
    .Fallocate = fallocate,
    .Llistxattr = llistxattr,
    .Lgetxattr = lgetxattr,
    .Fsetxattr = fsetxattr,
    .Lstat = lstat,
    .Stat = stat,
    .Faccessat = faccessat,
    .Readlink = readlink,
    .Fcntl = HostFcntl,
    .Flock = flock,
    .Dup2 = dup2,
    .Opendir = opendir,
    .Readdir = readdir,
    .Closedir = closedir,
    .Umask = umask,
    .Poll = poll,
    .Isatty = isatty,
    .Tcgetattr = tcgetattr,
    .Tcsetattr = tcsetattr,
    .GetWindowSize = HostGetWindowSize,
    .Time = HostTime,
    .Getrandom = HostGetrandom,
    .Geteuid = geteuid,
    .Getegid = getegid,
    .Getgroups = getgroups,
    .Sigaction = sigaction,
    .Raise = raise,
};

SystemCalls g_SystemCalls = kHostSystemCalls;

void ResetSystemCalls() { g_SystemCalls = kHostSystemCalls; }
