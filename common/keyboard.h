// The keyboard of the setup editor, read as the PC's keyboard is read: an
// ordinary key gives its character code, an extended key (arrows, function
// keys, Ctrl-End) gives 0 and then its scan code at the next read.
//
// A terminal sends byte sequences instead. They are decoded through the
// terminal's terminfo entry and the common xterm, rxvt and Linux console
// forms that entries often lack; a lone Esc is told from the start of a
// sequence by a short wait. Typed UTF-8 reaches the program as code page 437.
// The terminal is in raw mode while the keyboard is open and is put back on
// every way out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Console;

// Extended keys as their PC scan codes.
constexpr int kScanF1 = 59;
constexpr int kScanUp = 72;
constexpr int kScanDown = 80;
constexpr int kScanEnd = 79;
constexpr int kScanF10 = 68;
constexpr int kScanCtrlEnd = 117;

// One key sequence of the terminal: the character code it gives, or 0 and
// the scan code for an extended key.
struct KeySequence {
    char Bytes[16] = {};
    std::uint8_t Length = 0;
    std::uint8_t Code = 0;
    std::uint8_t Scan = 0;
};

constexpr int kTerminfoKeyCapacity = 48;

struct Keyboard {
    bool Open = false;
    int PendingScan = -1;  // the second code of an extended key
    int PushedBack = -1;   // a byte read past a broken sequence, to be read again

    // The sequences the terminfo entry names for the keys the program knows.
    KeySequence Terminfo[kTerminfoKeyCapacity];
    int TerminfoCount = 0;
    // The terminal sends the same for Ctrl-End as for End: its terminfo entry
    // names no Ctrl-End of its own (the Linux console, many SSH clients).
    bool EndIsCtrlEnd = false;
};

enum class KeyboardCheck { Ready, NotATerminal, TooSmall };

// Puts the terminal into raw mode for key reading and loads the terminfo
// keys. Refuses when standard input or output is not a terminal or the
// terminal is smaller than 80x25 (`columns` and `rows` give its size).
KeyboardCheck OpenKeyboard(Keyboard& keyboard, int& columns, int& rows);

// Puts the terminal back as it was found. Safe to call more than once.
void CloseKeyboard(Keyboard& keyboard);

// Ends the screen's frame, then waits for one key. Ctrl-C is Ctrl-Break:
// "^C", a line break and exit code 255. A terminal that went away ends the
// run with 129, as SIGHUP would; the end signals themselves are the signal
// table's (system.h).
int ReadKey(Console& console, Keyboard& keyboard);

// The terminfo entry of `terminalName` (nullptr: $TERM) as key sequences;
// returns how many were stored in `table`, 0 when there is no such entry.
int LoadTerminfoKeys(const char* terminalName, KeySequence* table, int capacity);
