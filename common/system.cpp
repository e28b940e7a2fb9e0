// Environment, date, signals and the terminal on Linux.
#include "system.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <span>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "shown_text.h"
#include "system_calls.h"

namespace {

volatile std::sig_atomic_t g_BreakRequested = 0;

bool g_StandardOutputWasClosed = false;

// The signals that end a run at once, with the cleanup below.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
// Under SignalTable::Editor SIGPIPE is among them, under SignalTable::Filter
// SIGINT and SIGPIPE.
constexpr int kEditorEndSignals[] = {SIGPIPE};
constexpr int kFilterEndSignals[] = {SIGINT, SIGPIPE};
SignalTable g_Table = SignalTable::DosScreen;

// The end signals the table adds to kEndSignals.
std::span<const int> ExtraEndSignals() {
    switch (g_Table) {
        case SignalTable::DosScreen: break;
        case SignalTable::Editor: return kEditorEndSignals;
        case SignalTable::Filter: return kFilterEndSignals;
    }
    return {};
}

// An entry is filled before it is marked in use and marked free before it is
// reused, so the handler only ever sees whole names. Its name lies in
// g_TemporaryNames at At, in room of Room bytes that stay the entry's: a
// free entry is taken again for a name that fits its room, and only a name
// that fits none takes new room at the store's end. The outputs' names are
// alike in length, so the store grows with the most files pending at once.
struct TemporaryEntry {
    volatile std::sig_atomic_t InUse;
    std::size_t At;
    std::size_t Room;
};
TemporaryEntry g_Temporary[kTemporaryFileEntries];
char g_TemporaryNames[kTemporaryNameBytes];
std::size_t g_TemporaryNamesUsed = 0;
int g_TemporaryEntriesUsed = 0;  // entries that have room: those below it
int g_TemporaryEntriesFree = 0;  // of those, the ones whose file is forgotten: a new name looks among them

struct termios g_Terminal;
volatile std::sig_atomic_t g_TerminalRemembered = 0;

// Set while the temporary-file table is being changed; an end signal that
// comes then is kept in g_EndPending for the release of the hold.
volatile std::sig_atomic_t g_EndHeld = 0;
volatile std::sig_atomic_t g_EndPending = 0;

void OnInterrupt(int) { g_BreakRequested = 1; }

// Only async-signal-safe calls: unlink, tcsetattr, sigaction, raise, each
// read from the system-call table.
void OnEndSignal(int signal) {
    if (g_EndHeld) {
        g_EndPending = signal;
        return;
    }
    for (int i = 0; i < g_TemporaryEntriesUsed; ++i)
        if (g_Temporary[i].InUse) Retried(g_SystemCalls.Unlink)(g_TemporaryNames + g_Temporary[i].At);
    if (g_TerminalRemembered) Retried(g_SystemCalls.Tcsetattr)(STDIN_FILENO, TCSANOW, &g_Terminal);
    // With the default action back, the signal stays blocked until the
    // handler returns and then ends the process.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    g_SystemCalls.Sigaction(signal, &standard, nullptr);
    g_SystemCalls.Raise(signal);
}

void EndSignalSet(sigset_t& set) {
    sigemptyset(&set);
    for (int signal : kEndSignals) sigaddset(&set, signal);
    for (int signal : ExtraEndSignals()) sigaddset(&set, signal);
}

}  // namespace

namespace {

bool OpenClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (Retried(g_SystemCalls.Fcntl)(fd, F_GETFD, 0) != -1 || errno != EBADF) continue;
        // The lower descriptors are open, so the lowest free one is this one.
        const int opened = Retried(g_SystemCalls.Open)("/dev/null", O_RDWR | O_NOCTTY, 0);
        if (opened < 0) return false;
        if (opened != fd) {
            const bool moved = Retried(g_SystemCalls.Dup2)(opened, fd) == fd;
            CloseDescriptor(opened);
            if (!moved) return false;
        }
        if (fd == STDOUT_FILENO) g_StandardOutputWasClosed = true;
    }
    return true;
}

}  // namespace

bool OpenStandardDescriptors(std::string_view program) {
    if (OpenClosedStandardDescriptors()) return true;
    std::string line(program);
    line += ": /dev/null cannot be opened for a closed standard input, output or error";
    WriteErrorLine(line);
    return false;
}

bool StandardOutputWasClosed() { return g_StandardOutputWasClosed; }

const char* ReadEnvironment(const char* name) { return std::getenv(name); }

DosDate ReadSystemDate() {
    const std::time_t now = g_SystemCalls.Time();
    std::tm local{};
    localtime_r(&now, &local);
    return DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void InstallSignalHandlers(SignalTable table) {
    g_Table = table;
    if (table != SignalTable::Filter) {
        struct sigaction interrupt {};
        interrupt.sa_handler = OnInterrupt;
        sigemptyset(&interrupt.sa_mask);
        // No SA_RESTART: a blocking read returns so the break is seen at once.
        interrupt.sa_flags = 0;
        g_SystemCalls.Sigaction(SIGINT, &interrupt, nullptr);
    }

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (table == SignalTable::DosScreen) g_SystemCalls.Sigaction(SIGPIPE, &ignore, nullptr);
    g_SystemCalls.Sigaction(SIGXFSZ, &ignore, nullptr);

    struct sigaction end {};
    end.sa_handler = OnEndSignal;
    // A second end signal waits until the first one's cleanup is done. The
    // handler returns only while a hold is on, and then what it broke into
    // goes on.
    EndSignalSet(end.sa_mask);
    end.sa_flags = SA_RESTART;
    for (int signal : kEndSignals) g_SystemCalls.Sigaction(signal, &end, nullptr);
    for (int signal : ExtraEndSignals()) g_SystemCalls.Sigaction(signal, &end, nullptr);
}

bool TakeBreakRequest() {
    if (!g_BreakRequested) return false;
    g_BreakRequested = 0;
    return true;
}

void RequestBreak() { g_BreakRequested = 1; }

bool CutShortByBreak(long done, std::size_t asked) {
    if (!g_BreakRequested) return false;
    if (done < 0 ? errno != EINTR : static_cast<std::size_t>(done) >= asked) return false;
    errno = EINTR;
    return true;
}

int RememberTemporaryFile(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length >= kHostPathCapacity) return -1;
    int chosen = -1;
    // Where no entry is free, as while a run's outputs wait for its commit,
    // none is looked at: the table is not walked for every name.
    for (int i = 0; i < g_TemporaryEntriesUsed && chosen < 0 && g_TemporaryEntriesFree > 0; ++i)
        if (!g_Temporary[i].InUse && g_Temporary[i].Room > length) chosen = i;
    if (chosen >= 0) --g_TemporaryEntriesFree;
    if (chosen < 0) {
        if (g_TemporaryEntriesUsed == kTemporaryFileEntries || kTemporaryNameBytes - g_TemporaryNamesUsed <= length)
            return -1;
        chosen = g_TemporaryEntriesUsed;
        g_Temporary[chosen].InUse = 0;
        g_Temporary[chosen].At = g_TemporaryNamesUsed;
        g_Temporary[chosen].Room = length + 1;
        g_TemporaryNamesUsed += length + 1;
        // The handler walks the new entry only once its room is set.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        ++g_TemporaryEntriesUsed;
    }
    TemporaryEntry& entry = g_Temporary[chosen];
    std::memcpy(g_TemporaryNames + entry.At, name, length + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    entry.InUse = 1;
    return chosen;
}

void ForgetTemporaryFile(int entry) {
    if (entry < 0 || entry >= g_TemporaryEntriesUsed || g_Temporary[entry].InUse == 0) return;
    g_Temporary[entry].InUse = 0;
    ++g_TemporaryEntriesFree;
}

void HoldEndSignals(EndSignalHold& hold) {
    hold.WasHeld = g_EndHeld != 0;
    g_EndHeld = 1;
    // The table is changed only after the handler can see the hold.
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ReleaseEndSignals(const EndSignalHold& hold) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (hold.WasHeld) return;
    g_EndHeld = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // One that came meanwhile ends the run now, through the handler; one that
    // comes from here on finds no hold and does so itself.
    const int pending = g_EndPending;
    if (pending != 0) g_SystemCalls.Raise(pending);
}

void RememberTerminalSettings(const struct termios* settings) {
    g_TerminalRemembered = 0;
    if (settings == nullptr) return;
    g_Terminal = *settings;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_TerminalRemembered = 1;
}

bool IsTerminal(int fd) { return g_SystemCalls.Isatty(fd) == 1; }

bool TerminalEchoesControlCharacters(int fd) {
    struct termios settings;
    if (g_SystemCalls.Isatty(fd) != 1 || Retried(g_SystemCalls.Tcgetattr)(fd, &settings) != 0) return false;
    const tcflag_t echoes = ECHO | ECHOCTL | ISIG;
    return (settings.c_lflag & echoes) == echoes;
}

bool WriteAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = g_SystemCalls.Write(fd, bytes, length);
        if (CutShortByBreak(written, length)) return false;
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

bool ReadTerminalSize(int fd, int& columns, int& rows) {
    unsigned short wide = 0, high = 0;
    if (Retried(g_SystemCalls.GetWindowSize)(fd, wide, high) != 0 || wide == 0 || high == 0) return false;
    columns = wide;
    rows = high;
    return true;
}

std::string_view SystemTemporaryDirectory(char* room, std::size_t capacity) {
    const char* value = ReadEnvironment("TMPDIR");
    if (value == nullptr || value[0] != '/') value = "/tmp";
    const int length = std::snprintf(room, capacity, "%s/", value);
    if (length < 0 || static_cast<std::size_t>(length) >= capacity) return "/tmp/";
    return std::string_view(room, static_cast<std::size_t>(length));
}

int CreateScratchFile() {
    char room[kHostPathCapacity];
    const std::string_view directory = SystemTemporaryDirectory(room, sizeof room - 32);
    std::string path(directory);
    const int fd = Retried(g_SystemCalls.Open)(path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // A file system without unnamed files: a named one of unguessable name, removed at once.
    char random[kRandomNameDigits + 1];
    if (!MakeRandomName(random)) return -1;
    path += ".veldorin-";
    path += random;
    // Held against the end signals from its making to its removal, so that
    // no name of it outlives the run; one that cannot be removed is not used.
    EndSignalHold hold;
    HoldEndSignals(hold);
    int named = Retried(g_SystemCalls.Open)(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (named >= 0 && Retried(g_SystemCalls.Unlink)(path.c_str()) != 0) {
        CloseDescriptor(named);
        named = -1;
    }
    ReleaseEndSignals(hold);
    return named;
}

namespace {

// The ids as asked, and through which entries of the table.
struct AskedRunUser {
    uid_t (*UserVia)() = nullptr;
    gid_t (*GroupVia)() = nullptr;
    uid_t User = 0;
    gid_t Group = 0;
};
AskedRunUser g_RunUser;

}  // namespace

unsigned RunUserId() {
    if (g_RunUser.UserVia != g_SystemCalls.Geteuid) {
        g_RunUser.User = g_SystemCalls.Geteuid();
        g_RunUser.UserVia = g_SystemCalls.Geteuid;
    }
    return g_RunUser.User;
}

unsigned RunGroupId() {
    if (g_RunUser.GroupVia != g_SystemCalls.Getegid) {
        g_RunUser.Group = g_SystemCalls.Getegid();
        g_RunUser.GroupVia = g_SystemCalls.Getegid;
    }
    return g_RunUser.Group;
}

void ForgetRunUser() { g_RunUser = {}; }

bool MakeRandomName(char (&out)[kRandomNameDigits + 1]) {
    unsigned char bytes[kRandomNameDigits / 2];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t count = Retried(g_SystemCalls.Getrandom)(bytes + got, sizeof bytes - got);
        if (count <= 0) return false;
        got += static_cast<std::size_t>(count);
    }
    constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    out[kRandomNameDigits] = 0;
    return true;
}

bool ReadBackScratchFile(int fd, ScratchSink sink, void* context) {
    if (Retried(g_SystemCalls.Lseek)(fd, 0, SEEK_SET) != 0) return false;
    char piece[16384];
    for (;;) {
        const ssize_t got = g_SystemCalls.Read(fd, piece, sizeof piece);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sink(context, piece, static_cast<std::size_t>(got));
    }
}

void CloseScratchFile(int fd) {
    if (fd >= 0) CloseDescriptor(fd);
}

void WriteSystemWarning(std::string_view before, std::string_view path, int error, std::string_view after) {
    std::string line = program_invocation_short_name;
    line += ": ";
    line.append(before);
    line.append(path);
    line += ": ";
    line += std::strerror(error);
    line.append(after);
    WriteErrorLine(line);
}

bool WriteStandardOutputText(std::string_view text) { return WriteAll(STDOUT_FILENO, text.data(), text.size()); }

void WriteErrorLine(std::string_view line) {
    // Names and arguments in it reach the terminal as text, never as commands.
    std::string text = ShownText(line, TextCoding::Utf8, TextCoding::Utf8);
    text += '\n';
    // Whole, whatever interrupts it; a standard error that fails is not told anywhere.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = g_SystemCalls.Write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}
