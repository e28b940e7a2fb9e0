// Start-up and command line.
#include "startup.h"

#include <cstring>

#include "credits.h"
#include "program_end.h"

namespace {

constexpr std::string_view kEnvironmentMessage[] = {
    "",
    "Veldorin, and several other applications for EzyCom, needs the EZY enviroment",
    "variable to be defined, in order to find out where your EzyCom configuration",
    "files are placed. Put the following line in your AUTOEXEC.BAT:",
    "SET EZY=<path&drive where your EzyCom config files are placed>",
    "",
    "Veldorin won't run unless the variable is valid.",
};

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

template <std::size_t Count>
void WriteLines(Console& screen, const std::string_view (&lines)[Count]) {
    for (std::string_view line : lines) WriteLine(screen, line);
}

void ShowHelpScreen(Console& screen) {
    GotoXY(screen, 1, 3);
    WriteLine(screen, "Command line: VELDORIN Config file number");
    GotoXY(screen, 1, 5);
    WriteLine(screen, "The following command line parameters is recognized:");
    GotoXY(screen, 1, 7);
    WriteLine(screen, "The number or letter of the config file you wish to use for this");
    WriteLine(screen, "run of Veldorin.");
    WriteLine(screen, "");
    WriteLine(screen, "/HEADER - per default, Veldorin will not generate filearea headers.");
    WriteLine(screen, "");
    WriteLine(screen, "/NOUPL - {Only if using the /HEADER switch} If this parameter is set, Veldorin");
    WriteLine(screen, "         will not include the name of the person who uploaded the most");
    WriteLine(screen, "         downloaded file, in the area headers.");
    WriteLine(screen, "");
}

}  // namespace

void StartUp(GeneratorState& state, int argumentCount, const char* const* arguments) {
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
    if (!MakeEzyPath(ezy, state.EzyPath)) {
        // Cut to fit, it would name another directory: the run reads nothing.
        Text<100> line;
        Assign(line, "EZY is too long: ");
        AppendDecimal(line, static_cast<std::int64_t>(std::strlen(ezy)));
        Append(line, " characters, where at most ");
        AppendDecimal(line, static_cast<std::int64_t>(kEzyPathCapacity));
        Append(line, " fit with the separator at its end.");
        WriteWholeLine(screen, line.View());
        EndProgram(screen, 1);
    }

    if (argumentCount == 0 || HasUpperPrefix(arguments[0], "/HELP")) {
        ShowHelpScreen(screen);
        EndProgram(screen, 0);
    }

    state.CreditUploader = true;
    for (int i = 0; i < argumentCount; ++i) {
        const std::string_view argument = arguments[i];
        if (argument.size() == 1) {
            Assign(state.ConfigFileName, kConfigStem);
            Append(state.ConfigFileName, argument);
        }
        if (HasUpperPrefix(argument, "/HEADER")) state.HeaderMode = true;
        if (HasUpperPrefix(argument, "/NOUPL")) state.CreditUploader = false;
    }

    if (state.ConfigFileName.Empty() && !state.HeaderMode) {
        WriteLines(screen, kNothingToDoMessage);
        EndProgram(screen, 1);
    }
    state.HeadersOnly = state.ConfigFileName.Empty();
}
