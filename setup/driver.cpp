// The setup editor's driver: start-up, loading with defaults, the texts of
// the form, saving and the closing lines.
#include "driver.h"

#include <cstring>
#include <string>

#include "option_table.h"
#include "config_text.h"
#include "dos_path.h"
#include "form.h"
#include "program_end.h"
#include "system.h"
#include "temporary_files.h"
#include "version.h"

namespace {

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

// The options the Linux way. --show and --set stand first; the other
// arguments are the configuration and, for --set, the assignments.
enum SetupOption : int { kShowOption, kSetOption, kHelpOption, kVersionOption };
constexpr OptionSpec kSetupOptions[] = {
    {kShowOption, "", "--show", OptionValue::None, "", "C", "print configuration C as nine Name=value lines (UTF-8)",
     false, true},
    {kSetOption, "", "--set", OptionValue::None, "", "C Name=value...",
     "set fields of configuration C and save it, no terminal needed;\n"
     "names: BannerFile OutputList NewFilesList NewFilesDays TopList\n"
     "TopEntries MinSecurity FileGroups AreaNumbers. Refused, nothing\n"
     "saved: NewFilesDays outside 0 to 32767, TopEntries outside 0 to\n"
     "100, an AreaNumbers but empty, N, LOW-HIGH or -HIGH (numbers up\n"
     "to 32767, LOW not above HIGH, HIGH 1 or more)",
     false, true},
    {kHelpOption, "-h", "--help", OptionValue::None, "", "", "show this help and exit", true, false},
    {kVersionOption, "-V", "--version", OptionValue::None, "", "", "show the version and exit", true, false},
};
constexpr OptionTable kSetupCommandLine = {
    "veldconf",
    "usage: veldconf C (C: the letter or digit of the configuration), veldconf --show C, "
    "veldconf --set C Name=value..., veldconf --help, veldconf --version",
    kSetupOptions, false};

constexpr std::string_view kHelpHead =
    "Usage: veldconf C\n"
    "       veldconf --show C\n"
    "       veldconf --set C Name=value...\n"
    "Edits configuration C of veldorin (C: a letter or digit) in a full-screen form\n"
    "on a terminal of at least 80x25 that shows UTF-8. The file is VELDORIN.CF<C>\n"
    "in the current directory, found in any letter case; a new one is created as\n"
    "Veldorin.Cf<C> when the form is saved. When the form ends, one line on\n"
    "standard error names the file saved, or says that nothing was saved.\n"
    "\n";
constexpr std::string_view kHelpTail =
    "\n"
    "Keys of the form: Enter and Down go to the next field, Up to the one before,\n"
    "F1 shows the field's help, Ctrl-End opens the quit box (Enter saves, Esc\n"
    "leaves without saving). F10 opens the quit box on every terminal, and so does\n"
    "End where the terminal sends the same for End as for Ctrl-End (its terminfo\n"
    "entry names no Ctrl-End, as with TERM=linux). Ctrl-C clears the screen and\n"
    "ends without saving.\n"
    "A field whose text --set would refuse is not left: a box says why.\n"
    "\n"
    "The names in a configuration are DOS paths. One on a drive, such as\n"
    "C:\\LISTS\\ALL.LST, is taken by veldorin inside the directory that\n"
    "VELDORIN_DRIVE_<letter> names: VELDORIN_DRIVE_C=/srv/dosemu/drive_c.\n"
    "\n"
    "Exit status: 0 saved or left without saving; 1 no usable terminal; 64 a wrong\n"
    "command line; 255 no argument or Ctrl-C; otherwise a run-time error number.\n";

// Answers what needs no form: the help, the version and a refusal. Returns
// the exit code, or -1 when the run goes on.
int AnswerSetupCommandLine(const CommandLine& line) {
    if (!line.Problem.empty()) return RefuseCommandLine(kSetupCommandLine, line.Problem);
    if (line.Answer == kHelpOption) {
        WriteStandardOutputText(std::string(kHelpHead) + FormatOptionHelp(kSetupCommandLine) + std::string(kHelpTail));
        return 0;
    }
    if (line.Answer == kVersionOption) {
        WriteStandardOutputText("veldconf " + std::string(kVersionText) + "\n");
        return 0;
    }
    // Only the first other argument counts, and an empty one names no configuration.
    if (!line.Operands.empty() && *line.Operands[0] == 0 && line.Options.empty())
        return RefuseCommandLine(kSetupCommandLine, "an empty argument names no configuration");
    return -1;
}

void StartSetup(SetupState& state, const char* configuration) {
    Console& screen = state.Screen;
    if (configuration == nullptr) {
        ClearScreen(screen);
        WriteText(screen, "Usage: VELDCONF \"configuration number/letter to change\"");
        LineBreak(screen);
        LineBreak(screen);
        EndProgram(screen, 255);
    }
    OpenTerminal(state);
    ClearScreen(screen);
    NameConfigFile(state, configuration);
    WriteText(screen, state.ConfigFileName.View());
    LineBreak(screen);
}

}  // namespace

void NameConfigFile(SetupState& state, std::string_view argument) {
    // The whole argument is appended and the name cut to 12: only its first character counts.
    Assign(state.ConfigFileName, kSetupConfigStem);
    Append(state.ConfigFileName, argument);
}

int LoadConfig(SetupState& state) {
    // The generator finds the file by the same order, so both use one file.
    ConfigFileChoice& choice = state.ConfigChoice;
    ChooseConfigFile(state.ConfigFileName.View().substr(kConfigStemLength), choice);
    state.ConfigUnreadable = false;
    // The file's bytes go over the record as it stands (all zero at the start),
    // so a short file still delivers what it holds.
    std::uint8_t record[kListConfigSize];
    EncodeListConfig(state.Config, record);
    std::size_t got = 0;
    // Opened for reading only: a read-only file shows what it holds (saving
    // over it is refused all the same), and a named pipe or a device is no
    // configuration.
    int error = choice.Exists ? OpenRegularFile(state.ConfigFile, choice.Path) : kFileNotFound;
    if (error == kDosOk) error = ReadRecord(state.ConfigFile, record, sizeof record, got);
    DecodeListConfig(record, state.Config);
    if (error == kDosOk && got == sizeof record) {
        const int closeError = CloseFile(state.ConfigFile);
        if (closeError != kDosOk) EndWithFileError(state.Screen, closeError, "close", state.ConfigFile);
        return kDosOk;
    }
    // Missing or short: the defaults, without a word. A file that is there
    // but could not be read, or a directory that could not be listed, gets
    // the defaults too, but is marked, so that nothing replaces the
    // operator's file unasked.
    if (IsOpen(state.ConfigFile)) CloseFile(state.ConfigFile);
    ApplyDefaults(state.Config);
    if (choice.Present.ReadError != 0) {
        state.ConfigUnreadable = true;
        return kReadPastEnd;
    }
    if (error == kFileNotFound) return kFileNotFound;
    state.ConfigUnreadable = error != kDosOk;
    return error != kDosOk ? error : kReadPastEnd;
}

const char* ConfigUnreadableReason(const SetupState& state) {
    if (state.ConfigChoice.Present.ReadError != 0) return std::strerror(state.ConfigChoice.Present.ReadError);
    const char* reason = FailureReason(state.ConfigFile);
    return reason != nullptr ? reason : "cannot be read";
}

void FieldTextOf(const ListConfig& config, int field, Text<kFieldCapacity>& text) {
    switch (field) {
        case kBannerField: Assign(text, config.BannerFile.View()); break;
        case kOutputListField: Assign(text, config.OutputList.View()); break;
        case kNewFilesListField: Assign(text, config.NewFilesList.View()); break;
        case kNewFilesDaysField: AssignDecimal(text, config.NewFilesDays); break;
        case kTopListField: Assign(text, config.TopList.View()); break;
        case kTopEntriesField: AssignDecimal(text, config.TopEntries); break;
        case kMinSecurityField: AssignDecimal(text, config.MinSecurity); break;
        case kFileGroupsField: Assign(text, config.FileGroups.View()); break;
        case kAreaNumbersField: Assign(text, config.AreaNumbers.View()); break;
    }
}

void FillFieldTexts(SetupState& state) {
    for (int field = 1; field <= kFieldCount; ++field) FieldTextOf(state.Config, field, state.FieldText[field]);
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
    WriteConfigFile(state);
    ShowClosingLines(state);
}

void WriteConfigFile(SetupState& state) {
    Console& screen = state.Screen;
    std::uint8_t record[kListConfigSize];
    EncodeListConfig(state.Config, record);

    // Looked for again: the file the generator reads now is the one saved.
    ConfigFileChoice& choice = state.ConfigChoice;
    ChooseConfigFile(state.ConfigFileName.View().substr(kConfigStemLength), choice);
    // The record goes to a new file that replaces the old one only when it is
    // complete: a failed save leaves the existing configuration as it was.
    // Only a regular file is a configuration: a pipe or a device is refused.
    int error = CreateReplacement(state.ConfigFile, choice.Path, LinkRule::Follow, DeviceRule::Refuse);
    if (error != kDosOk) EndWithFileError(screen, error, "create", state.ConfigFile);
    error = WriteBytes(state.ConfigFile, std::string_view(reinterpret_cast<const char*>(record), sizeof record));
    if (error == kDosOk) error = FlushFile(state.ConfigFile);
    if (error != kDosOk) {
        AbandonFile(state.ConfigFile);
        EndWithFileError(screen, error, "write", state.ConfigFile);
    }
    error = CloseFile(state.ConfigFile);
    if (error != kDosOk) EndWithFileError(screen, error, "close", state.ConfigFile);
    state.Saved = true;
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
    CommandLine line;
    ReadCommandLine(kSetupCommandLine, argumentCount, arguments, line);
    if (const int answered = AnswerSetupCommandLine(line); answered >= 0) return answered;
    // --show and --set need no terminal, and their messages are plain lines.
    if (HasOption(line, kShowOption) || HasOption(line, kSetOption)) {
        InitConsole(state.Screen, ConsoleMode::Plain);
        return RunConfigCommand(state, HasOption(line, kShowOption), static_cast<int>(line.Operands.size()),
                                line.Operands.data());
    }

    int code = 0;
    // Directories are read afresh by each run, and once.
    UseDirectoryCache(&state.Directories);
    // The form is drawn on the terminal once per key, whatever it took to draw it.
    state.Screen.HoldFrames = true;
    state.Screen.ClearAtBreak = true;
    bool formOpened = false;
    try {
        StartSetup(state, line.Operands.empty() ? nullptr : line.Operands[0]);
        LoadConfig(state);
        FillFieldTexts(state);
        formOpened = true;
        if (RunForm(state) == FormExit::Leave) ShowClosingLines(state);
        SaveConfig(state);
    } catch (const ProgramEnd& end) {
        code = end.Code;
    }
    // Every way out passes here: the terminal gets its own settings back.
    CloseKeyboard(state.Keys);
    ReleaseRunLock();
    UseDirectoryCache(nullptr);
    // After the closing lines, since the screen is the terminal: which file
    // was saved, as two letter cases or a drive mapping may hide it.
    if (formOpened) {
        WriteErrorLine(state.Saved ? "veldconf: saved " + std::string(state.ConfigChoice.Path.CStr())
                                   : std::string("veldconf: nothing saved"));
    }
    const std::string notice = ConfigChoiceNotice("veldconf", state.ConfigChoice);
    if (!notice.empty()) WriteErrorLine(notice);
    return code;
}
