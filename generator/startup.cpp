// Start-up and command line.
#include "startup.h"

#include <cstring>

#include <string>

#include "credits.h"
#include "program_end.h"
#include "shown_text.h"

namespace {

// StartUp shows this when EZY is unset or empty, then ends with exit code 1. The empty strings are
// blank rows that set the text off.
constexpr std::string_view kEnvironmentMessage[] = {
    "",
    "Veldorin, and several other applications for EzyCom, needs the EZY enviroment",
    "variable to be defined, in order to find out where your EzyCom configuration",
    "files are placed. Put the following line in your AUTOEXEC.BAT:",
    "SET EZY=<path&drive where your EzyCom config files are placed>",
    "",
    "Veldorin won't run unless the variable is valid.",
};

// Shown when the arguments give neither a configuration character nor /HEADER. /NOUPL alone leads
// here too, as it only alters what a header holds.
constexpr std::string_view kNothingToDoMessage[] = {
    "",
    "Nothing to do..",
    "",
    "If you want me to make a filelist, please state the letter of",
    "the configuration file you wish me to use. I.e: VELDORIN A",
    "If you want me to make area-headers, then use the /HEADER parameter on the",
    "command-line. I.e: VELDORIN /HEADER",
    "If you want me to do both, please state the letter of the configuration file",
    "you wish me to use, AND use the /HEADER parameter. I.e: VELDORIN A /HEADER",
    "If you still don't know what to do, please read the DOCs, or write a letter",
    "to the nearest support site or the author himself.",
};

// The array comes by reference so that Count is deduced from it: a message can gain or lose rows
// without a length or an end mark to keep in step.
template <std::size_t Count>
void WriteLines(Console& screen, const std::string_view (&lines)[Count]) {
    for (std::string_view line : lines) WriteLine(screen, line);
}

// The help screen: the cursor is placed on rows 3, 5 and 7, and the other
// rows follow on from there.
struct HelpRow {
    int Row;
    std::string_view Text;
};
// Both the screen and the text of --help are built from this table. Its rows must ascend, because
// the text version can only add line ends to reach a row, never go back. Rows 4 and 6 have no
// entry and come out blank.
constexpr HelpRow kHelpScreen[] = {
    {3, "Command line: VELDORIN Config file number"},
    {5, "The following command line parameters is recognized:"},
    {7, "The number or letter of the config file you wish to use for this"},
    {8, "run of Veldorin."},
    {9, ""},
    {10, "/HEADER - per default, Veldorin will not generate filearea headers."},
    {11, ""},
    {12, "/NOUPL - {Only if using the /HEADER switch} If this parameter is set, Veldorin"},
    {13, "         will not include the name of the person who uploaded the most"},
    {14, "         downloaded file, in the area headers."},
    {15, ""},
};

void ShowHelpScreen(Console& screen) {
    for (const HelpRow& row : kHelpScreen) {
        if (row.Row != screen.Row) GotoXY(screen, 1, row.Row);
        WriteLine(screen, row.Text);
    }
}

// The options the Linux way, beside the DOS arguments.
enum GeneratorOption : int { kHelpOption, kVersionOption, kQuietOption };
// One table serves the parsing, the refusal and the option lines of --help. Help and version are
// answered through CommandLine's Answer, while quiet is asked for with HasOption.
constexpr OptionSpec kGeneratorOptions[] = {
    {kHelpOption, "-h", "--help", OptionValue::None, "", "", "show this help and exit", true, false},
    {kVersionOption, "-V", "--version", OptionValue::None, "", "", "show the version and exit", true, false},
    {kQuietOption, "-q", "--quiet", OptionValue::None, "", "",
     "print nothing when the run has done its work (exit code 0);\n"
     "otherwise print all the screen showed. Warnings and notices\n"
     "go to standard error all the same",
     false, false},
};
// A refusal names the accepted arguments, the options' names last.
constexpr OptionTable kGeneratorCommandLine = {
    "veldorin", "use a configuration letter or digit, /HEADER, /NOUPL, /HELP", kGeneratorOptions, true};

// What --help adds below the help screen, around the option lines.
constexpr std::string_view kLinuxHelpHead = "Options the Linux way, beside the ones above:\n";
// Written by hand, so the exit codes named here must be kept in step with those StartUp passes to
// EndProgram.
constexpr std::string_view kLinuxHelpTail =
    "\n"
    "A run whose lists hold no area says why on standard error, naming each\n"
    "setting that kept areas out (AreaNumbers, MinSecurity, FileGroups, the\n"
    "areas' list flag); one whose listed areas hold no file says so too. An\n"
    "argument the run does not use is named there as well, and ignored. With\n"
    "/HEADER the top list also ranks the areas the lists keep out, but never one\n"
    "whose AreaSecurity is above MinSecurity.\n"
    "\n"
    "EZY names the BBS's configuration directory. A DOS path on a drive, such as\n"
    "C:\\EZY or D:\\LISTS\\NEW.LST, is taken inside the directory that\n"
    "VELDORIN_DRIVE_<letter> names: VELDORIN_DRIVE_C=/srv/dosemu/drive_c.\n"
    "\n"
    "Exit status: 0 done, help, or no configuration file; 1 EZY missing, too\n"
    "long or on a drive without a directory, nothing to do, or the file base\n"
    "unreadable; 64 a wrong command line; 255 Ctrl-C; otherwise a run-time\n"
    "error number.\n";

// An argument in a notice: between double quotes, shown as every outside text is.
std::string ShownInQuotes(std::string_view argument) {
    // An argument is taken as UTF-8, unlike the configuration's texts, which are CP437.
    return "\"" + ShownText(argument, TextCoding::Utf8, TextCoding::Utf8) + "\"";
}

constexpr std::string_view kUsedArguments =
    "the arguments are a configuration letter or digit, /HEADER, /NOUPL, and /HELP first";

// An argument that the run does not use is told, once the screen is done,
// and otherwise ignored as it always was.
void NoteUnusedArgument(GeneratorState& state, std::string_view argument, std::string_view why) {
    // `why` continues the sentence after the colon. For the arguments A B the notice reads:
    // veldorin: argument "A" is not used: the configuration character "B" after it replaces it.
    state.Notices.push_back("veldorin: argument " + ShownInQuotes(argument) + " is not used: " + std::string(why));
}

}  // namespace

void ReadGeneratorCommandLine(int argumentCount, const char* const* arguments, CommandLine& line) {
    ReadCommandLine(kGeneratorCommandLine, argumentCount, arguments, line);
}

// A refusal is tested first, so a wrong command line is refused even when it also asks for help or
// the version. With --quiet alone the result is -1 and the run goes on.
int AnswerGeneratorCommandLine(const CommandLine& line) {
    if (!line.Problem.empty()) return RefuseCommandLine(kGeneratorCommandLine, line.Problem);
    if (line.Answer == kVersionOption) {
        WriteStandardOutputText("veldorin " + std::string(kVersionText) + "\n");
        return 0;
    }
    if (line.Answer != kHelpOption) return -1;
    // The help screen's rows as lines, from row 3 on, as no banner stands above them.
    std::string text;
    int row = kHelpScreen[0].Row;
    for (const HelpRow& help : kHelpScreen) {
        // Fills the gaps between rows. After row 3 is written `row` is 4, so the entry for row 5
        // first adds one line end, the blank row 4. Row 9 has an entry of its own and needs no
        // filling.
        for (; row < help.Row; ++row) text += '\n';
        text.append(help.Text);
        text += '\n';
        ++row;
    }
    text.append(kLinuxHelpHead);
    text.append(FormatOptionHelp(kGeneratorCommandLine));
    text.append(kLinuxHelpTail);
    WriteStandardOutputText(text);
    return 0;
}

bool IsQuietRun(const CommandLine& line) { return HasOption(line, kQuietOption); }

// The order of the checks decides which message wins when several apply. Each EndProgram here must
// not return, since the code below it relies on the condition it has ruled out, such as a null
// `ezy`.
void StartUp(GeneratorState& state, int argumentCount, const char* const* arguments, bool commandLineEmpty) {
    Console& screen = state.Screen;
    ClearScreen(screen);
    WriteText(screen, "Quorvik's Zavrendo Generator v");
    WriteText(screen, kVersionText);
    WriteText(screen, kBannerCredit);
    LineBreak(screen);

    // EZY comes before the help request: without it not even help is shown.
    const char* ezy = ReadEnvironment("EZY");
    if (ezy == nullptr || *ezy == 0) {
        WriteLines(screen, kEnvironmentMessage);
        EndProgram(screen, 1);
    }
    // The result is only kept here and acted on after the arguments are read, so an EZY that is
    // too long still allows the help screen and the message about nothing to do.
    const bool ezyFits = MakeEzyPath(ezy, state.EzyPath);

    // `commandLineEmpty` is not the same as a count of 0: with --quiet alone the count is 0 but
    // the flag is false, and the run gets the message about nothing to do instead of help.
    if (commandLineEmpty || (argumentCount > 0 && HasUpperPrefix(arguments[0], "/HELP"))) {
        ShowHelpScreen(screen);
        EndProgram(screen, 0);
    }

    state.CreditUploader = true;
    // Index of the configuration character in force, -1 while there is none. It serves only to
    // name the replaced argument in a notice.
    int configArgument = -1;
    for (int i = 0; i < argumentCount; ++i) {
        const std::string_view argument = arguments[i];
        bool used = false;
        // The size is in bytes, and any single byte is accepted, not just a letter or digit. An
        // accented letter in UTF-8 takes two bytes, so it ends as an unused argument.
        if (argument.size() == 1) {
            // A later configuration character replaces the one before it.
            if (configArgument >= 0)
                NoteUnusedArgument(state, arguments[configArgument],
                                   "the configuration character " + ShownInQuotes(argument) + " after it replaces it");
            configArgument = i;
            // Assign starts again from the stem, so after A B the name ends in B, not in AB.
            Assign(state.ConfigFileName, kConfigStem);
            Append(state.ConfigFileName, argument);
            used = true;
        }
        if (HasUpperPrefix(argument, "/HEADER")) {
            state.HeaderMode = true;
            used = true;
        }
        if (HasUpperPrefix(argument, "/NOUPL")) {
            state.CreditUploader = false;
            used = true;
        }
        if (used) continue;
        // A /HELP in first place has already ended the program above, so one found here stands
        // later and gets its own explanation.
        const bool help = HasUpperPrefix(argument, "/HELP");
        NoteUnusedArgument(state, argument,
                           help ? "/HELP asks for the help screen only as the first argument" : kUsedArguments);
    }

    if (state.ConfigFileName.Empty() && !state.HeaderMode) {
        WriteLines(screen, kNothingToDoMessage);
        EndProgram(screen, 1);
    }

    // Tested before the drive, so that the drive check only sees a path that fitted whole.
    if (!ezyFits) {
        // Cut to fit, it would name another directory: the run reads nothing.
        Text<100> line;
        Assign(line, "EZY is too long: ");
        // Measured on the variable itself, not on EzyPath, so the operator sees the full length.
        AppendDecimal(line, static_cast<std::int64_t>(std::strlen(ezy)));
        Append(line, " characters, where at most ");
        AppendDecimal(line, static_cast<std::int64_t>(kEzyPathCapacity));
        Append(line, " fit with the separator at its end.");
        WriteWholeLine(screen, line.View());
        EndProgram(screen, 1);
    }
    // Never taken as a relative path "C:/EZY": without the drive's directory the run reads nothing.
    if (const char drive = UnmappedDriveOf(state.EzyPath.View()); drive != 0) {
        Text<120> line;
        Assign(line, "EZY is on drive ");
        Append(line, drive);
        Append(line, ":, which has no directory: set ");
        Append(line, DriveVariableOf(drive).Name);
        Append(line, " to the directory that holds drive ");
        Append(line, drive);
        Append(line, ":.");
        WriteWholeLine(screen, line.View());
        EndProgram(screen, 1);
    }
    // True only for a run with /HEADER and no configuration character, as a run with neither has
    // ended above. With A /HEADER it is false, and NothingListedWarning may then still report
    // empty lists.
    state.HeadersOnly = state.ConfigFileName.Empty();
}
