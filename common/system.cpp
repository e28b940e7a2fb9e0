// Environment, date and Ctrl-Break on Linux.
#include "system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_BreakRequested = 0;

void OnInterrupt(int) { g_BreakRequested = 1; }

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

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool WriteAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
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
