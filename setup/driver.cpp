// The setup editor's driver: start-up, loading with defaults, the texts of
// the form, saving and the closing lines.
#include "driver.h"

#include <string>

#include "dos_path.h"
#include "form.h"
#include "program_end.h"
#include "system.h"

namespace {

// The editor's own spelling of the configuration file name; the file layer
// finds the generator's "VELDORIN.CF" spelling as the same file.
constexpr std::string_view kSetupStem = "Veldorin.Cf";

constexpr std::string_view kCreditLine = "\xFE Linux port (c) 2026, Veldorin developers.";
constexpr std::string_view kProgramLine = "\xFE Quorvik's Zavrendo Generator v1.00";

// Exit code when there is no terminal to show the form on.
constexpr int kNoTerminalExitCode = 1;

template <std::size_t N>
void AssignDecimal(Text<N>& text, std::int16_t value) {
    text.Length = 0;
    AppendDecimal(text, value);
}

void ApplyDefaults(ListConfig& config) {
    // Only the length is cleared: the banner name's other bytes stay as read.
    config.BannerFile.Length = 0;
    Assign(config.OutputList, "ALLFILES.LST");
    Assign(config.NewFilesList, "30DAYS.LST");
    config.NewFilesDays = 30;
    Assign(config.TopList, "Top10Dl.Asc");
    config.TopEntries = 10;
}

// The form needs a whole 80x25 screen and a keyboard; without them a one-line
// message on standard error says why, instead of a garbled form.
void OpenTerminal(SetupState& state) {
    int columns = 0, rows = 0;
    switch (OpenKeyboard(state.Keys, columns, rows)) {
        case KeyboardCheck::Ready:
            return;
        case KeyboardCheck::NotATerminal:
            WriteErrorLine("veldconf: the form needs a terminal; standard input and output must not be redirected");
            break;
        case KeyboardCheck::TooSmall:
            // Short enough to stand on one row of the small terminal.
            WriteErrorLine("veldconf: the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
                           "; the form needs at least 80x25");
            break;
    }
    EndProgram(state.Screen, kNoTerminalExitCode);
}

void StartSetup(SetupState& state, int argumentCount, const char* const* arguments) {
    Console& screen = state.Screen;
    if (argumentCount == 0) {
        ClearScreen(screen);
        WriteText(screen, "Usage: VELDCONF \"configuration number/letter to change\"");
        LineBreak(screen);
        LineBreak(screen);
        EndProgram(screen, 255);
    }
    OpenTerminal(state);
    ClearScreen(screen);
    // The whole argument is appended and the name cut to 12: only its first character counts.
    Assign(state.ConfigFileName, kSetupStem);
    Append(state.ConfigFileName, std::string_view(arguments[0]));
    WriteText(screen, state.ConfigFileName.View());
    LineBreak(screen);
}

}  // namespace

void LoadConfig(SetupState& state) {
    HostPath path;
    ResolveDosPath(state.ConfigFileName.View(), path);
    // The file's bytes go over the record as it stands (all zero at the start),
    // so a short file still delivers what it holds.
    std::uint8_t record[kListConfigSize];
    EncodeListConfig(state.Config, record);
    std::size_t got = 0;
    int error = OpenRecordFile(state.ConfigFile, path);
    if (error == kDosOk) error = ReadRecord(state.ConfigFile, record, sizeof record, got);
    DecodeListConfig(record, state.Config);
    if (error == kDosOk && got == sizeof record) {
        const int closeError = CloseFile(state.ConfigFile);
        if (closeError != kDosOk) EndWithRunTimeError(state.Screen, closeError, "close", path.View());
        return;
    }
    // Missing, unopenable for writing, or short: the defaults, without a word.
    if (IsOpen(state.ConfigFile)) CloseFile(state.ConfigFile);
    ApplyDefaults(state.Config);
}

void FillFieldTexts(SetupState& state) {
    const ListConfig& config = state.Config;
    Text<kFieldCapacity>* text = state.FieldText;
    Assign(text[kBannerField], config.BannerFile.View());
    Assign(text[kOutputListField], config.OutputList.View());
    Assign(text[kNewFilesListField], config.NewFilesList.View());
    AssignDecimal(text[kNewFilesDaysField], config.NewFilesDays);
    Assign(text[kTopListField], config.TopList.View());
    AssignDecimal(text[kTopEntriesField], config.TopEntries);
    AssignDecimal(text[kMinSecurityField], config.MinSecurity);
    Assign(text[kFileGroupsField], config.FileGroups.View());
    Assign(text[kAreaNumbersField], config.AreaNumbers.View());
}

void StoreFieldTexts(SetupState& state) {
    ListConfig& config = state.Config;
    const Text<kFieldCapacity>* text = state.FieldText;
    // Assigning keeps the bytes behind each new length as the record held them,
    // so an unchanged configuration is written back byte for byte.
    config.NewFilesDays = ParseNumber16(text[kNewFilesDaysField].View());
    Assign(config.BannerFile, text[kBannerField].View());
    Assign(config.OutputList, text[kOutputListField].View());
    Assign(config.NewFilesList, text[kNewFilesListField].View());
    Assign(config.TopList, text[kTopListField].View());
    config.TopEntries = ParseNumber16(text[kTopEntriesField].View());
    config.MinSecurity = ParseNumber16(text[kMinSecurityField].View());
    Assign(config.FileGroups, text[kFileGroupsField].View());
    Assign(config.AreaNumbers, text[kAreaNumbersField].View());  // the first 7 characters
}

void SaveConfig(SetupState& state) {
    Console& screen = state.Screen;
    SetTextColor(screen, 15);
    SetBackground(screen, 0);
    ClearScreen(screen);
    StoreFieldTexts(state);
    std::uint8_t record[kListConfigSize];
    EncodeListConfig(state.Config, record);

    HostPath path;
    ResolveDosPath(state.ConfigFileName.View(), path);
    // The record goes to a new file that replaces the old one only when it is
    // complete: a failed save leaves the existing configuration as it was.
    int error = CreateReplacement(state.ConfigFile, path);
    if (error != kDosOk) EndWithRunTimeError(screen, error, "create", path.View());
    error = WriteBytes(state.ConfigFile, std::string_view(reinterpret_cast<const char*>(record), sizeof record));
    if (error == kDosOk) error = FlushFile(state.ConfigFile);
    if (error != kDosOk) {
        AbandonFile(state.ConfigFile);
        EndWithRunTimeError(screen, error, "write", path.View());
    }
    error = CloseFile(state.ConfigFile);
    if (error != kDosOk) EndWithRunTimeError(screen, error, "close", path.View());
    ShowClosingLines(state);
}

void ShowClosingLines(SetupState& state) {
    Console& screen = state.Screen;
    SetTextColor(screen, 11);
    SetBackground(screen, 0);
    WriteText(screen, kCreditLine);
    LineBreak(screen);
    WriteText(screen, kProgramLine);
    LineBreak(screen);
    SetTextColor(screen, 6);
    SetBackground(screen, 0);
    LineBreak(screen);
    EndProgram(screen, 0);
}

int RunSetup(SetupState& state, int argumentCount, const char* const* arguments) {
    int code = 0;
    // Directories are read afresh by each run, and once.
    ForgetDirectories();
    // The form is drawn on the terminal once per key, whatever it took to draw it.
    state.Screen.HoldFrames = true;
    try {
        StartSetup(state, argumentCount, arguments);
        LoadConfig(state);
        FillFieldTexts(state);
        if (RunForm(state) == FormExit::Leave) ShowClosingLines(state);
        SaveConfig(state);
    } catch (const ProgramEnd& end) {
        code = end.Code;
    }
    // Every way out passes here: the terminal gets its own settings back.
    CloseKeyboard(state.Keys);
    return code;
}
