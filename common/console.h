// The text screen of both programs: an 80x25 cell model with the PC's
// semantics (wrap after column 80, scroll at row 25, colour attributes),
// rendered as it changes to a real terminal or, when stdout is not a
// terminal, as plain lines.
//
// Plain rendering is for cron, pipes and logs: no control sequences at all.
// Each row the program writes becomes one output line as it stands when the
// cursor leaves it (or when the program writes over it again from its start),
// trailing blanks dropped; rows skipped by a cursor move appear as empty
// lines; clearing the screen prints nothing. A log thus reads top to bottom
// as the screen would have.
//
// Terminal rendering sends frames: the cells that differ from what the
// terminal shows, each reached by the shortest cursor move, then the cursor,
// all in one write. A program that holds frames (HoldFrames) decides where a
// frame ends (EndFrame; the setup editor before every key read); otherwise
// every text operation is a frame of its own. The end of the program always
// sends the last frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

enum class ConsoleMode { Plain, Terminal };

// PC text attribute: background in the high nibble (0-7), foreground in the low one.
struct Cell {
    std::uint8_t Char = ' ';
    std::uint8_t Attr = 0x07;
};

struct Console {
    Cell Cells[kScreenRows][kScreenColumns];
    int Column = 1;  // cursor, both counted from 1
    int Row = 1;
    std::uint8_t Attr = 0x07;
    ConsoleMode Mode = ConsoleMode::Plain;

    // Plain rendering: whether the cursor's row holds unprinted writes, where
    // those writes began, and the last row printed (for the empty lines of skipped rows).
    bool RowPending = false;
    int PendingStartColumn = 0;
    int LastPrintedRow = 0;

    // Terminal rendering: what the terminal shows now, to send only changes.
    Cell Shown[kScreenRows][kScreenColumns];
    bool ShownKnown = false;
    int ShownColumn = 0, ShownRow = 0;  // column 0: after column 80, where terminals differ
    std::uint8_t ShownAttr = 0xFF;
    // Changes wait for EndFrame instead of going out after each operation.
    bool HoldFrames = false;
    // The model changed since the last frame; a clear of the screen is among the changes.
    bool FramePending = false;
    bool ClearPending = false;
    std::uint8_t ClearAttr = 0x07;
    // Light gray on black shown in the terminal's own colours, so that plain
    // text stays readable on a terminal with a light background.
    bool GrayAsTerminalDefault = false;

    // Output waiting to be written.
    // Room for the costliest frame of the whole screen (every cell in colours
    // of its own, about 26 KB), so that a frame is one write.
    char Out[32768];
    std::size_t OutLength = 0;
    bool OutputFailed = false;
    int OutputError = 0;  // the system's error number of the failed write
    // Where the screen goes: stdout, or stderr once stdout carries a list.
    int ScreenFd = 1;
    // Plain output held back until the program knows whether stdout carries a list.
    bool HoldOutput = false;
    // Quiet (--quiet): nothing goes out until the end of the run decides
    // whether the screen is shown (EndQuiet). Plain output that outgrows Out
    // waits in a scratch file, so memory stays the same for a run of any
    // length; a terminal is drawn once, as the screen stands at the end.
    bool Quiet = false;
    int QuietFd = -1;
    // Ctrl-Break clears the screen before its "^C", as the setup editor's
    // other ways out leave no form behind.
    bool ClearAtBreak = false;
};

// Plain when stdout is not a terminal, Terminal otherwise.
ConsoleMode DetectConsoleMode();

// Sets the console to an empty screen, light gray on black, cursor at (1, 1).
void InitConsole(Console& console, ConsoleMode mode);

void ClearScreen(Console& console);
void GotoXY(Console& console, int column, int row);
void WriteText(Console& console, std::string_view cp437);
void LineBreak(Console& console);
void WriteLine(Console& console, std::string_view cp437);

// Writes a line that must stay one line, such as the run-time error report,
// so that a log search finds it whole: on a line of its own, then a line
// break. The plain rendering prints it as one line whatever its length; a
// terminal wraps it as the screen does.
void WriteWholeLine(Console& console, std::string_view cp437);
void SetTextColor(Console& console, int color);
void SetBackground(Console& console, int color);

// Bytes of a text file that goes to standard output (a list with an empty
// file name). Plain: passed through unchanged in order with the screen lines.
// Terminal: shown on the screen at the cursor, CR LF as a line break, as DOS would.
void WriteStandardOutput(Console& console, std::string_view bytes);

// Ends HoldOutput: what was held, and everything after it, goes to standard
// error when `toStandardError` (stdout then carries a list and nothing else),
// else to stdout.
void ReleaseOutput(Console& console, bool toStandardError);

// Ends Quiet at the end of the run: with `show`, everything held is sent (the
// plain lines in order, or the whole screen drawn on a terminal), as the run
// would have shown it; otherwise it is dropped and nothing is written.
void EndQuiet(Console& console, bool show);

// Terminal rendering: sends what changed since the last frame, and the
// cursor, in one write. Nothing when the screen did not change; nothing in
// plain rendering, which prints rows as the cursor leaves them.
void EndFrame(Console& console);

// Sends everything pending to the terminal or stdout, the frame so far
// included. Plain rendering also prints the row under the cursor if it holds
// writes (used when the program ends). Returns false when writing to stdout failed.
bool FlushConsole(Console& console, bool endOfProgram = false);

// Ctrl-Break: when a break was requested, writes "^C" and a line break at the
// cursor and ends the program with exit code 255. Every output operation
// checks. A terminal that echoed the Ctrl-C itself gets the line break only.
void CheckBreak(Console& console);
