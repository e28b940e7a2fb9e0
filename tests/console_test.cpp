// The screen model and its plain and terminal renderings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "console.h"
#include "test_support.h"
#include "program_end.h"
#include "system.h"

namespace {

// A console together with what it sends. capture refers to output, so output has to be declared
// before it: members are built in this order and destroyed in reverse.
struct Screen {
    std::unique_ptr<Console> console = std::make_unique<Console>();
    std::string output;
    ScreenCapture capture{output};
    explicit Screen(ConsoleMode mode) { InitConsole(*console, mode); }
    // Rows count from 1 here as in GotoXY, while Cells counts from 0. The text comes from the
    // screen model, not from what was sent, and keeps its trailing blanks, so a row is 80
    // characters.
    std::string Row(int row) const {
        std::string text;
        for (const Cell& cell : console->Cells[row - 1]) text.push_back(static_cast<char>(cell.Char));
        return text;
    }
};

}  // namespace

TEST(ConsoleModel, WrapsAfterColumn80AndScrollsAtRow25) {
    Screen screen(ConsoleMode::Plain);
    Console& c = *screen.console;
    // a and b fill columns 79 and 80, c goes to column 1 of row 2, and the cursor ends behind it
    // at column 2.
    GotoXY(c, 79, 1);
    WriteText(c, "abc");
    EXPECT_EQ(screen.Row(1).substr(78), "ab");
    EXPECT_EQ(screen.Row(2).substr(0, 1), "c");
    EXPECT_EQ(c.Column, 2);
    EXPECT_EQ(c.Row, 2);

    GotoXY(c, 1, 25);
    SetTextColor(c, 12);
    WriteText(c, "bottom");
    LineBreak(c);
    // The screen moved up one row; the new bottom row is blank in the colours in effect.
    EXPECT_EQ(screen.Row(24).substr(0, 6), "bottom");
    EXPECT_EQ(c.Cells[23][0].Attr, 0x0C);
    EXPECT_EQ(screen.Row(25), std::string(80, ' '));
    EXPECT_EQ(c.Cells[24][0].Attr, 0x0C);
    EXPECT_EQ(c.Row, 25);
    EXPECT_EQ(c.Column, 1);
}

TEST(ConsoleModel, ColoursAndClear) {
    Screen screen(ConsoleMode::Plain);
    Console& c = *screen.console;
    SetTextColor(c, 13);
    SetBackground(c, 1);
    WriteText(c, "x");
    // An attribute holds the background in the high four bits and the text colour in the low four:
    // 1 * 16 + 13 = 0x1D.
    EXPECT_EQ(c.Cells[0][0].Attr, 0x1D);
    SetBackground(c, 0);
    ClearScreen(c);
    EXPECT_EQ(c.Cells[10][10].Char, ' ');
    EXPECT_EQ(c.Cells[10][10].Attr, 0x0D);
    EXPECT_EQ(c.Column, 1);
    EXPECT_EQ(c.Row, 1);
    GotoXY(c, 81, 3);  // off the screen: ignored
    // Row 3 is on the screen, yet the row stays at 1 too: the move is dropped whole.
    EXPECT_EQ(c.Column, 1);
    EXPECT_EQ(c.Row, 1);
}

TEST(PlainRendering, RowsAsLinesWithSkippedRowsEmpty) {
    Screen screen(ConsoleMode::Plain);
    Console& c = *screen.console;
    ClearScreen(c);
    WriteLine(c, "banner   ");
    GotoXY(c, 1, 3);
    WriteText(c, "row three");
    GotoXY(c, 1, 5);
    WriteLine(c, "row five");
    LineBreak(c);
    WriteText(c, "unfinished");
    // Trailing blanks of a row are dropped. Moving on to row 5 ends row 3 and adds an empty line
    // for row 4. The text on row 7 is held back until a flush with true ends its line.
    EXPECT_EQ(screen.output, "banner\n\nrow three\n\nrow five\n\n");
    FlushConsole(c, true);
    EXPECT_EQ(screen.output, "banner\n\nrow three\n\nrow five\n\nunfinished\n");
}

TEST(PlainRendering, RowWrittenAgainFromItsStartAppearsAgain) {
    Screen screen(ConsoleMode::Plain);
    Console& c = *screen.console;
    const char* kNames[] = {"Utilities", "Games"};
    for (const char* name : kNames) {
        GotoXY(c, 5, 5);
        // 11 + 58 characters from column 5 blank the row up to column 73, which removes the name
        // before. Going back to column 5 makes the finished row come out as a line; the move to
        // column 17 over blanks must not, or each area would also print a line without its name.
        WriteText(c, "Processing:" + std::string(58, ' '));
        GotoXY(c, 17, 5);
        WriteText(c, name);
    }
    GotoXY(c, 5, 5);
    WriteText(c, "Processing:" + std::string(58, ' '));
    GotoXY(c, 17, 5);
    WriteText(c, "Header only area");
    GotoXY(c, 50, 5);
    WriteLine(c, "Header-generation only");
    FlushConsole(c, true);
    EXPECT_EQ(screen.output,
              "\n\n\n\n"
              "    Processing: Utilities\n"
              "    Processing: Games\n"
              "    Processing: Header only area                 Header-generation only\n");
}

TEST(PlainRendering, ClearPrintsNothingAndFullRowsWrapIntoTwoLines) {
    Screen screen(ConsoleMode::Plain);
    Console& c = *screen.console;
    ClearScreen(c);
    // b wraps to row 2 by itself; a single line end may separate the rows, with no empty line
    // caused by the full column 80.
    WriteText(c, std::string(80, 'a') + "b");
    LineBreak(c);
    ClearScreen(c);
    EXPECT_EQ(screen.output, std::string(80, 'a') + "\nb\n");
}

TEST(PlainRendering, CodePageIsShownAsUtf8AndStandardOutputPassesUnchanged) {
    Screen screen(ConsoleMode::Plain);
    Console& c = *screen.console;
    WriteLine(c, "\xDA\xC4\xBF \x82");
    WriteStandardOutput(c, "\xB3list\r\n");
    FlushConsole(c);
    EXPECT_EQ(screen.output, "\u250C\u2500\u2510 \u00E9\n\xB3list\r\n");
}

TEST(TerminalRendering, SendsCursorColoursAndUtf8) {
    Screen screen(ConsoleMode::Terminal);
    Console& c = *screen.console;
    ClearScreen(c);
    GotoXY(c, 10, 7);
    SetTextColor(c, 13);
    WriteText(c, "\xB3");
    FlushConsole(c, true);
    const std::string& out = screen.output;
    EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);  // cleared
    EXPECT_NE(out.find("\x1b[7;10H"), std::string::npos);     // row 7, column 10
    EXPECT_NE(out.find("\x1b[0;95;40m\u2502"), std::string::npos);  // light magenta on black
    EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);    // never the alternate screen
    EXPECT_EQ(out.substr(out.size() - 6), "\x1b[0m\r\n");     // terminal handed back on a fresh line
}

TEST(TerminalRendering, GrayOnBlackCanUseTheTerminalsOwnColours) {
    Screen screen(ConsoleMode::Terminal);
    Console& c = *screen.console;
    c.GrayAsTerminalDefault = true;
    WriteText(c, "plain");
    SetTextColor(c, 14);
    WriteText(c, "!");
    EXPECT_NE(screen.output.find("\x1b[0m\x1b[H\x1b[2J"), std::string::npos);
    // Colour 14 is the bright bit 8 plus 6, but the terminal numbers red and blue the other way
    // round, so yellow is 3 there and goes out as 90 + 3.
    EXPECT_NE(screen.output.find("plain\x1b[0;93;40m!"), std::string::npos);
}

TEST(CtrlBreak, WritesCaretCAndEndsWith255) {
    Screen screen(ConsoleMode::Plain);
    Console& c = *screen.console;
    WriteText(c, "working");
    // The request alone ends nothing: the next write notices it and throws, so " more" is not
    // sent.
    RequestBreak();
    try {
        WriteText(c, " more");
        FAIL() << "the break was not noticed";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.Code, 255);
    }
    EXPECT_EQ(screen.output, "working^C\n");
}

TEST(TerminalRendering, HeldFrameSendsOnlyChangedCellsReachedByTheShortestMove) {
    // From "abcdef" on row 1, with the terminal's cursor behind it at column 7.
    struct Case { const char* what; int column, row; const char* text; std::string want; };
    // The model's cursor after the text decides the last move. Rewriting "abc" changes no cell but
    // leaves the cursor at column 4, three left of 7. For "aXcdeY" the cursor goes 5 left to
    // column 2, X brings it to 3, and 3 right reaches column 6 for Y. From 7 to 79 is 72 right; yz
    // then fills the row, and the cursor on row 2 is reached by an absolute move.
    const Case kCases[] = {
        {"where the cursor stands", 7, 1, "x", "x"},
        {"same row, column 1", 1, 1, "x", "\rx"},
        {"one to the left", 6, 1, "x", "\bx"},
        {"one to the right", 8, 1, "x", "\x1b[Cx"},
        {"further right", 10, 1, "x", "\x1b[3Cx"},
        {"further left", 3, 1, "x", "\x1b[4Dx"},
        {"start of the next row", 1, 2, "x", "\r\nx"},
        {"another row, column 1", 1, 3, "x", "\x1b[3Hx"},
        {"anywhere else", 5, 3, "x", "\x1b[3;5Hx"},
        {"unchanged cells: only the cursor", 1, 1, "abc", "\x1b[3D"},
        {"cells between changed ones are passed over", 1, 1, "aXcdeY", "\x1b[5DX\x1b[3CY"},
        // After column 80 terminals differ in where the cursor is.
        {"after column 80 only an absolute move", 79, 1, "yz", "\x1b[72Cyz\x1b[2H"},
    };
    for (const auto& c : kCases) {
        Screen screen(ConsoleMode::Terminal);
        Console& console = *screen.console;
        console.HoldFrames = true;
        ClearScreen(console);
        WriteText(console, "abcdef");
        EndFrame(console);
        // The first frame is discarded, so what follows holds the difference between the two
        // frames alone.
        screen.output.clear();
        GotoXY(console, c.column, c.row);
        WriteText(console, c.text);
        EXPECT_EQ(screen.output, "") << c.what << ": held until the frame ends";
        EndFrame(console);
        EXPECT_EQ(screen.output, c.want) << c.what;
        screen.output.clear();
        EndFrame(console);
        EXPECT_EQ(screen.output, "") << c.what << ": a frame without changes sends nothing";
    }
}

// A quiet run's screen: many times the output buffer in lines, kept whole and
// in order (in a scratch file, or sent after all when none can be made), or
// dropped without a byte.
TEST(QuietScreen, KeepsEveryPlainLineUntilTheEndDecides) {
    auto writeLines = [](Console& console) {
        for (int i = 0; i < 6000; ++i) WriteLine(console, "Processing: area " + std::to_string(i));
        FlushConsole(console, true);
    };
    Screen loud(ConsoleMode::Plain);
    writeLines(*loud.console);
    // Guards the test itself: with less output the lines could stay in the buffer, and the scratch
    // file would not be needed.
    ASSERT_GT(loud.output.size(), 2 * sizeof loud.console->Out);

    struct Case { const char* what; const char* tmpdir; bool show; };
    const Case kCases[] = {
        {"shown", nullptr, true},
        {"dropped", nullptr, false},
        {"shown without a temporary directory", "/nonexistent-veldorin-dir", true},
    };
    const char* previous = std::getenv("TMPDIR");
    // Copied because a later setenv may invalidate the pointer from getenv; afterwards previous is
    // compared with null and not read through.
    const std::string saved = previous != nullptr ? previous : "";
    for (const Case& c : kCases) {
        if (c.tmpdir != nullptr) setenv("TMPDIR", c.tmpdir, 1);
        Screen quiet(ConsoleMode::Plain);
        quiet.console->Quiet = true;
        writeLines(*quiet.console);
        // Without a scratch file lines may go out before the end, so early silence is required
        // only where one can be made.
        if (c.tmpdir == nullptr) {
            EXPECT_EQ(quiet.output, "") << c.what;  // nothing before the end
        }
        EndQuiet(*quiet.console, c.show);
        EXPECT_EQ(quiet.output, c.show ? loud.output : "") << c.what;
        EXPECT_LT(quiet.console->QuietFd, 0) << c.what;
        if (previous != nullptr) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
    }
}

TEST(QuietScreen, ATerminalIsDrawnOnceAsTheScreenStandsAtTheEnd) {
    for (bool show : {false, true}) {
        Screen quiet(ConsoleMode::Terminal);
        Console& c = *quiet.console;
        c.Quiet = true;
        ClearScreen(c);
        // Each line ends with a break, so 40 lines on 25 rows scroll 16 times: line-0 to line-15
        // are gone, line-16 to line-39 stand on rows 1 to 24, and row 25 is blank.
        for (int i = 0; i < 40; ++i) WriteLine(c, "line-" + std::to_string(i));
        FlushConsole(c, true);
        EXPECT_EQ(quiet.output, "");
        EndQuiet(c, show);
        if (!show) {
            EXPECT_EQ(quiet.output, "");
            continue;
        }
        // The rows that scrolled away are not drawn; the last 24 are, once each.
        EXPECT_EQ(quiet.output.find("line-15"), std::string::npos);
        EXPECT_NE(quiet.output.find("line-16"), std::string::npos);
        EXPECT_NE(quiet.output.find("line-39"), std::string::npos);
        EXPECT_EQ(quiet.output.find("line-39"), quiet.output.rfind("line-39"));
        // No line end follows the colour reset here, as the cursor already stands at column 1.
        EXPECT_EQ(quiet.output.substr(quiet.output.size() - 4), "\x1b[0m");
    }
}
