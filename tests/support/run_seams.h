// What the tests and the fuzz targets put in the system-call table for a run
// in-process: its screen captured, a full disk after so many bytes, a write
// observer and a fixed date. Nothing here needs GoogleTest, so the fuzz
// targets build it too.
#pragma once

#include <cstddef>
#include <string>

// Through the system-call table: after `bytes` more bytes have been written
// to regular files, every such write fails as a
// full disk would (ENOSPC), one that reaches the limit writing short. A
// negative value puts the system's write back.
void SetWriteFaultAfter(long long bytes);

// Through the system-call table: called after every write, with the bytes
// offered and the call's result, so that a test can count the calls and
// bytes that reach a terminal. nullptr turns it off.
using WriteObserver = void (*)(void* context, int fd, const char* bytes, std::size_t length, long result);
void SetWriteObserver(WriteObserver observer, void* context);

struct DosDate;

// Through the system-call table's clock: the date the programs read is
// `today` (at noon, local time) until ReleaseToday.
void FixToday(const DosDate& today);
void ReleaseToday();

// Through the system-call table: what is written to standard output and
// standard error goes into `into` while the object lives, instead of out.
class ScreenCapture {
public:
    explicit ScreenCapture(std::string& into);
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

private:
    std::string* previous_;
};

// Lets standard output and error go out again, before the capture ends
// (a test whose terminal is standard error).
void EndScreenCapture();
