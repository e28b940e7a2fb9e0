// A real pseudo-terminal for the console to write to, a log of the write(2)
// calls that reach it, and a small terminal that replays the bytes, so that
// tests count what a program sends and check that it shows the screen model.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console.h"

// An 80x25 pseudo-terminal whose slave side the program writes to. Output
// processing is off, so the master receives exactly the bytes written; a
// thread reads them as they come, so that no write waits for a full buffer.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int SlaveFd() const { return slave_; }
    // Closes the slave side and gives everything the master received.
    std::string Finish();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string received_;
    std::thread reader_;
};

// One write(2) call to the terminal: what it carried, and the screen model
// and step of the program at that moment.
struct TerminalWrite {
    std::string Bytes;  // the bytes the call wrote
    std::size_t Step = 0;
    Cell Model[kScreenRows][kScreenColumns];
    int Column = 0, Row = 0;
};

// Records every write(2) to `fd` while it lives, through the platform layer's
// write hook. `step` tells which step of the test the program is in (for
// example how many scripted keys it has read).
class TerminalWriteLog {
public:
    TerminalWriteLog(int fd, const Console& console, std::function<std::size_t()> step);
    ~TerminalWriteLog();
    TerminalWriteLog(const TerminalWriteLog&) = delete;
    TerminalWriteLog& operator=(const TerminalWriteLog&) = delete;

    const std::vector<TerminalWrite>& Writes() const { return writes_; }
    std::size_t Bytes() const;
    // The calls and bytes of the writes made in `step`.
    std::size_t CallsIn(std::size_t step) const;
    std::size_t BytesIn(std::size_t step) const;

private:
    static void Observe(void* context, int fd, const char* bytes, std::size_t length, long result);
    int fd_;
    const Console& console_;
    std::function<std::size_t()> step_;
    std::vector<TerminalWrite> writes_;
};

// A terminal of 80x25 cells that understands what the console sends: UTF-8
// text, CR, LF, BS, cursor positioning and moves, clearing and colours.
// Anything else is a test failure, and so is anything but an absolute cursor
// position after a character in column 80: terminals differ in where their
// cursor then stands.
struct TerminalScreen {
    Cell Cells[kScreenRows][kScreenColumns];
    int Column = 1, Row = 1;
    std::uint8_t Attr = 0x07;
    bool CursorUnknown = false;  // a character was written in column 80

    TerminalScreen();
    void Feed(std::string_view bytes);

    // Empty when the cells (and, when asked, the cursor) match the model;
    // otherwise where they differ first.
    std::string DifferenceFrom(const Cell (&model)[kScreenRows][kScreenColumns], int column, int row,
                               bool withCursor) const;

private:
    void Put(std::uint8_t character);
    void LineFeed();
    void ExpectKnownCursor(const char* what);
    void ControlSequence(std::string_view parameters, char final);
    std::string pending_;  // an unfinished sequence or UTF-8 character
};

// A row's characters in code page 437, trailing blanks dropped.
std::string RowText(const Cell (&cells)[kScreenRows][kScreenColumns], int row);

// Replays every logged write on `shown` and checks it against the model as it
// stood when the write was made: each write must leave the terminal showing
// the whole model. The last write, which hands the terminal back, may leave
// the cursor on a fresh line.
void ExpectTerminalFollowsModel(const TerminalWriteLog& log, TerminalScreen& shown);
