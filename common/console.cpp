// The 80x25 screen model and its two renderings.
#include "console.h"

#include <cstring>
#include <unistd.h>

#include "cp437.h"
#include "program_end.h"
#include "system.h"

namespace {

// ---- Output buffer -------------------------------------------------------

void SendOut(Console& console) {
    if (console.OutLength == 0) return;
    if (console.HoldOutput && console.OutLength < sizeof console.Out) return;
    if (console.Capture != nullptr) {
        console.Capture->append(console.Out, console.OutLength);
    } else if (!console.OutputFailed && !WriteAll(console.ScreenFd, console.Out, console.OutLength)) {
        console.OutputFailed = true;
    }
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

void EmitNumber(Console& console, int value) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) Emit(console, std::string_view(&digits[--count], 1));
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

// ---- Terminal rendering --------------------------------------------------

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
    Emit(console, "\x1b[0;");
    EmitNumber(console, foreground >= 8 ? 90 + kAnsiColor[foreground - 8] : 30 + kAnsiColor[foreground]);
    Emit(console, ";");
    EmitNumber(console, 40 + kAnsiColor[background]);
    Emit(console, "m");
}

void EmitCursor(Console& console, int column, int row) {
    Emit(console, "\x1b[");
    EmitNumber(console, row);
    Emit(console, ";");
    EmitNumber(console, column);
    Emit(console, "H");
    console.ShownColumn = column;
    console.ShownRow = row;
}

// Sends the cells that differ from what the terminal shows, then the cursor.
void RenderTerminal(Console& console) {
    if (console.Mode != ConsoleMode::Terminal) return;
    if (!console.ShownKnown) {
        // First output: start from a cleared terminal in known colours.
        EmitAttr(console, console.Attr);
        Emit(console, "\x1b[H\x1b[2J");
        for (auto& row : console.Shown)
            for (auto& cell : row) cell = Cell{' ', console.Attr};
        console.ShownKnown = true;
        console.ShownColumn = console.ShownRow = 1;
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& want = console.Cells[row - 1][column - 1];
            Cell& shown = console.Shown[row - 1][column - 1];
            if (want.Char == shown.Char && want.Attr == shown.Attr) continue;
            if (console.ShownRow != row || console.ShownColumn != column) EmitCursor(console, column, row);
            if (console.ShownAttr != want.Attr) EmitAttr(console, want.Attr);
            EmitCp437(console, want.Char);
            shown = want;
            // After column 80 the terminal's own wrap state is not relied on.
            console.ShownColumn = column == kScreenColumns ? 0 : column + 1;
        }
    }
    if (console.ShownRow != console.Row || console.ShownColumn != console.Column)
        EmitCursor(console, console.Column, console.Row);
    SendOut(console);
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
}

void CheckBreak(Console& console) {
    if (!TakeBreakRequest()) return;
    WriteText(console, "^C");
    LineBreak(console);
    EndProgram(console, 255);
}

void ClearScreen(Console& console) {
    CheckBreak(console);
    for (auto& row : console.Cells)
        for (auto& cell : row) cell = Cell{' ', console.Attr};
    console.Column = console.Row = 1;
    // A plain log has nothing to show for a clear; writes not yet printed are gone with it.
    console.RowPending = false;
    console.LastPrintedRow = 0;
    if (console.Mode == ConsoleMode::Terminal && console.ShownKnown) {
        EmitAttr(console, console.Attr);
        Emit(console, "\x1b[H\x1b[2J");
        for (auto& row : console.Shown)
            for (auto& cell : row) cell = Cell{' ', console.Attr};
        console.ShownColumn = console.ShownRow = 1;
    }
    RenderTerminal(console);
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
    RenderTerminal(console);
}

void WriteText(Console& console, std::string_view cp437) {
    CheckBreak(console);
    for (char c : cp437) PutChar(console, static_cast<std::uint8_t>(c));
    RenderTerminal(console);
}

void LineBreak(Console& console) {
    CheckBreak(console);
    if (console.Mode == ConsoleMode::Plain) PrintRow(console, console.Row);
    NextRow(console);
    RenderTerminal(console);
}

void WriteLine(Console& console, std::string_view cp437) {
    WriteText(console, cp437);
    LineBreak(console);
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
    RenderTerminal(console);
}

void ReleaseOutput(Console& console, bool toStandardError) {
    if (toStandardError) console.ScreenFd = STDERR_FILENO;
    console.HoldOutput = false;
    SendOut(console);
}

bool FlushConsole(Console& console, bool endOfProgram) {
    if (endOfProgram) {
        console.HoldOutput = false;
        LeaveRowPlain(console);
        if (console.Mode == ConsoleMode::Terminal && console.ShownKnown) {
            RenderTerminal(console);
            // Hand the terminal back in its own colours, on a fresh line.
            Emit(console, "\x1b[0m");
            if (console.Column != 1) Emit(console, "\r\n");
            console.ShownAttr = 0xFF;
        }
    }
    SendOut(console);
    return !console.OutputFailed;
}
