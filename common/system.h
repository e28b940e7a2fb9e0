// Process-level services: environment, the system date and Ctrl-Break.
// Tests replace the date and raise a break through the hooks below.
#pragma once

#include <cstddef>
#include <string_view>

struct DosDate {
    int Year = 0;  // four digits
    int Month = 0;
    int Day = 0;
};

// The value of an environment variable, or nullptr when it is not defined.
const char* ReadEnvironment(const char* name);

// Today's local date.
DosDate ReadSystemDate();

// Catches SIGINT so that Ctrl-Break can be answered at the next console
// output or key read instead of killing the process mid-write.
void InstallBreakHandler();

// True once after Ctrl-Break was pressed (or requested by a test).
bool TakeBreakRequest();
void RequestBreak();

// Writes all bytes to a file descriptor, retrying after signals and partial
// writes. Returns false when a write fails.
bool WriteAll(int fd, const char* bytes, std::size_t length);

// Test hook: called after every write(2) that WriteAll makes, with the bytes
// it offered and the call's result, so that a test can count the calls and
// bytes that reach a terminal. nullptr (the default) turns it off.
using WriteObserver = void (*)(void* context, int fd, const char* bytes, std::size_t length, long result);
void SetWriteObserver(WriteObserver observer, void* context);
// Catches SIGTERM and SIGHUP so that an interactive program can put its
// terminal back in order before it ends, at its next key read.
void InstallEndSignalHandlers();

// The number of a caught SIGTERM or SIGHUP, once; 0 when none arrived.
int TakeEndSignal();

// True when the file descriptor is a terminal.
bool IsTerminal(int fd);

// The size of the terminal on `fd`; false when it cannot be told.
bool ReadTerminalSize(int fd, int& columns, int& rows);

// Writes one line to standard error, for messages that must not mix with the screen.
void WriteErrorLine(std::string_view line);
