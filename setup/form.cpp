// The configuration form, in the order the screen is built and used: logo
// and shade, the framed panel, field editing, the help box and the quit box.
#include "form.h"

#include <string>

#include "cp437.h"
#include "field_rules.h"

namespace {

// Code page 437 characters of the form.
constexpr std::string_view kShade = "\xB1";  // ▒
constexpr std::string_view kFrameSide(&kVertical, 1);  // │

// PC colours.
constexpr int kBlack = 0, kLightGray = 7, kDarkGray = 8, kLightGreen = 10, kLightRed = 12, kLightMagenta = 13,
              kWhite = 15;

constexpr int kKeyEnter = 13, kKeyEsc = 27, kKeyBackspace = 8;

// The panel and the boxes: x, y, width, height.
constexpr int kPanelX = 5, kPanelY = 6, kPanelWidth = 74, kPanelHeight = 11;
constexpr int kBoxX = 20, kBoxY = 19, kBoxWidth = 42, kBoxHeight = 5;
constexpr int kLabelColumn = kPanelX + 1;  // where a field's label begins
constexpr int kTextColumn = 28;      // where a field's text begins
constexpr int kTextAreaWidth = 51;   // text and blanks of a field in the panel
constexpr int kEditEndColumn = 77;   // the last column EditField blanks

// The logo, written here in UTF-8 and drawn in code page 437: the generator's
// name and version in double-line letters, 68 characters per line.
constexpr std::string_view kLogo[3] = {
    "           ─═╗ ║  ║ ╔═══ ║    ╦══╗ ╔══╗ ╔══╗ ╦ ╔╗ ╦  ╔╗    ╔══╗ ╔══╗",
    "             ║ ╚╗╔╝ ╠══  ║    ║  ║ ║  ║ ╠═╦╝ ║ ║╚╗║   ║    ╔══╝ ║  ║",
    "             ╙  ╚╝  ╚═══ ╚═══ ╩══╝ ╚══╝ ║ ╚╗ ╩ ╩ ╚╝  ═╩═ ■ ╚═══ ╚══╝",
};

constexpr std::string_view kFieldLabels[kFieldCount + 1] = {
    "",
    "Banner file          :",
    "Output list filename :",
    "\"New Files\" list name:",
    "Days in Newfiles     :",
    "Top downloads list   :",
    "Entries in list      :",
    "Minimum Security req.:",
    "Filegroups included  :",
    "Area numbers         :",
};

constexpr std::string_view kHelpLines[kFieldCount + 1][3] = {
    {"", "", ""},
    {"The name of the ASCII file you want as", "top-header in the filelist, or leave",
     "the field blank if you don't want any."},
    {"The filename you want the complete", "filelist to be written to.", "Could be: ALLFILES.LST"},
    {"The filename you want the \"new files\"", "list to be written to.", "Leave blank if you want no list"},
    {"The max. number of days a file may be", "to be included in the NewFiles list", "0 means no list."},
    {"The filename you want the \"Ten most down-", "loaded files\" list to be written to.", ""},
    {"The number of files you want in the", "TOP list - Example:", "15 includes the 15 most downloaded files"},
    {"No file areas that aquire a higher access", "than this, will not be included in the", "filelist."},
    {"The filegroups you want to be included in", "the list, or blank for all groups.",
     "Example: ADHIK (for areas A,D,H,I,K)"},
    {"Only areas inside the range stated here", "will be writen to the filelist.",
     "1-150 means only areas between 1 and 150"},
};

constexpr std::string_view kStatusLine = "CTRL-END to quit(Configuration saving available) - F1 for help";

void WriteRepeated(Console& screen, std::string_view text, int count) {
    for (int i = 0; i < count; ++i) WriteText(screen, text);
}

void WriteBlanks(Console& screen, int count) { WriteRepeated(screen, " ", count); }

void WriteHorizontalLine(Console& screen, char left, int length, char right) {
    char line[kScreenColumns + 2];
    int at = 0;
    line[at++] = left;
    for (int i = 0; i < length && at < kScreenColumns; ++i) line[at++] = kHorizontal;
    line[at++] = right;
    WriteText(screen, std::string_view(line, static_cast<std::size_t>(at)));
}

void DrawLogo(Console& screen) {
    for (std::string_view line : kLogo) {
        char cp437[kScreenColumns];
        const std::size_t length = Utf8ToCp437(line.data(), line.size(), cp437, sizeof cp437);
        WriteText(screen, std::string_view(cp437, length));
        LineBreak(screen);
    }
    WriteBlanks(screen, 11);
    WriteRepeated(screen, std::string_view(&kHorizontal, 1), 58);
    WriteBlanks(screen, 1);
    LineBreak(screen);
}

// Reads one key; the second code of an extended key is read too and used up.
void ReadAnyKey(SetupState& state) {
    if (ReadKey(state.Screen, state.Keys) == 0) ReadKey(state.Screen, state.Keys);
}

// Every box of the form, the help box, the quit box and the notices in its
// place: a plain box with three lines of light red.
void DrawBoxLines(SetupState& state, const std::string_view (&lines)[3]) {
    Console& screen = state.Screen;
    DrawFrame(state, kBoxX, kBoxY, kBoxWidth, kBoxHeight, FrameMode::Plain);
    SetTextColor(screen, kLightRed);
    for (int line = 0; line < 3; ++line) {
        GotoXY(screen, kBoxX + 1, kBoxY + 1 + line);
        WriteText(screen, lines[line]);
    }
}

void ShowHelpBox(SetupState& state) {
    DrawBoxLines(state, kHelpLines[state.CurrentField]);
    ReadAnyKey(state);
    RestoreShade(state, kBoxX, kBoxY, kBoxWidth, kBoxHeight);
}

// A configuration file that exists but could not be read: the form shows
// the defaults, and saving them would replace the operator's file.
void ShowUnreadableBox(SetupState& state) {
    constexpr std::string_view kLines[3] = {"Configuration file could not be read!",
                                            "Saving will replace it with this form.", "Any key to go on"};
    DrawBoxLines(state, kLines);
    ReadAnyKey(state);
    RestoreShade(state, kBoxX, kBoxY, kBoxWidth, kBoxHeight);
}

// Enter in the quit box over a file that could not be read: asked once more.
bool ConfirmReplacingUnreadable(SetupState& state) {
    constexpr std::string_view kLines[3] = {"*Enter* again replaces the unreadable",
                                            "configuration file with this form", "Any other key to abort this option"};
    DrawBoxLines(state, kLines);
    const int key = ReadKey(state.Screen, state.Keys);
    if (key == kKeyEnter) return true;
    if (key == 0) ReadKey(state.Screen, state.Keys);
    RestoreShade(state, kBoxX, kBoxY, kBoxWidth, kBoxHeight);
    return false;
}

// The way out the operator chose, or false when the box was closed to go on editing.
bool ShowQuitBox(SetupState& state, FormExit& exit) {
    Console& screen = state.Screen;
    constexpr std::string_view kLines[3] = {"*Enter* to quit & save configuration", "*Esc* to quit without saving",
                                            "Any other key to abort this option"};
    DrawBoxLines(state, kLines);
    const int key = ReadKey(screen, state.Keys);
    if (key == kKeyEnter) {
        if (state.ConfigUnreadable && !ConfirmReplacingUnreadable(state)) return false;
        exit = FormExit::Save;  // the box stays until the save clears the screen
        return true;
    }
    if (key == kKeyEsc) {
        ClearScreen(screen);
        exit = FormExit::Leave;
        return true;
    }
    // Any other key closes the box and is used up, an extended one with its second code.
    if (key == 0) ReadKey(screen, state.Keys);
    RestoreShade(state, kBoxX, kBoxY, kBoxWidth, kBoxHeight);
    return false;
}

// A text the field's rule refuses is not left: a box in the quit box's place
// says why, any key closes it, and the same field is edited again. A field
// the operator has not changed keeps what the configuration held.
bool RefuseLeavingField(SetupState& state) {
    const int field = state.CurrentField;
    Text<kFieldCapacity> loaded;
    FieldTextOf(state.Config, field, loaded);
    FieldRefusal refusal;
    const std::string_view text = state.FieldText[field].View();
    if (loaded.View() == text || !RefuseFieldText(field, text, refusal)) return false;
    const std::string problem = std::string(1, UpperAscii(refusal.Problem[0])) + std::string(refusal.Problem.substr(1));
    const std::string allowed = "Allowed: " + std::string(refusal.Allowed);
    const std::string_view lines[3] = {problem, allowed, "Any key goes back to the field"};
    DrawBoxLines(state, lines);
    ReadAnyKey(state);
    RestoreShade(state, kBoxX, kBoxY, kBoxWidth, kBoxHeight);
    return true;
}

// A field's label and text in light gray, as it stands when the field is left.
void RedrawField(SetupState& state, int field) {
    Console& screen = state.Screen;
    SetTextColor(screen, kLightGray);
    GotoXY(screen, kLabelColumn, kPanelY + field);
    WriteText(screen, kFieldLabels[field]);
    WriteText(screen, state.FieldText[field].View());
}

void HighlightLabel(SetupState& state) {
    SetTextColor(state.Screen, kLightMagenta);
    GotoXY(state.Screen, kLabelColumn, kPanelY + state.CurrentField);
    WriteText(state.Screen, kFieldLabels[state.CurrentField]);
}

// Whether a number field stays a number within the record's -32768 to 32767
// with `c` appended: digits, and in MinSecurity a minus as the first
// character. A text loaded from the record may already begin with a minus.
bool NumberTakes(int field, std::string_view text, int c) {
    if (c == '-') return field == kMinSecurityField && text.empty();
    if (c < '0' || c > '9') return false;
    const bool negative = !text.empty() && text[0] == '-';
    long magnitude = 0;
    for (std::size_t at = negative ? 1 : 0; at < text.size(); ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        if (magnitude > kNumberMagnitude) return false;  // never for a text the form let through
    }
    magnitude = magnitude * 10 + (c - '0');
    return magnitude <= (negative ? kNumberMagnitude : kNumberMagnitude - 1);
}

// Whether the field being edited takes the key `c` as a character: as many
// as its record field holds, and a number field only what keeps it a number.
bool FieldTakes(int field, const Text<kFieldCapacity>& text, int c) {
    if (text.Length >= FieldCapacity(field)) return false;
    if (IsNumberField(field)) return NumberTakes(field, text.View(), c);
    return c >= 32 && c <= 255;
}

}  // namespace

void DrawFrame(SetupState& state, int x, int y, int width, int height, FrameMode mode) {
    Console& screen = state.Screen;
    GotoXY(screen, x, y);
    SetTextColor(screen, kLightGreen);
    WriteHorizontalLine(screen, kTopLeft, width - 1, kTopRight);
    for (int row = y + 1; row <= y + height - 2; ++row) {
        GotoXY(screen, x - 2, row);
        SetTextColor(screen, kDarkGray);
        WriteRepeated(screen, kShade, 2);
        SetTextColor(screen, kLightGreen);
        WriteText(screen, kFrameSide);
        if (mode == FrameMode::Form) {
            const int field = row - y;
            SetTextColor(screen, kLightGray);
            WriteText(screen, kFieldLabels[field]);
            WriteText(screen, state.FieldText[field].View());
            WriteBlanks(screen, kTextAreaWidth - state.FieldText[field].Length);
        } else {
            WriteBlanks(screen, width - 1);
        }
        GotoXY(screen, x + width, row);
        SetTextColor(screen, kLightGreen);
        WriteText(screen, kFrameSide);
    }
    if (mode == FrameMode::Form) {
        SetTextColor(screen, kLightGreen);
        GotoXY(screen, 10, y + height + 1);
        WriteText(screen, kStatusLine);
    }
    GotoXY(screen, x - 2, y + height - 1);
    SetTextColor(screen, kDarkGray);
    WriteRepeated(screen, kShade, 2);
    SetTextColor(screen, kLightGreen);
    WriteHorizontalLine(screen, kBottomLeft, width - 1, kBottomRight);
    SetTextColor(screen, kDarkGray);
    GotoXY(screen, x - 2, y + height);
    WriteRepeated(screen, kShade, width + 2);
}

void RestoreShade(SetupState& state, int x, int y, int width, int height) {
    Console& screen = state.Screen;
    SetTextColor(screen, kWhite);
    for (int row = y; row <= y + height; ++row) {
        GotoXY(screen, x, row);
        WriteRepeated(screen, kShade, width + 1);
        if (row != y) {
            GotoXY(screen, x - 2, row);
            WriteRepeated(screen, kShade, 2);
        }
    }
}

void EditField(SetupState& state, Text<kFieldCapacity>& text) {
    Console& screen = state.Screen;
    Text<kFieldCapacity> copy = text;
    const int row = kPanelY + state.CurrentField;
    do {
        state.ExitKey = 0;
        GotoXY(screen, kTextColumn, row);
        WriteText(screen, copy.View());
        WriteBlanks(screen, kEditEndColumn - (kTextColumn + copy.Length) + 1);
        GotoXY(screen, kTextColumn + copy.Length, row);

        const int c = ReadKey(screen, state.Keys);
        if (c == kKeyBackspace && copy.Length > 0) --copy.Length;
        if (FieldTakes(state.CurrentField, copy, c)) Append(copy, static_cast<char>(c));
        if (c == kKeyEnter) state.ExitKey = kKeyEnter;
        if (c == 0) {
            int scan = ReadKey(screen, state.Keys);
            // F10 opens the quit box on every terminal, and End on one that
            // cannot tell it from Ctrl-End, so that the form can be saved there.
            if (scan == kScanF10 || (scan == kScanEnd && state.Keys.EndIsCtrlEnd)) scan = kScanCtrlEnd;
            if (scan == kScanDown || scan == kScanUp || scan == kScanCtrlEnd || scan == kScanF1) state.ExitKey = scan;
        }
    } while (state.ExitKey == 0);
    text = copy;
}

FormExit RunForm(SetupState& state) {
    Console& screen = state.Screen;
    state.CurrentField = 1;
    GotoXY(screen, 1, 1);
    SetTextColor(screen, kWhite);
    DrawLogo(screen);
    WriteRepeated(screen, kShade, kScreenColumns * 20);
    SetTextColor(screen, kWhite);
    DrawFrame(state, kPanelX, kPanelY, kPanelWidth, kPanelHeight, FrameMode::Form);
    if (state.ConfigUnreadable) ShowUnreadableBox(state);

    for (;;) {
        SetTextColor(screen, kLightMagenta);
        EditField(state, state.FieldText[state.CurrentField]);
        const int key = state.ExitKey;
        if (key != kScanF1 && RefuseLeavingField(state)) continue;
        const bool forward = key == kScanDown || key == kKeyEnter;
        if (forward && state.CurrentField < kFieldCount) ++state.CurrentField;
        if (key == kScanUp && state.CurrentField > 1) --state.CurrentField;
        // At the first or last field the neighbour is drawn again unchanged.
        if (forward) {
            RedrawField(state, state.CurrentField - 1);
            HighlightLabel(state);
        }
        if (key == kScanUp) {
            RedrawField(state, state.CurrentField + 1);
            HighlightLabel(state);
        }
        if (key == kScanF1) ShowHelpBox(state);
        FormExit exit = FormExit::Save;
        if (key == kScanCtrlEnd && ShowQuitBox(state, exit)) {
            if (exit == FormExit::Save) {
                SetTextColor(screen, kWhite);
                SetBackground(screen, kBlack);
            }
            return exit;
        }
    }
}
