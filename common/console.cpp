// The 80x25 screen model and its two renderings.
#include "console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "cp437.h"
#include "program_exit.h"
#include "system.h"

namespace {

// ---- Output buffer -------------------------------------------------------

void Deliver(Console& console, const char* bytes, std::size_t length) {
    if (!console.OutputFailed && !WriteAll(console.ScreenFd, bytes, length)) {
        console.OutputFailed = true;
        console.OutputError = errno;
    }
}

void DeliverPiece(void* console, const char* bytes, std::size_t length) {
    Deliver(*static_cast<Console*>(console), bytes, length);
}

// Sends what a quiet run kept in its scratch file, and closes it.
void DeliverKeptQuietly(Console& console) {
    if (console.QuietFd < 0) return;
    ReadBackScratchFile(console.QuietFd, DeliverPiece, &console);
    CloseScratchFile(console.QuietFd);
    console.QuietFd = -1;
}

// A full buffer of a quiet run goes to its scratch file. False when there is
// none to be had: the run is then no longer quiet, so no line is lost.
bool KeepQuietly(Console& console) {
    if (console.QuietFd < 0) console.QuietFd = CreateScratchFile();
    if (console.QuietFd >= 0 && WriteAll(console.QuietFd, console.Out, console.OutLength)) {
        console.OutLength = 0;
        return true;
    }
    console.Quiet = false;
    DeliverKeptQuietly(console);
    return false;
}

void SendOut(Console& console) {
    if (console.OutLength == 0) return;
    const bool full = console.OutLength == sizeof console.Out;
    if (console.Quiet && (!full || KeepQuietly(console))) return;
    if (console.HoldOutput && !full) return;
    Deliver(console, console.Out, console.OutLength);
    console.OutLength = 0;
}

void Emit(Console& console, std::string_view bytes) {
    while (!bytes.empty()) {
        if (console.OutLength == sizeof console.Out) SendOut(console);
        const std::size_t room = sizeof console.Out - console.OutLength;
        const std::size_t part = bytes.size() < room ? bytes.size() : room;
        std::memcpy(console.Out + console.OutLength, bytes.data(), part);
        console.OutLength += part;
        bytes.remove_prefix(part);
    }
}

void EmitCp437(Console& console, std::uint8_t byte) {
    char utf8[4];
    Emit(console, std::string_view(utf8, Cp437ToUtf8(byte, utf8)));
}

// The decimal digits of a number from 0 up, in `digits`; returns how many.
std::size_t FormatNumber(int value, char (&digits)[12]) {
    char reversed[12];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (std::size_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    return count;
}

void EmitNumber(Console& console, int value) {
    char digits[12];
    Emit(console, std::string_view(digits, FormatNumber(value, digits)));
}

// ---- Plain rendering -----------------------------------------------------

void PrintRow(Console& console, int row) {
    // Rows the cursor jumped over without writing read as empty lines.
    for (int skipped = console.LastPrintedRow + 1; skipped < row; ++skipped) Emit(console, "\n");
    const Cell* cells = console.Cells[row - 1];
    int length = kScreenColumns;
    while (length > 0 && (cells[length - 1].Char == ' ' || cells[length - 1].Char == 0)) --length;
    for (int column = 0; column < length; ++column) EmitCp437(console, cells[column].Char);
    Emit(console, "\n");
    console.LastPrintedRow = row;
    console.RowPending = false;
    // A log should show progress as it happens, so each line goes out at once.
    SendOut(console);
}

void LeaveRowPlain(Console& console) {
    if (console.Mode == ConsoleMode::Plain && console.RowPending) PrintRow(console, console.Row);
}

// ---- Terminal rendering: colours ----------------------------------------

// PC colour numbers in the order of the terminal's ANSI colours.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void EmitAttr(Console& console, std::uint8_t attr) {
    console.ShownAttr = attr;
    if (console.GrayAsTerminalDefault && attr == 0x07) {
        Emit(console, "\x1b[0m");
        return;
    }
    const int foreground = attr & 0x0F;
    const int background = (attr >> 4) & 0x07;  // the blink bit is not shown
    // Always the whole colour pair after a reset, so that no attribute the
    // terminal had before (bold, reverse) is carried into the cell.
    Emit(console, "\x1b[0;");
    EmitNumber(console, foreground >= 8 ? 90 + kAnsiColor[foreground - 8] : 30 + kAnsiColor[foreground]);
    Emit(console, ";");
    EmitNumber(console, 40 + kAnsiColor[background]);
    Emit(console, "m");
}

// ---- Terminal rendering: cursor moves ------------------------------------
//
// Over a slow link the moves are much of a frame, so each takes the shortest
// form that gets there from where the terminal's cursor stands: on the same
// row a carriage return, a backspace or a relative move; to the start of the
// next row CR LF; anywhere else the absolute position.

constexpr std::size_t kMoveCapacity = 16;

struct Move {
    char Bytes[kMoveCapacity];
    std::size_t Length = 0;
};

void AppendBytes(Move& move, std::string_view bytes) {
    for (char c : bytes) move.Bytes[move.Length++] = c;
}

void AppendNumber(Move& move, int value) {
    char digits[12];
    AppendBytes(move, std::string_view(digits, FormatNumber(value, digits)));
}

Move MoveOf(std::string_view bytes) {
    Move move;
    AppendBytes(move, bytes);
    return move;
}

Move AbsoluteMove(int column, int row) {
    Move move = MoveOf("\x1b[");
    // Row and column default to 1, so those parameters can go.
    if (row != 1 || column != 1) AppendNumber(move, row);
    if (column != 1) {
        AppendBytes(move, ";");
        AppendNumber(move, column);
    }
    AppendBytes(move, "H");
    return move;
}

Move RelativeMove(int distance, char direction) {
    Move move = MoveOf("\x1b[");
    // A distance of 1 is the default.
    if (distance != 1) AppendNumber(move, distance);
    move.Bytes[move.Length++] = direction;
    return move;
}

void MoveCursor(Console& console, int column, int row) {
    if (console.ShownRow == row && console.ShownColumn == column) return;
    Move best = AbsoluteMove(column, row);
    auto consider = [&best](const Move& move) {
        if (move.Length < best.Length) best = move;
    };
    // Column 0 means the cursor went past column 80: some terminals wait
    // there, others have wrapped already, so only an absolute move is sure.
    const int from = console.ShownColumn;
    if (from != 0 && console.ShownRow == row) {
        if (column == 1) {
            consider(MoveOf("\r"));
        } else if (column == from - 1) {
            consider(MoveOf("\b"));
        } else if (column > from) {
            consider(RelativeMove(column - from, 'C'));
        } else {
            consider(RelativeMove(from - column, 'D'));
        }
    }
    // The line feed cannot scroll: the row it goes to is on the screen.
    if (from != 0 && row == console.ShownRow + 1 && column == 1) consider(MoveOf("\r\n"));
    Emit(console, std::string_view(best.Bytes, best.Length));
    console.ShownColumn = column;
    console.ShownRow = row;
}

// ---- Terminal rendering: frames ------------------------------------------

// Sends the cells that differ from what the terminal shows, then the cursor.
// Unchanged cells are never sent: the cursor moves over them.
void RenderTerminal(Console& console) {
    // A quiet run is drawn once at its end, if at all.
    if (console.Mode != ConsoleMode::Terminal || !console.FramePending || console.Quiet) return;
    console.FramePending = false;
    if (!console.ShownKnown || console.ClearPending) {
        // The first frame starts from a cleared terminal in known colours, as
        // does one after ClearScreen; the clear takes the colours it was made in.
        EmitAttr(console, console.ClearAttr);
        Emit(console, "\x1b[H\x1b[2J");
        for (auto& row : console.Shown)
            for (auto& cell : row) cell = Cell{' ', console.ClearAttr};
        console.ShownKnown = true;
        console.ClearPending = false;
        console.ShownColumn = console.ShownRow = 1;
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& want = console.Cells[row - 1][column - 1];
            Cell& shown = console.Shown[row - 1][column - 1];
            if (want.Char == shown.Char && want.Attr == shown.Attr) continue;
            MoveCursor(console, column, row);
            if (console.ShownAttr != want.Attr) EmitAttr(console, want.Attr);
            EmitCp437(console, want.Char);
            shown = want;
            // After column 80 the terminal's own wrap state is not relied on.
            console.ShownColumn = column == kScreenColumns ? 0 : column + 1;
        }
    }
    MoveCursor(console, console.Column, console.Row);
}

// Without held frames every operation is a frame of its own.
void EndOperation(Console& console) {
    if (!console.HoldFrames) EndFrame(console);
}

// ---- The model -----------------------------------------------------------

void ScrollUp(Console& console) {
    std::memmove(console.Cells[0], console.Cells[1], sizeof(Cell) * kScreenColumns * (kScreenRows - 1));
    for (auto& cell : console.Cells[kScreenRows - 1]) cell = Cell{' ', console.Attr};
    if (console.LastPrintedRow > 0) --console.LastPrintedRow;
}

void NextRow(Console& console) {
    console.Column = 1;
    if (console.Row < kScreenRows) {
        ++console.Row;
    } else {
        ScrollUp(console);
    }
}

void PutChar(Console& console, std::uint8_t byte) {
    if (console.Mode == ConsoleMode::Plain && !console.RowPending) {
        console.RowPending = true;
        console.PendingStartColumn = console.Column;
    }
    console.Cells[console.Row - 1][console.Column - 1] = Cell{byte, console.Attr};
    if (++console.Column > kScreenColumns) {
        LeaveRowPlain(console);
        NextRow(console);
    }
}

}  // namespace

ConsoleMode DetectConsoleMode() {
    return IsTerminal(STDOUT_FILENO) ? ConsoleMode::Terminal : ConsoleMode::Plain;
}

void InitConsole(Console& console, ConsoleMode mode) {
    for (auto& row : console.Cells)
        for (auto& cell : row) cell = Cell{};
    console.Column = console.Row = 1;
    console.Attr = 0x07;
    console.Mode = mode;
    console.RowPending = false;
    console.LastPrintedRow = 0;
    console.ShownKnown = false;
    console.ShownAttr = 0xFF;
    // The terminal is unknown until the first frame clears it to this empty screen.
    console.FramePending = false;
    console.ClearPending = false;
    console.ClearAttr = 0x07;
}

void CheckBreak(Console& console) {
    if (!TakeBreakRequest()) return;
    if (console.ClearAtBreak) {
        SetTextColor(console, 7);
        SetBackground(console, 0);
        ClearScreen(console);
    }
    // The terminal's own "^C" stands where its cursor was, which the next
    // frame then no longer takes for known. A quiet run draws its screen
    // afresh at the end, so there the model keeps the "^C".
    const bool echoed =
        !console.Quiet && TerminalEchoesControlCharacters(console.ScreenFd);
    if (echoed) {
        console.ShownColumn = 0;
    } else {
        WriteText(console, "^C");
    }
    LineBreak(console);
    // As EndProgram does; thrown here, so that the console needs nothing of
    // the error report, which writes through the console.
    FlushConsole(console, true);
    throw ProgramEnd{255};
}

void ClearScreen(Console& console) {
    CheckBreak(console);
    for (auto& row : console.Cells)
        for (auto& cell : row) cell = Cell{' ', console.Attr};
    console.Column = console.Row = 1;
    // A plain log has nothing to show for a clear; writes not yet printed are gone with it.
    console.RowPending = false;
    console.LastPrintedRow = 0;
    // The terminal clears in the next frame, which is cheaper than blanking each cell.
    console.ClearPending = true;
    console.ClearAttr = console.Attr;
    console.FramePending = true;
    EndOperation(console);
}

void GotoXY(Console& console, int column, int row) {
    CheckBreak(console);
    // As on the PC, a position off the screen is ignored.
    if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
    if (row != console.Row) {
        LeaveRowPlain(console);
    } else if (console.RowPending && column <= console.PendingStartColumn) {
        // Writing the row again from where its text began: the old text is
        // printed first, so a line rewritten in place shows each of its versions.
        LeaveRowPlain(console);
    }
    console.Column = column;
    console.Row = row;
    console.FramePending = true;
    EndOperation(console);
}

void WriteText(Console& console, std::string_view cp437) {
    CheckBreak(console);
    for (char c : cp437) PutChar(console, static_cast<std::uint8_t>(c));
    console.FramePending = true;
    EndOperation(console);
}

void LineBreak(Console& console) {
    CheckBreak(console);
    if (console.Mode == ConsoleMode::Plain) PrintRow(console, console.Row);
    NextRow(console);
    console.FramePending = true;
    EndOperation(console);
}

void WriteLine(Console& console, std::string_view cp437) {
    WriteText(console, cp437);
    LineBreak(console);
}

void WriteWholeLine(Console& console, std::string_view cp437) {
    CheckBreak(console);
    if (console.Column != 1) LineBreak(console);
    if (console.Mode != ConsoleMode::Plain) {
        WriteLine(console, cp437);
        return;
    }
    // Rows jumped over before it read as empty lines, as PrintRow gives them.
    for (int skipped = console.LastPrintedRow + 1; skipped < console.Row; ++skipped) Emit(console, "\n");
    for (char c : cp437) EmitCp437(console, static_cast<std::uint8_t>(c));
    Emit(console, "\n");
    // The screen model holds the line as the screen would, already printed.
    for (char c : cp437) {
        console.Cells[console.Row - 1][console.Column - 1] = Cell{static_cast<std::uint8_t>(c), console.Attr};
        if (++console.Column > kScreenColumns) NextRow(console);
    }
    if (console.Column != 1 || cp437.empty()) NextRow(console);
    console.LastPrintedRow = console.Row - 1;
    console.RowPending = false;
    SendOut(console);
}

void SetTextColor(Console& console, int color) {
    console.Attr = static_cast<std::uint8_t>((console.Attr & 0xF0) | (color & 0x0F));
}

void SetBackground(Console& console, int color) {
    console.Attr = static_cast<std::uint8_t>((console.Attr & 0x0F) | ((color & 0x07) << 4));
}

void WriteStandardOutput(Console& console, std::string_view bytes) {
    CheckBreak(console);
    if (console.Mode == ConsoleMode::Plain) {
        Emit(console, bytes);
        return;
    }
    for (char c : bytes) {
        if (c == '\r') {
            console.Column = 1;
        } else if (c == '\n') {
            const int column = console.Column;
            NextRow(console);
            console.Column = column;
        } else {
            PutChar(console, static_cast<std::uint8_t>(c));
        }
    }
    console.FramePending = true;
    // A list shown on the terminal appears line by line, as it is written.
    if (bytes.find('\n') != std::string_view::npos) {
        EndFrame(console);
    } else {
        EndOperation(console);
    }
}

void ReleaseOutput(Console& console, bool toStandardError) {
    if (toStandardError) console.ScreenFd = STDERR_FILENO;
    console.HoldOutput = false;
    SendOut(console);
}

void EndQuiet(Console& console, bool show) {
    if (!console.Quiet) return;
    console.Quiet = false;
    if (!show) {
        console.OutLength = 0;
        CloseScratchFile(console.QuietFd);
        console.QuietFd = -1;
        return;
    }
    if (console.Mode == ConsoleMode::Terminal) {
        // Nothing was drawn: the first frame draws the whole screen.
        console.FramePending = true;
    } else {
        DeliverKeptQuietly(console);
    }
    FlushConsole(console, true);
}

void EndFrame(Console& console) {
    if (console.Mode != ConsoleMode::Terminal) return;
    RenderTerminal(console);
    SendOut(console);
}

bool FlushConsole(Console& console, bool endOfProgram) {
    RenderTerminal(console);
    if (endOfProgram) {
        console.HoldOutput = false;
        LeaveRowPlain(console);
        // A terminal the program never drew on (a refusal before the form) is left alone.
        if (console.Mode == ConsoleMode::Terminal && console.ShownKnown) {
            // Hand the terminal back in its own colours, on a fresh line.
            Emit(console, "\x1b[0m");
            if (console.Column != 1) Emit(console, "\r\n");
            // Neither colours nor cursor are the program's any more: a later
            // frame sets both afresh, the cursor by an absolute move.
            console.ShownAttr = 0xFF;
            console.ShownColumn = console.ShownRow = 0;
        }
    }
    SendOut(console);
    return !console.OutputFailed;
}
