// Process-level services: environment, the system date, the signal table
// and the terminal. Tests replace the date and raise a break through the
// hooks below.
#pragma once

#include <csignal>
#include <cstddef>
#include <string_view>

struct termios;

// The room for a host path and its NUL: Linux's PATH_MAX.
constexpr std::size_t kHostPathCapacity = 4096;

struct DosDate {
    int Year = 0;  // four digits
    int Month = 0;
    int Day = 0;
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later becomes its standard input, output or
// error: a list written into FILES.EZY, a screen into the configuration.
// Called first thing, before anything else is opened. False when /dev/null
// cannot be opened, which a line on standard error, if it is open, says in
// `program`'s name; the program must then end at once.
bool OpenStandardDescriptors(std::string_view program);

// True when standard output was closed at start and /dev/null stands in for it.
bool StandardOutputWasClosed();

// The value of an environment variable, or nullptr when it is not defined.
const char* ReadEnvironment(const char* name);

// The system's temporary directory (TMPDIR when it is an absolute path,
// else /tmp), with a separator at its end, in `room` when it fits.
std::string_view SystemTemporaryDirectory(char* room, std::size_t capacity);

// A temporary file without a name in the system's temporary directory,
// open for reading and writing and gone once closed; -1 when none can be made.
int CreateScratchFile();

// Sends the scratch file's bytes from its start to `sink`, in pieces; false
// when it cannot be read back.
using ScratchSink = void (*)(void* context, const char* bytes, std::size_t length);
bool ReadBackScratchFile(int fd, ScratchSink sink, void* context);

void CloseScratchFile(int fd);

// An unguessable part of a name: random bytes as lower-case hex digits.
// False when the system gives no random bytes.
constexpr std::size_t kRandomNameDigits = 16;
bool MakeRandomName(char (&out)[kRandomNameDigits + 1]);

// Today's local date.
DosDate ReadSystemDate();

// The user and group the process runs as (effective), asked of the system
// once: no program changes them while it runs. The answer is asked again
// when the table's entry for it is replaced, and after ForgetRunUser, which
// a test that becomes another user calls.
unsigned RunUserId();
unsigned RunGroupId();
void ForgetRunUser();

// ---- Signals ---------------------------------------------------------------

// The programs differ in two signals: what Ctrl-C is, and what a closed pipe is.
enum class SignalTable {
    DosScreen,  // veldorin: Ctrl-C is Ctrl-Break, a closed pipe a failed write
    Editor,     // veldconf: Ctrl-C is Ctrl-Break, SIGPIPE ends it like the other end signals
    Filter,     // veldshow: Ctrl-C and a closed pipe end it, as any filter in a pipeline
};

// The signal table of the programs:
// - SIGINT is Ctrl-Break (DosScreen, Editor): it is answered at the next
//   console output or key read ("^C", exit code 255) instead of killing the
//   process mid-write; a write that it interrupts fails, so that a write
//   blocked on a pipe nobody reads cannot keep the program from answering;
// - SIGXFSZ is ignored, and so is SIGPIPE (DosScreen), so a file size limit
//   or a reader that went away shows as a failed write, like a full disk;
// - SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM
//   and SIGPROF (and SIGPIPE under Editor, SIGINT and SIGPIPE under Filter)
//   end the program at once: this run's temporary files are removed, a
//   terminal in raw mode gets its settings back, and the signal is raised
//   again with its default action, so the parent sees the program ended by
//   it. Nothing is written on the screen.
void InstallSignalHandlers(SignalTable table = SignalTable::DosScreen);

// True once after Ctrl-Break was pressed (or requested by a test).
bool TakeBreakRequest();
void RequestBreak();

// True when a read or write that returned `done` of `asked` bytes (-1 with
// errno EINTR: none) was cut short by Ctrl-Break. It is then not resumed but
// failed (errno EINTR), so that a pipe nobody reads or a stopped terminal
// cannot keep the program from answering the break.
bool CutShortByBreak(long done, std::size_t asked);

// This run's temporary files, in a table of fixed size that an end signal's
// handler can walk without allocating: every output of a run waits there
// until the run's commit (400 area headers, the lists, the run's lock), the
// names packed in one store of kTemporaryNameBytes. Remembering returns the
// entry's number, or -1 when the table or the store is full.
constexpr int kTemporaryFileEntries = 512;
constexpr std::size_t kTemporaryNameBytes = 512 * 1024;
int RememberTemporaryFile(const char* name);
void ForgetTemporaryFile(int entry);

// Holds the end signals back while a temporary file is created and
// remembered, or renamed or removed and forgotten, so that the table never
// names a file that is not this run's. A signal that comes meanwhile is
// only noted, and acted on when the outermost hold is released; no system
// call is made unless one came.
struct EndSignalHold {
    bool WasHeld;
};
void HoldEndSignals(EndSignalHold& hold);
void ReleaseEndSignals(const EndSignalHold& hold);

// The terminal settings an end signal puts back on standard input (those
// found before raw mode); nullptr when there is nothing to put back.
void RememberTerminalSettings(const struct termios* settings);

// ---- Output ----------------------------------------------------------------

// Writes all bytes to a file descriptor, retrying after signals and partial
// writes. Returns false when a write fails.
bool WriteAll(int fd, const char* bytes, std::size_t length);

// True when the file descriptor is a terminal.
bool IsTerminal(int fd);

// True when `fd` is a terminal that shows a typed Ctrl-C itself, as "^C":
// in line mode with echo and control characters echoed.
bool TerminalEchoesControlCharacters(int fd);

// The size of the terminal on `fd`; false when it cannot be told.
bool ReadTerminalSize(int fd, int& columns, int& rows);

// Writes one line to standard error, for messages that must not mix with the
// screen: UTF-8, its control characters shown as escapes (see ShownText).
void WriteErrorLine(std::string_view line);

// Writes the warning line "<program>: <before><path>: <reason><after>" with
// WriteErrorLine, the reason the system's text for `error`: the one shape of
// a failure the run goes on after (a file it cannot remove, a directory it
// cannot sweep, a lock it cannot take).
void WriteSystemWarning(std::string_view before, std::string_view path, int error, std::string_view after = {});

// Writes text to standard output as it is (the answers to --help and
// --version); false when the write failed.
bool WriteStandardOutputText(std::string_view text);
