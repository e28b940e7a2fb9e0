// Environment, date and Ctrl-Break on Linux.
#include "system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_BreakRequested = 0;

volatile std::sig_atomic_t g_EndSignal = 0;

WriteObserver g_WriteObserver = nullptr;
void* g_WriteObserverContext = nullptr;

void OnInterrupt(int) { g_BreakRequested = 1; }

void OnEndSignal(int signal) { g_EndSignal = signal; }

}  // namespace

const char* ReadEnvironment(const char* name) { return std::getenv(name); }

DosDate ReadSystemDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void InstallBreakHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read returns so the break is seen at once.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

bool TakeBreakRequest() {
    if (!g_BreakRequested) return false;
    g_BreakRequested = 0;
    return true;
}

void RequestBreak() { g_BreakRequested = 1; }

void InstallEndSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

int TakeEndSignal() {
    const int signal = g_EndSignal;
    g_EndSignal = 0;
    return signal;
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool WriteAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (g_WriteObserver != nullptr) {
            const int error = errno;  // the retry below looks at the write's own errno
            g_WriteObserver(g_WriteObserverContext, fd, bytes, length, written);
            errno = error;
        }
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

void SetWriteObserver(WriteObserver observer, void* context) {
    g_WriteObserver = observer;
    g_WriteObserverContext = context;
}

bool ReadTerminalSize(int fd, int& columns, int& rows) {
    struct winsize size {};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

void WriteErrorLine(std::string_view line) {
    std::string text(line);
    text += '\n';
    const ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}
