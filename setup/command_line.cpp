// veldconf's command line: its options in one table that --help prints
// from, and the choice between the form and the commands on the
// configuration as text. It calls both; neither calls it.
#include <string>

#include "config_text.h"
#include "driver.h"
#include "option_table.h"
#include "setup_state.h"
#include "system.h"
#include "version.h"

namespace {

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

}  // namespace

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
    return RunSetupForm(state, line.Operands.empty() ? nullptr : line.Operands[0]);
}
