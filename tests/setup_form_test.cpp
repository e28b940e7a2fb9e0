// The configuration form, run in-process with scripted key codes and checked
// on the screen model's cells and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "code_page_437.h"
#include "driver.h"
#include "expected_lines.h"
#include "form.h"
#include "program_end.h"
#include "setup_state.h"
#include "test_support.h"

namespace {

using Keys = std::vector<int>;
// An extended key arrives as two codes, a 0 and then the key's own number; both must be read
// together or the second would pass for a character.
const Keys kDown = {0, 80}, kUp = {0, 72}, kF1 = {0, 59}, kCtrlEnd = {0, 117};
constexpr int kEnter = 13, kEsc = 27, kBackspace = 8;
// Run returns these in the same int as the codes of ProgramEnd, so they lie above the range 0 to
// 255 of exit codes.
constexpr int kFormSaved = 1000, kFormLeft = 1001;

// The left side is taken by value and extended, so constants such as kDown stay as they are when
// scripts are put together.
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each char becomes one code. Characters above 127 would turn negative where char is signed, so
// the tests give those as numbers, such as 130, in a Keys list.
Keys Typed(const std::string& text) { return Keys(text.begin(), text.end()); }

// Callers write `{kEnter}`, with braces: that is a list of the one code 13, whereas parentheses
// would make a vector of 13 zeros. A count of 0 gives an empty script.
Keys Times(int count, const Keys& keys) {
    Keys all;
    for (int i = 0; i < count; ++i) all = all + keys;
    return all;
}

// Ten entries, with index 0 as a filler, so that the index is the field number.
const char* const kDefaultTexts[10] = {"", "", "ALLFILES.LST", "30DAYS.LST", "30", "Top10Dl.Asc", "10", "0", "", ""};

struct Form {
    std::unique_ptr<SetupState> state = std::make_unique<SetupState>();
    std::string output;
    ScreenCapture capture{output};
    Keys keys;

    // The texts are set but the record in Config keeps its initial values. The form therefore sees
    // these fields as changed and applies their rules on leaving, unless a test sets Config to
    // match.
    Form() {
        InitConsole(state->Screen, ConsoleMode::Plain);
        for (int field = 1; field <= 9; ++field) Assign(state->FieldText[field], kDefaultTexts[field]);
    }

    // Runs the form on `script`; the end code, kKeysUsedUp while the form is still open.
    int Run(const Keys& script) {
        keys = script;
        const KeyBursts bursts = BurstsOfCodes(keys);
        // The script has to stay alive until RunForm is done, as the form reads its keys from it.
        const KeyScript typing(bursts.Bursts, bursts.Weights);
        try {
            // When the script runs out, the form is ended by ProgramEnd with kKeysUsedUp, and
            // screen and texts remain as they were at that moment for the checks.
            return RunForm(*state) == FormExit::Save ? kFormSaved : kFormLeft;
        } catch (const ProgramEnd& end) {
            return end.Code;
        }
    }

    // Columns and rows count from 1 as on the screen, while the array counts from 0 and has the
    // row first. The range is not checked.
    const Cell& At(int column, int row) const { return state->Screen.Cells[row - 1][column - 1]; }

    // A row's characters as UTF-8.
    std::string Row(int row) const {
        // A cell is one byte but may become several in UTF-8; 0xB1, the shade, becomes three. Rows
        // are thus compared as whole strings and not indexed by column.
        std::string text;
        for (int column = 1; column <= 80; ++column) text += Utf8OfByte(At(column, row).Char);
        return text;
    }

    // A row's text colours, one hex digit per column (all backgrounds black).
    std::string Colours(int row) const {
        std::string colours;
        for (int column = 1; column <= 80; ++column) {
            const std::uint8_t attr = At(column, row).Attr;
            // An attribute above 0x0F has background bits set. It becomes a question mark, which
            // no expected string contains, so the comparison fails.
            colours.push_back(attr > 0x0F ? '?' : "0123456789ABCDEF"[attr]);
        }
        return colours;
    }

    std::string Text(int field) const { return std::string(state->FieldText[field].View()); }
};

// The parts add up to 80 columns: 4 shade, 1 border, 22 label, 51 text, 1 border and 1 shade. The
// text must be ASCII of at most 51 characters, because its size counts bytes and a larger one
// would wrap the subtraction.
std::string FieldRow(const std::string& label, const std::string& text) {
    return "▒▒▒▒│" + label + text + std::string(51 - text.size(), ' ') + "│▒";
}

}  // namespace

TEST(FormLayout, OpensAsTheLayoutDrawsItCellByCell) {
    Form form;
    // With an empty script the form ends at its first wait for a key, which leaves the screen
    // exactly as it opens.
    ASSERT_EQ(form.Run({}), kKeysUsedUp);

    // Logo: 68 characters of line drawing per row, after 11, 13 and 13 blanks, in white.
    const int kLogoStart[] = {12, 14, 14};
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const std::uint8_t c = form.At(column, row).Char;
            const bool inside = column >= kLogoStart[row - 1] && column <= 68;
            if (column < kLogoStart[row - 1] || column > 68) {
                EXPECT_EQ(c, ' ') << column << "," << row;
            }
            if (column == kLogoStart[row - 1]) {
                EXPECT_NE(c, ' ') << row;
            }
            if (inside && c != ' ') {
                // 0xB3 to 0xDA are the line and corner characters of code page 437, and 0xFE is
                // the small square. The test checks the kind of character, not the drawing itself.
                EXPECT_TRUE((c >= 0xB3 && c <= 0xDA) || c == 0xFE) << column << "," << row;
            }
        }
        // The blanks before the logo are white as well, so they are written as part of it; the
        // last 12 columns keep the gray of the cleared screen.
        EXPECT_EQ(form.Colours(row), std::string(68, 'F') + std::string(12, '7')) << row;
    }
    EXPECT_EQ(form.Row(4), std::string(11, ' ') + Repeat("─", 58) + std::string(11, ' '));
    // The white part is one column longer than the 11 blanks and 58 line characters, so one blank
    // is written behind the line.
    EXPECT_EQ(form.Colours(4), std::string(70, 'F') + std::string(10, '7'));

    const std::string kLabels[] = {"Banner file          :", "Output list filename :", "\"New Files\" list name:",
                                   "Days in Newfiles     :", "Top downloads list   :", "Entries in list      :",
                                   "Minimum Security req.:", "Filegroups included  :", "Area numbers         :"};
    // The index is the screen row, so there are 26 entries; 0 to 4 stay empty, as rows 1 to 4 were
    // checked above.
    std::vector<std::string> rows(26), colours(26);
    rows[5] = Repeat("▒", 80);
    rows[6] = "▒▒▒▒┌" + Repeat("─", 73) + "┐▒";
    // Field 1 stands in row 7 and field 9 in row 15, hence the 6 added to the field number here
    // and in the tests below.
    for (int field = 1; field <= 9; ++field) rows[field + 6] = FieldRow(kLabels[field - 1], kDefaultTexts[field]);
    rows[16] = "▒▒▒▒└" + Repeat("─", 73) + "┘▒";
    rows[17] = Repeat("▒", 80);
    rows[18] = Repeat("▒", 9) + "CTRL-END to quit(Configuration saving available) - F1 for help" + Repeat("▒", 9);
    for (int row = 19; row <= 24; ++row) rows[row] = Repeat("▒", 80);
    rows[25] = std::string(80, ' ');

    for (int row = 5; row <= 24; ++row) colours[row] = std::string(80, 'F');
    colours[6] = "FFFF" + std::string(75, 'A') + "F";
    // The two dark gray columns are the shadow of the frame, which falls two columns to the left;
    // the shade characters stay and change their colour alone.
    for (int row = 7; row <= 15; ++row) colours[row] = "FF88A" + std::string(73, '7') + "AF";
    // Field 1 is being edited: its text and the blanks through column 77 in light magenta.
    colours[7] = "FF88A" + std::string(22, '7') + std::string(50, 'D') + "7AF";
    colours[16] = "FF88" + std::string(75, 'A') + "F";
    // The frame covers columns 5 to 79 and its shadow columns 3 to 78 one row below, which makes
    // 76 dark columns.
    colours[17] = "FF" + std::string(76, '8') + "FF";
    colours[18] = std::string(9, 'F') + std::string(62, 'A') + std::string(9, 'F');
    colours[25] = std::string(80, '7');
    for (int row = 5; row <= 25; ++row) {
        EXPECT_EQ(form.Row(row), rows[row]) << "row " << row;
        EXPECT_EQ(form.Colours(row), colours[row]) << "row " << row;
    }
    // The banner text is empty, so the cursor waits at the first column of the text.
    EXPECT_EQ(form.state->Screen.Column, 28);
    EXPECT_EQ(form.state->Screen.Row, 7);
}

TEST(FormEditing, LabelColoursOnOpenAndAfterMoving) {
    // On opening no label is highlighted, not even that of field 1. Pressing an arrow highlights
    // the label of the current field even where it cannot move, as with up on field 1.
    struct Case { const char* name; Keys keys; int wantField; std::vector<int> magentaLabels; };
    const Case kCases[] = {
        {"open", {}, 1, {}},
        {"down", kDown, 2, {2}},
        {"enter twice", {kEnter, kEnter}, 3, {3}},
        {"down then up", kDown + kUp, 1, {1}},
        {"up on field 1", kUp, 1, {1}},
        {"down on field 9", Times(9, kDown), 9, {9}},
    };
    for (const auto& c : kCases) {
        Form form;
        ASSERT_EQ(form.Run(c.keys), kKeysUsedUp) << c.name;
        EXPECT_EQ(form.state->CurrentField, c.wantField) << c.name;
        for (int field = 1; field <= 9; ++field) {
            const bool magenta = std::find(c.magentaLabels.begin(), c.magentaLabels.end(), field) != c.magentaLabels.end();
            // Columns 6 and 27 are the first and last of the label, so a label that is only partly
            // recoloured fails too.
            EXPECT_EQ(form.At(6, field + 6).Attr, magenta ? 0x0D : 0x07) << c.name << " label " << field;
            EXPECT_EQ(form.At(27, field + 6).Attr, magenta ? 0x0D : 0x07) << c.name << " label " << field;
            // The text of the field being edited is light magenta, every other one light gray.
            if (!form.state->FieldText[field].Empty()) {
                EXPECT_EQ(form.At(28, field + 6).Attr, field == c.wantField ? 0x0D : 0x07) << c.name << " text " << field;
            }
        }
        EXPECT_EQ(form.state->Screen.Row, c.wantField + 6) << c.name;
    }
}

TEST(FormEditing, TextsTakeTheCharactersTheirFieldAccepts) {
    // `leaves`: Enter goes to the next field; a text the field's rule
    // refuses keeps the field instead (FormBoxes.RefusedTextKeepsTheField).
    struct Case { const char* name; Keys keys; int field; std::string want; bool leaves = true; };
    // Enter moves to the field, and the backspaces clear its default: two for "10", one for "0". A
    // digit that would pass the limit is dropped and the rest stays: "99999" stops at "9999",
    // since 99999 is above 32767. "7000" is within the limit for typing but is refused on leaving.
    // In the row of keys without effect, 71, 79, 75, 77 and 83 are the letters G, O, K, M and S,
    // which would show up if the leading 0 were not honoured.
    const Case kCases[] = {
        {"fifty characters at most", Typed(std::string(55, 'x')), 1, std::string(50, 'x')},
        {"backspace and code page characters", Typed("ab") + Keys{kBackspace, 130, 255, 32}, 1, "a\x82\xFF "},
        {"backspace on an empty text", Keys{kBackspace, kBackspace, 'z'}, 1, "z"},
        {"field 4 takes digits only", Times(3, {kEnter}) + Typed("1a-2 "), 4, "3012"},
        {"field 6 takes digits only", Times(5, {kEnter}) + Keys{kBackspace, kBackspace} + Typed("$F9"), 6, "9"},
        {"field 7 takes a leading minus and digits", Times(6, {kEnter}) + Keys{kBackspace} + Typed("x-1-2a 3"), 7,
         "-123"},
        {"field 7 takes no minus after a digit", Times(6, {kEnter}) + Keys{kBackspace} + Typed("5x-"), 7, "5"},
        {"field 7 stops at 32767", Times(6, {kEnter}) + Keys{kBackspace} + Typed("99999"), 7, "9999"},
        {"field 7 stops at -32768", Times(6, {kEnter}) + Keys{kBackspace} + Typed("-327689"), 7, "-32768"},
        {"field 6 stops at 32767", Times(5, {kEnter}) + Keys{kBackspace, kBackspace} + Typed("70000"), 6, "7000",
         false},
        {"field 6 takes 32767 itself", Times(5, {kEnter}) + Keys{kBackspace, kBackspace} + Typed("327678"), 6,
         "32767", false},
        {"leading zeros do not count", Times(3, {kEnter}) + Keys{kBackspace, kBackspace} + Typed("000327679"), 4,
         "00032767"},
        {"field 9 takes seven characters", Times(8, {kEnter}) + Typed("1-150,200"), 9, "1-150,2", false},
        {"field 8 takes fifty characters", Times(7, {kEnter}) + Typed(std::string(55, 'G')), 8, std::string(50, 'G')},
        {"keys without effect", Keys{kEsc, 9, 1, 0, 71, 0, 79, 0, 75, 0, 77, 0, 83} + Typed("q"), 1, "q"},
        {"edits stay when the field is left", Typed("keep") + kDown + kUp, 1, "keep"},
    };
    for (const auto& c : kCases) {
        // Enter hands the edited text back and moves on (field 9 stays).
        Form form;
        ASSERT_EQ(form.Run(c.keys + Keys{kEnter}), kKeysUsedUp) << c.name;
        // Field 9 is the last one, so Enter stays there whether its text is accepted or refused.
        EXPECT_EQ(form.state->CurrentField, c.leaves ? std::min(c.field + 1, 9) : c.field) << c.name;
        EXPECT_EQ(form.Text(c.field), c.want) << c.name;
    }
}

TEST(FormEditing, NumberLoadedNegativeStaysWithinTheRange) {
    // Another program may have written a negative day count; digits typed
    // after its minus keep it at -32768 or above, and no second minus is taken.
    struct Case { int field; const char* loaded; const char* typed; const char* want; };
    // In the first case 9 is dropped, because -32769 is below the range, and 8 is then taken and
    // gives -32768.
    const Case kCases[] = {
        {4, "-3276", "98", "-32768"},
        {6, "-5", "-3", "-53"},
        {7, "-32768", "0", "-32768"},
    };
    for (const auto& c : kCases) {
        Form form;
        Assign(form.state->FieldText[c.field], c.loaded);
        // Typing continues behind the loaded text and does not replace it. Negative numbers in
        // fields 4 and 6 are refused on leaving, but the edited text is handed back all the same,
        // so the text alone is checked.
        ASSERT_EQ(form.Run(Times(c.field - 1, {kEnter}) + Typed(c.typed) + Keys{kEnter}), kKeysUsedUp) << c.field;
        EXPECT_EQ(form.Text(c.field), c.want) << c.field;
    }
}

TEST(FormEditing, FullFieldPutsTheCursorAtColumn78) {
    Form form;
    // Fifty characters fill columns 28 to 77; the 51st is dropped, and the cursor rests on the
    // blank behind the text.
    ASSERT_EQ(form.Run(Typed(std::string(51, 'y'))), kKeysUsedUp);
    EXPECT_EQ(form.state->Screen.Column, 78);
    for (int column = 28; column <= 77; ++column) EXPECT_EQ(form.At(column, 7).Char, 'y') << column;
    EXPECT_EQ(form.At(78, 7).Char, ' ');
}

TEST(FormBoxes, HelpBoxShowsTheFieldsLinesAndTheShadeComesBack) {
    Form form;
    ASSERT_EQ(form.Run(Times(4, {kEnter})), kKeysUsedUp);
    // This copy is the screen with field 5 being edited and no box, against which the closed help
    // box is compared.
    Console before = form.state->Screen;

    Form help;
    ASSERT_EQ(help.Run(Times(4, {kEnter}) + kF1), kKeysUsedUp);
    EXPECT_EQ(help.Row(19), Repeat("▒", 19) + "┌" + Repeat("─", 41) + "┐" + Repeat("▒", 18));
    // The box covers columns 20 to 62: two borders and 41 characters between them. Its shadow
    // starts one row below the top, so row 19 has none.
    EXPECT_EQ(help.Row(20), Repeat("▒", 17) + "▒▒│The filename you want the \"Ten most down-│" + Repeat("▒", 18));
    EXPECT_EQ(help.Row(21), Repeat("▒", 19) + "│loaded files\" list to be written to.     │" + Repeat("▒", 18));
    EXPECT_EQ(help.Row(22), Repeat("▒", 19) + "│" + std::string(41, ' ') + "│" + Repeat("▒", 18));
    EXPECT_EQ(help.Row(23), Repeat("▒", 19) + "└" + Repeat("─", 41) + "┘" + Repeat("▒", 18));
    EXPECT_EQ(help.Row(24), Repeat("▒", 80));
    EXPECT_EQ(help.Colours(20), std::string(17, 'F') + "88A" + std::string(41, 'C') + "A" + std::string(18, 'F'));
    // Field 5 has two lines of help; the third row keeps the green of the frame, as light red
    // comes with the written text.
    EXPECT_EQ(help.Colours(22), std::string(17, 'F') + "88A" + std::string(41, 'A') + "A" + std::string(18, 'F'));
    EXPECT_EQ(help.Colours(24), std::string(17, 'F') + std::string(44, '8') + std::string(19, 'F'));

    // Any key closes it, an arrow included, which is used up: field 5 is edited again.
    for (const Keys& closing : {Keys{'k'}, kDown, kF1}) {
        Form closed;
        ASSERT_EQ(closed.Run(Times(4, {kEnter}) + kF1 + closing), kKeysUsedUp);
        EXPECT_EQ(closed.state->CurrentField, 5);
        EXPECT_EQ(closed.Text(5), "Top10Dl.Asc");
        // The whole screen is compared, characters and colours, so a trace of the box or of its
        // shadow anywhere would fail.
        EXPECT_EQ(std::memcmp(closed.state->Screen.Cells, before.Cells, sizeof before.Cells), 0);
    }
}

TEST(FormBoxes, QuitBoxAnswers) {
    // The text is typed first, so each answer also shows what becomes of an edit that was in
    // progress.
    const Keys kOpen = Typed("ab") + kCtrlEnd;
    Form box;
    ASSERT_EQ(box.Run(kOpen), kKeysUsedUp);
    EXPECT_EQ(box.Row(20), Repeat("▒", 19) + "│*Enter* to quit & save configuration     │" + Repeat("▒", 18));
    EXPECT_EQ(box.Row(21), Repeat("▒", 19) + "│*Esc* to quit without saving             │" + Repeat("▒", 18));
    EXPECT_EQ(box.Row(22), Repeat("▒", 19) + "│Any other key to abort this option       │" + Repeat("▒", 18));
    // The written line has 28 characters in light red; the other 13 columns of the box keep the
    // green.
    EXPECT_EQ(box.Colours(21),
              std::string(17, 'F') + "88A" + std::string(28, 'C') + std::string(13, 'A') + "A" + std::string(18, 'F'));

    // Enter: the form returns, white on black, with the box still showing.
    Form save;
    ASSERT_EQ(save.Run(kOpen + Keys{kEnter}), kFormSaved);
    EXPECT_EQ(save.state->Screen.Attr, 0x0F);
    EXPECT_EQ(save.Row(20), box.Row(20));
    // The edited text was handed back before the box opened, so a save that follows sees it.
    EXPECT_EQ(save.Text(1), "ab");

    // Esc: the form is left on a screen cleared in light red, where the
    // driver writes the closing lines and ends with exit code 0.
    Form leave;
    ASSERT_EQ(leave.Run(kOpen + Keys{kEsc}), kFormLeft);
    EXPECT_EQ(leave.Row(1), std::string(80, ' '));
    EXPECT_EQ(leave.Colours(1), std::string(80, 'C'));
    try {
        // ShowClosingLines must end the program by throwing; coming back from it is a failure.
        ShowClosingLines(*leave.state);
        FAIL() << "the closing lines returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.Code, 0);
    }
    EXPECT_EQ(leave.Row(1), "■ Linux port (c) 2026, Veldorin developers." + std::string(37, ' '));
    EXPECT_EQ(leave.Row(2), "■ Quorvik's Zavrendo Generator v1.00" + std::string(44, ' '));
    EXPECT_EQ(leave.Row(3), std::string(80, ' '));
    // The text recolours its own 43 columns in light cyan, and the rest of the row keeps the light
    // red of the clearing.
    EXPECT_EQ(leave.Colours(1), std::string(43, 'B') + std::string(37, 'C'));
    EXPECT_EQ(leave.Colours(3), std::string(80, 'C'));
    // Two line ends follow the second line, which leaves row 3 blank and the cursor in row 4.
    EXPECT_EQ(leave.state->Screen.Row, 4);

    // Any other key, an extended one with both its codes, closes the box and is used up.
    Form typed;
    ASSERT_EQ(typed.Run(Typed("ab")), kKeysUsedUp);
    // Each key would leave a mark if it reached the field: x would be added, backspace would
    // remove the b, and the second codes of up and F1 would arrive as H and a semicolon.
    for (const Keys& other : {Keys{'x'}, kUp, kF1, Keys{kBackspace}}) {
        Form abort;
        ASSERT_EQ(abort.Run(kOpen + other), kKeysUsedUp);
        EXPECT_EQ(abort.state->CurrentField, 1);
        EXPECT_EQ(abort.Text(1), "ab");
        EXPECT_EQ(std::memcmp(abort.state->Screen.Cells, typed.state->Screen.Cells, sizeof typed.state->Screen.Cells), 0);
    }
}

// A text the generator would read otherwise than meant does not leave its
// field: a box in the quit box's place and colours says why, any key closes
// it, and the same field is edited again with the text kept.
TEST(FormBoxes, RefusedTextKeepsTheField) {
    const std::string kRange = "Allowed: 5, 1-150, -150 or empty";
    // `loaded`: the text stands in the field when the form opens (another
    // program wrote it), differing from the record; otherwise it is typed.
    struct Case { int field; std::string typed; std::string problem; std::string allowed; bool loaded = false; };
    // A dollar sign marks a hexadecimal number, so "$8000" is 32768, one above the limit. "0-0" is
    // in order but ends at 0, and areas count from 1. "1-150xy" fills all seven characters. The
    // negative numbers have to be loaded, as fields 4 and 6 take no minus from the keyboard.
    const Case kCases[] = {
        {9, "10-", "Not a number, low-high or -high", kRange},
        {9, "4-2", "The first number is above the second", kRange},
        {9, "abc", "Not a number, low-high or -high", kRange},
        {9, "1,2,4", "Not a number, low-high or -high", kRange},
        {9, "1-150 ", "Not a number, low-high or -high", kRange},
        {9, "1-150xy", "Not a number, low-high or -high", kRange},
        {9, "-", "Not a number, low-high or -high", kRange},
        {9, "0-0", "The range ends below 1: it lists no area", kRange},
        {9, "$8000", "A number is above 32767", kRange},
        {6, "101", "The top list ranks at most 100 files", "Allowed: 0 to 100"},
        {6, "-7", "A negative entry count ranks no file", "Allowed: 0 to 100", true},
        {4, "-3", "A negative day count lists no file", "Allowed: 0 to 32767", true},
    };
    // Every way out of a field has to apply the rule, including Ctrl-End, where the refusal takes
    // the place of the quit box.
    const Keys kLeaving[] = {Keys{kEnter}, kDown, kUp, kCtrlEnd};
    for (const Case& c : kCases) {
        for (const Keys& leaving : kLeaving) {
            // Three backspaces are enough for the defaults here, "10" in field 6 and nothing in
            // field 9; on an empty text they have no effect.
            const Keys typed =
                Times(c.field - 1, {kEnter}) + (c.loaded ? Keys{} : Times(3, {kBackspace}) + Typed(c.typed));
            Form box;
            // Config is left as it is, so the text differs from the record and counts as changed.
            if (c.loaded) Assign(box.state->FieldText[c.field], c.typed);
            ASSERT_EQ(box.Run(typed + leaving), kKeysUsedUp) << c.typed;
            EXPECT_EQ(box.Row(20), Repeat("▒", 19) + "│" + c.problem + std::string(41 - c.problem.size(), ' ') + "│" +
                                       Repeat("▒", 18)) << c.typed;
            EXPECT_EQ(box.Row(21), Repeat("▒", 19) + "│" + c.allowed + std::string(41 - c.allowed.size(), ' ') + "│" +
                                       Repeat("▒", 18)) << c.typed;
            EXPECT_EQ(box.Row(22), Repeat("▒", 19) + "│Any key goes back to the field           │" + Repeat("▒", 18))
                << c.typed;
            // The colour string has one character per column and counts from 0, so index 20 is
            // column 21, the first inside the border.
            EXPECT_EQ(box.Colours(20).substr(20, c.problem.size()), std::string(c.problem.size(), 'C')) << c.typed;

            // The key that closes the box is used up: the field and its text stay, the shade is back.
            Form edited;
            Form closed;
            if (c.loaded) Assign(edited.state->FieldText[c.field], c.typed);
            if (c.loaded) Assign(closed.state->FieldText[c.field], c.typed);
            // This form stops just before the leaving key. Its screen is what the other must show
            // again once the box has been opened and closed with q, so a q that got into the text
            // would fail the comparison.
            ASSERT_EQ(edited.Run(typed), kKeysUsedUp);
            ASSERT_EQ(closed.Run(typed + leaving + Keys{'q'}), kKeysUsedUp) << c.typed;
            EXPECT_EQ(closed.state->CurrentField, c.field) << c.typed;
            EXPECT_EQ(closed.Text(c.field), c.typed) << c.typed;
            EXPECT_EQ(std::memcmp(closed.state->Screen.Cells, edited.state->Screen.Cells, sizeof edited.state->Screen.Cells),
                      0) << c.typed;
        }
    }
}

// The good forms leave the field; a field the operator did not change keeps
// what the configuration held, whatever it is.
TEST(FormBoxes, AcceptedAndUntouchedTextsLeaveTheField) {
    // "$10-$1F" is 16 to 31. "0-32767" passes although it starts at 0, because the range ends at 1
    // or above. The empty text is good too.
    for (const std::string good : {"1-150", "5", "-150", "$10-$1F", "+5", "0-32767", ""}) {
        Form form;
        ASSERT_EQ(form.Run(Times(8, {kEnter}) + Typed(good) + kUp), kKeysUsedUp) << good;
        EXPECT_EQ(form.state->CurrentField, 8) << good;
        EXPECT_EQ(form.Text(9), good) << good;
    }
    struct Loaded { int field; const char* text; };
    for (const Loaded loaded : {Loaded{9, "10-"}, Loaded{6, "500"}, Loaded{4, "-3"}}) {
        Form form;
        Assign(form.state->FieldText[loaded.field], loaded.text);
        Text<kFieldCapacity> text;
        Assign(text, loaded.text);
        // The record gets the same value as the text. The form then takes the field as unchanged
        // and lets it go, although "10-", 500 and -3 would each be refused as new input.
        if (loaded.field == 9) Assign(form.state->Config.AreaNumbers, loaded.text);
        if (loaded.field == 6) form.state->Config.TopEntries = 500;
        if (loaded.field == 4) form.state->Config.NewFilesDays = -3;
        ASSERT_EQ(form.Run(Times(loaded.field - 1, {kEnter}) + kUp), kKeysUsedUp) << loaded.text;
        EXPECT_EQ(form.state->CurrentField, loaded.field - 1) << loaded.text;
        // Changed, the same text is refused.
        Form changed;
        Assign(changed.state->FieldText[loaded.field], loaded.text);
        // The keys are the same as above and Config alone differs, so the result shows that the
        // comparison with the record decides.
        ASSERT_EQ(changed.Run(Times(loaded.field - 1, {kEnter}) + kUp), kKeysUsedUp) << loaded.text;
        EXPECT_EQ(changed.state->CurrentField, loaded.field) << loaded.text;
    }
}

// F10 opens the quit box everywhere; End only where the keyboard cannot tell
// it from Ctrl-End, and has no effect otherwise.
TEST(FormBoxes, F10AndEndWhereItIsCtrlEndOpenTheQuitBox) {
    // The pairs are 0 and 68 for F10, 0 and 79 for End, and 0 and 71 for Home, which must do
    // nothing even where End counts as Ctrl-End.
    struct Case { const char* name; Keys keys; bool endIsCtrlEnd; bool opens; };
    const Case kCases[] = {
        {"F10", {0, 68}, false, true},
        {"F10 where End is Ctrl-End", {0, 68}, true, true},
        {"End where it is Ctrl-End", {0, 79}, true, true},
        {"End", {0, 79}, false, false},
        {"Home where End is Ctrl-End", {0, 71}, true, false},
    };
    for (const Case& c : kCases) {
        Form form;
        // The setting belongs to the state's keyboard and has to be in place before the form reads
        // its first key.
        form.state->Keys.EndIsCtrlEnd = c.endIsCtrlEnd;
        ASSERT_EQ(form.Run(Typed("ab") + c.keys), kKeysUsedUp) << c.name;
        EXPECT_EQ(form.Row(20).find("*Enter* to quit & save configuration") != std::string::npos, c.opens) << c.name;
        // The field is left (its text handed back) only for the quit box.
        EXPECT_EQ(form.Text(1), c.opens ? "ab" : "") << c.name;
    }
    Form save;
    save.state->Keys.EndIsCtrlEnd = true;
    // End followed by Enter goes all the way to a save, so the box it opens is the real quit box.
    EXPECT_EQ(save.Run(Typed("ab") + Keys{0, 79, kEnter}), kFormSaved);
}

TEST(FormBoxes, RestoreShadeRepaintsExactlyTheBoxAndItsShadow) {
    Form form;
    ASSERT_EQ(form.Run({}), kKeysUsedUp);
    SetupState& state = *form.state;
    // Mark every cell, draw the box, restore: only the box's cells may change, all to white shade.
    for (auto& row : state.Screen.Cells)
        for (auto& cell : row) cell = Cell{'#', 0x1E};
    // The box starts at column 20, row 19. The 42 is the distance to the right border, column 62,
    // so the box is 43 columns wide; the 5 is its height, rows 19 to 23.
    DrawFrame(state, 20, 19, 42, 5, FrameMode::Plain);
    // RestoreShade works out the area from the numbers alone, so it must get the same four as
    // DrawFrame.
    RestoreShade(state, 20, 19, 42, 5);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const bool box = row >= 19 && row <= 23 && column >= 20 && column <= 62;
            // The shadow lies two columns to the left and one row down: columns 18 and 19 beside
            // the box, and row 24 from column 18 to 61 below it.
            const bool shadow = (row >= 20 && row <= 24 && (column == 18 || column == 19)) ||
                                (row == 24 && column >= 18 && column <= 61);
            // Column 62 of row 24 is outside the shadow but is repainted with the rest of that
            // row. Columns 18 and 19 of row 19 belong to neither and must keep their mark.
            const bool repainted = box || shadow || (row == 24 && column == 62);
            const Cell& cell = form.At(column, row);
            if (repainted) {
                EXPECT_EQ(cell.Char, 0xB1) << column << "," << row;
                // White on black is the colour of the shade around the form, so a closed box
                // leaves no visible edge.
                EXPECT_EQ(cell.Attr, 0x0F) << column << "," << row;
            } else {
                EXPECT_EQ(cell.Char, '#') << column << "," << row;
            }
        }
    }
}
