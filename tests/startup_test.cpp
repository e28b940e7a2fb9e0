// Start-up and configuration load of the list generator, in-process and end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "generator_state.h"
#include "test_support.h"

namespace {

// Runs the list generator with chosen arguments and EZY values and checks what comes out. The
// in-process tests call RunGenerator on a fresh GeneratorState and then read its screen and
// options; the others start the program through RunVeldorin and see its exit code, output and
// files. The fixed screens begin with kBanner and are compared whole, so one changed character
// fails them. The cases rest on an order of checks: EZY first, then a help request in first place,
// then whether there is anything to do, then the configuration load.
const std::string kBanner = "Quorvik's Zavrendo Generator v1.20 - Linux port by the Veldorin developers\n";

ProgramResult RunVeldorin(const TempDir& dir, const std::vector<std::string>& arguments,
                          std::optional<std::string> ezy) {
    return RunProgram(VELDORIN_EXE, arguments, dir.Path(), {{"EZY", ezy}});
}

const std::string kHelpScreen =
    kBanner +
    "\n"
    "Command line: VELDORIN Config file number\n"
    "\n"
    "The following command line parameters is recognized:\n"
    "\n"
    "The number or letter of the config file you wish to use for this\n"
    "run of Veldorin.\n"
    "\n"
    "/HEADER - per default, Veldorin will not generate filearea headers.\n"
    "\n"
    "/NOUPL - {Only if using the /HEADER switch} If this parameter is set, Veldorin\n"
    "         will not include the name of the person who uploaded the most\n"
    "         downloaded file, in the area headers.\n"
    "\n";

const std::string kNothingToDo =
    kBanner +
    "\n"
    "Nothing to do..\n"
    "\n"
    "If you want me to make a filelist, please state the letter of\n"
    "the configuration file you wish me to use. I.e: VELDORIN A\n"
    "If you want me to make area-headers, then use the /HEADER parameter on the\n"
    "command-line. I.e: VELDORIN /HEADER\n"
    "If you want me to do both, please state the letter of the configuration file\n"
    "you wish me to use, AND use the /HEADER parameter. I.e: VELDORIN A /HEADER\n"
    "If you still don't know what to do, please read the DOCs, or write a letter\n"
    "to the nearest support site or the author himself.\n";

// `row` counts from 1 as the console's cursor does. Trailing blanks are dropped, so a short
// expected text matches a padded row and a row of blanks gives an empty text.
std::string RowText(const Console& console, int row) {
    std::string text;
    for (const Cell& cell : console.Cells[row - 1]) text.push_back(static_cast<char>(cell.Char));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

TEST(StartUpInProcess, HelpScreenStandsOnRows3To15) {
    auto state = std::make_unique<GeneratorState>();
    std::string output;
    // Declared after `output`, so the capture is destroyed before the string it was given.
    const ScreenCapture capture(output);
    InitConsole(state->Screen, ConsoleMode::Plain);
    setenv("EZY", "C:\\EZY", 1);
    const char* arguments[] = {"/help"};
    EXPECT_EQ(RunGenerator(*state, 1, arguments), 0);
    const Console& screen = state->Screen;
    EXPECT_EQ(RowText(screen, 1), "Quorvik's Zavrendo Generator v1.20 - Linux port by the Veldorin developers");
    EXPECT_EQ(RowText(screen, 2), "");
    EXPECT_EQ(RowText(screen, 3), "Command line: VELDORIN Config file number");
    EXPECT_EQ(RowText(screen, 5), "The following command line parameters is recognized:");
    EXPECT_EQ(RowText(screen, 7), "The number or letter of the config file you wish to use for this");
    EXPECT_EQ(RowText(screen, 14), "         downloaded file, in the area headers.");
    EXPECT_EQ(RowText(screen, 15), "");
    // The help screen holds 15 line feeds, counting the banner's, so a cursor that began on row 1
    // ends on row 16.
    EXPECT_EQ(screen.Row, 16);
    EXPECT_EQ(output, kHelpScreen);
    // The path is stored even though the run only showed help, and the added separator is a
    // backslash as in the value itself; the next test expects a slash behind /srv/ezy.
    EXPECT_EQ(state->EzyPath.View(), "C:\\EZY\\");
}

TEST(StartUpInProcess, ArgumentsSetTheRunOptions) {
    struct Case {
        std::vector<const char*> arguments;
        std::string configFileName;
        bool headerMode, creditUploader;
    };
    // Switches match in either letter case and may run on (/HEADERS, /NoUpload), but a shortened
    // /HEAD sets nothing. Of two letters the last wins, a letter keeps its case in the file name,
    // and AB is no letter. /HELP behind another argument is passed over.
    const Case kCases[] = {
        {{"/HEADERS", "/NoUpload"}, "", true, false},
        {{"A", "B"}, "VELDORIN.CFB", false, true},
        {{"a", "/header"}, "VELDORIN.CFa", true, true},
        {{"A", "/HELP", "AB", "/HEAD"}, "VELDORIN.CFA", false, true},
    };
    TempDir dir;  // no configuration here: a named one ends the run at its load
    const std::string previous = std::filesystem::current_path();
    // An in-process run shares the working directory of the test program, so the directory is
    // changed here and put back after the loop, before `dir` goes out of scope.
    std::filesystem::current_path(dir.Path());
    setenv("EZY", "/srv/ezy", 1);
    for (const auto& c : kCases) {
        auto state = std::make_unique<GeneratorState>();
        std::string output;
        const ScreenCapture capture(output);
        InitConsole(state->Screen, ConsoleMode::Plain);
        // The return value is left unchecked: the cases end in different ways, and only the
        // options left in `state` matter here.
        RunGenerator(*state, static_cast<int>(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(state->ConfigFileName.View(), c.configFileName);
        EXPECT_EQ(state->HeaderMode, c.headerMode);
        EXPECT_EQ(state->CreditUploader, c.creditUploader);
        // HeadersOnly depends on the missing configuration name, not on HeaderMode: {"a",
        // "/header"} sets HeaderMode but still expects HeadersOnly to be false.
        EXPECT_EQ(state->HeadersOnly, c.configFileName.empty());
        EXPECT_EQ(state->EzyPath.View(), "/srv/ezy/");
    }
    std::filesystem::current_path(previous);
}

TEST(StartUpEndToEnd, EzyIsCheckedBeforeTheHelpRequest) {
    TempDir dir;
    const std::string kEnvironmentMessage =
        kBanner +
        "\n"
        "Veldorin, and several other applications for EzyCom, needs the EZY enviroment\n"
        "variable to be defined, in order to find out where your EzyCom configuration\n"
        "files are placed. Put the following line in your AUTOEXEC.BAT:\n"
        "SET EZY=<path&drive where your EzyCom config files are placed>\n"
        "\n"
        "Veldorin won't run unless the variable is valid.\n";
    // With no arguments a valid EZY would bring the help screen and exit code 0. Getting the
    // environment message and 1 instead shows that the variable is checked first.
    for (const std::optional<std::string>& ezy : {std::optional<std::string>(), std::optional<std::string>("")}) {
        const ProgramResult result = RunVeldorin(dir, {}, ezy);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Output, kEnvironmentMessage);
    }
}

TEST(StartUpEndToEnd, HelpForNoArgumentsOrAFirstHelpRequest) {
    TempDir dir;
    // Help is recognized by the start of the first argument, so /HELPME counts, and it wins over
    // the configuration letter behind it.
    const std::vector<std::string> kHelpCalls[] = {{}, {"/help"}, {"/HELPME", "A"}};
    for (const auto& arguments : kHelpCalls) {
        const ProgramResult result = RunVeldorin(dir, arguments, "/srv/ezy");
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Output, kHelpScreen);
    }
}

TEST(StartUpEndToEnd, NothingToDo) {
    TempDir dir;
    // None of these names a configuration or turns on headers: /NOUPL only modifies /HEADER, AB
    // and xyz are longer than one letter, /HEAD is too short, and /HELP comes second.
    const std::vector<std::string> kIdleCalls[] = {{"/NOUPL"}, {"AB"}, {"/HEAD"}, {"xyz", "/HELP"}};
    for (const auto& arguments : kIdleCalls) {
        const ProgramResult result = RunVeldorin(dir, arguments, "/srv/ezy");
        // The first argument labels a failure, so every call in the table needs at least one.
        EXPECT_EQ(result.ExitCode, 1) << arguments[0];
        EXPECT_EQ(result.Output, kNothingToDo) << arguments[0];
    }
}

TEST(ConfigLoadEndToEnd, MissingShortAndUnopenableFiles) {
    TempDir dir;
    // /HELP in second place must not bring up help; the run goes on to the load. A missing file is
    // reported with exit code 0, unlike the read errors below.
    ProgramResult result = RunVeldorin(dir, {"A", "/HELP"}, "/srv/ezy");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output,
              kBanner + "VELDORIN.CFA not found - please run VELDCONF to create a configuration file!\n");

    // One byte short of the 269-byte record, the closest size that must still be refused.
    WriteWholeFile(dir / "VELDORIN.CFB", std::string(268, '\0'));
    result = RunVeldorin(dir, {"B"}, "/srv/ezy");
    EXPECT_EQ(result.ExitCode, 100);
    // Error 100 is followed by its cause: the file's size and a configuration's.
    EXPECT_EQ(result.Output, kBanner +
                                 "Runtime error 100 at read VELDORIN.CFB.\n"
                                 "VELDORIN.CFB holds 268 bytes; a configuration has 269.\n");

    WriteWholeFile(dir / "VELDORIN.CFE", "");
    result = RunVeldorin(dir, {"E"}, "/srv/ezy");
    EXPECT_EQ(result.ExitCode, 100);
    EXPECT_EQ(result.Output, kBanner +
                                 "Runtime error 100 at read VELDORIN.CFE.\n"
                                 "VELDORIN.CFE holds 0 bytes; a configuration has 269.\n");

    // A directory of that name is no file to read; the report says why.
    MakeDirectories(dir / "VELDORIN.CFC");
    // The text behind the colon is the system's own message for reading a directory.
    result = RunVeldorin(dir, {"C"}, "/srv/ezy");
    EXPECT_EQ(result.ExitCode, 103);
    EXPECT_EQ(result.Output, kBanner + "Runtime error 103 at read VELDORIN.CFC: Is a directory.\n");
}

TEST(ConfigLoadEndToEnd, LongerFileCountsItsFirst269BytesAndAnyLetterCaseNamesIt) {
    TempDir dir;
    MakeDirectories(dir / "ezy");
    WriteWholeFile(dir / "ezy/FILES.EZY", "");
    // Zero bytes make the other texts zero-length and the numbers 0, so OUT.LST at offset 51 is
    // the one output named. The 31 bytes from offset 269 on lie outside the record.
    std::string config(300, '\0');
    PutPascalText(config, 51, "OUT.LST");
    PutPascalText(config, 269, "IGNORED");  // behind the record
    WriteWholeFile(dir / "Veldorin.Cfa", config);
    // The runs ask for VELDORIN.CFa and VELDORIN.CFA; both must find Veldorin.Cfa on a file system
    // that tells letter case apart.
    for (const char* name : {"a", "A"}) {
        const ProgramResult result = RunVeldorin(dir, {name}, dir / "ezy");
        EXPECT_EQ(result.ExitCode, 0) << result.Output;
        EXPECT_EQ(result.Output.find("not found"), std::string::npos);
        EXPECT_TRUE(FileExists(dir / "OUT.LST"));
        // Removed so that the second run has to create the list itself.
        std::filesystem::remove(dir / "OUT.LST");
    }
    // The load must leave the file as it was, the bytes behind the record included.
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.Cfa"), config);
}
