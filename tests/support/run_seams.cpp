// The run's seams in the system-call table: the screen, the disk and the clock.
#include "run_seams.h"

#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "system.h"
#include "system_calls.h"

namespace {

long long g_WriteBudget = -1;
std::string* g_ScreenInto = nullptr;
WriteObserver g_Observer = nullptr;
void* g_ObserverContext = nullptr;

// The write of a run in-process: standard output and error into a capture,
// and the regular files' writes up to a budget.
ssize_t WriteAsTestsSay(int fd, const void* bytes, std::size_t length) {
    if (g_ScreenInto != nullptr && (fd == STDOUT_FILENO || fd == STDERR_FILENO)) {
        g_ScreenInto->append(static_cast<const char*>(bytes), length);
        return static_cast<ssize_t>(length);
    }
    struct stat info;
    if (g_WriteBudget < 0 || kHostSystemCalls.Fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return kHostSystemCalls.Write(fd, bytes, length);
    if (g_WriteBudget == 0) {
        errno = ENOSPC;
        return -1;
    }
    if (static_cast<long long>(length) > g_WriteBudget) length = static_cast<std::size_t>(g_WriteBudget);
    const ssize_t written = kHostSystemCalls.Write(fd, bytes, length);
    if (written > 0) g_WriteBudget -= written;
    return written;
}

// The write, then the observer with its result.
ssize_t TestWrite(int fd, const void* bytes, std::size_t length) {
    const ssize_t written = WriteAsTestsSay(fd, bytes, length);
    if (g_Observer != nullptr) {
        const int error = errno;  // the caller looks at the write's own errno
        g_Observer(g_ObserverContext, fd, static_cast<const char*>(bytes), length, written);
        errno = error;
    }
    return written;
}

void ChooseWrite() {
    const bool replaced = g_ScreenInto != nullptr || g_WriteBudget >= 0 || g_Observer != nullptr;
    g_SystemCalls.Write = replaced ? TestWrite : kHostSystemCalls.Write;
}

}  // namespace

void SetWriteFaultAfter(long long bytes) {
    g_WriteBudget = bytes;
    ChooseWrite();
}

void SetWriteObserver(WriteObserver observer, void* context) {
    g_Observer = observer;
    g_ObserverContext = context;
    ChooseWrite();
}

ScreenCapture::ScreenCapture(std::string& into) : previous_(g_ScreenInto) {
    g_ScreenInto = &into;
    ChooseWrite();
}

ScreenCapture::~ScreenCapture() {
    g_ScreenInto = previous_;
    ChooseWrite();
}

void EndScreenCapture() {
    g_ScreenInto = nullptr;
    ChooseWrite();
}

namespace {

std::time_t g_FixedTime = 0;

std::time_t FixedTime() { return g_FixedTime; }

}  // namespace

void FixToday(const DosDate& today) {
    std::tm noon{};
    noon.tm_year = today.Year - 1900;
    noon.tm_mon = today.Month - 1;
    noon.tm_mday = today.Day;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    g_FixedTime = std::mktime(&noon);
    g_SystemCalls.Time = FixedTime;
}

void ReleaseToday() { g_SystemCalls.Time = kHostSystemCalls.Time; }
