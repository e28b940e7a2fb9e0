// Both programs as a Linux user types them: the options beside the DOS ones,
// --quiet for cron, and DOS drive letters mapped to directories. Every case
// runs the built program on the sample file base in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "fixtures.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Every file below `root` with its contents, by its path relative to `root`.
std::map<std::string, std::string> FilesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    // Only regular files enter the map, so a directory that a run creates but leaves empty does
    // not show in a comparison. Keys relative to the root let two trees in different temporary
    // directories compare equal.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadWholeFile(entry.path().string());
    return files;
}

// The names that differ between two listings: new, gone or changed.
std::vector<std::string> Written(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    // Both maps iterate in byte order of the names, so new and changed files come first in that
    // order and vanished ones follow in theirs. Lists of expected names must be written in the
    // same order to compare equal.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : before)
        if (after.find(name) == after.end()) names.push_back(name);
    return names;
}

// Without a newline find gives npos and the whole text comes back. An empty text gives "", but so
// does one that begins with a newline, so an expected "" does not by itself prove a stream empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The sample file base of make_sample: ezy/, VELDORIN.CFA and BANNER.TXT.
void MakeSample(const TempDir& dir) {
    // A failed ASSERT leaves only this function: the failure is recorded, but the calling test
    // goes on with whatever the directory then holds.
    ASSERT_EQ(RunProgram(MAKE_SAMPLE_EXE, {dir.Path()}, dir.Path()).ExitCode, 0);
}

const std::string kHelpFirstLine = "Command line: VELDORIN Config file number";
const std::string kBannerLine = "Quorvik's Zavrendo Generator v1.20 - Linux port by the Veldorin developers";
// Begins with "; " because the cases append it directly to the text naming the unknown option,
// which gives one line of error output.
const std::string kAccepted =
    "; use a configuration letter or digit, /HEADER, /NOUPL, /HELP, -h, --help, -V, --version, -q, --quiet";
const std::string kSetupUsage =
    "; usage: veldconf C (C: the letter or digit of the configuration), veldconf --show C, "
    "veldconf --set C Name=value..., veldconf --help, veldconf --version";

// One row of a command table: the arguments and the EZY setting go in, the other fields are what
// must come out. An empty list of written names demands that the run leaves every file as it was.
struct CommandCase {
    std::vector<std::string> arguments;
    bool ezySet;
    int exitCode;
    std::string firstOutputLine;  // of standard output
    std::string firstErrorLine;   // of standard error
    std::vector<std::string> written;
};

void RunCommandTable(const char* program, const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
        TempDir dir;
        MakeSample(dir);
        // Kept only for failure messages. The quotes make an empty argument visible, as ''.
        std::string shown;
        for (const auto& argument : c.arguments) shown += "'" + argument + "' ";
        // Taken after the sample is made and before the program runs; any earlier, and the
        // sample's own files would count as written.
        const auto before = FilesBelow(dir.Path());
        // The explicit optional gives both branches of the conditional a common type, which a
        // string and nullopt do not have.
        const std::optional<std::string> ezy =
            c.ezySet ? std::optional<std::string>(dir / "ezy") : std::nullopt;
        const ProgramResult result = RunProgram(program, c.arguments, dir.Path(), {{"EZY", ezy}});
        EXPECT_EQ(result.ExitCode, c.exitCode) << shown << result.Output << result.Errors;
        EXPECT_EQ(FirstLine(result.Output), c.firstOutputLine) << shown;
        EXPECT_EQ(FirstLine(result.Errors), c.firstErrorLine) << shown;
        EXPECT_EQ(Written(before, FilesBelow(dir.Path())), c.written) << shown;
    }
}

// In the byte order that Written yields. The list is compared whole, so an extra header file, such
// as a File003.ASC, fails as surely as a missing one.
const std::vector<std::string> kHeaderFiles = {
    "ezy/FileBase/Area1/File001.ASC", "ezy/FileBase/Area1/File002.ASC", "ezy/FileBase/Area1/File004.ASC",
    "ezy/FileBase/Area1/File005.ASC", "ezy/FileBase/Area1/File006.ASC", "ezy/FileBase/Area1/File007.ASC",
    "ezy/FileBase/Area1/File008.ASC",
};

}  // namespace

TEST(CommandLine, VeldorinAnswersEachCommandLineOnce) {
    // An unknown option outranks a help request after it: "A --bogus --help" ends with 64 and
    // nothing on standard output, while "A --help" ends with 0. The rows without EZY show that
    // help and option errors do not depend on that variable.
    const std::vector<CommandCase> kCases = {
        {{"--help"}, true, 0, kHelpFirstLine, "", {}},
        {{"-h"}, true, 0, kHelpFirstLine, "", {}},
        {{"--version"}, true, 0, "veldorin 1.20", "", {}},
        {{"-V"}, true, 0, "veldorin 1.20", "", {}},
        {{"--header"}, true, 64, "", "veldorin: unknown option --header" + kAccepted, {}},
        {{"-x"}, true, 64, "", "veldorin: unknown option -x" + kAccepted, {}},
        {{"A", "--bogus", "--help"}, true, 64, "", "veldorin: unknown option --bogus" + kAccepted, {}},
        // Not an option: the empty argument is ignored as the DOS program ignored it.
        {{""}, true, 1, kBannerLine,
         "veldorin: argument \"\" is not used: the arguments are a configuration letter or digit, /HEADER, /NOUPL, "
         "and /HELP first",
         {}},
        {{"A", "--help"}, true, 0, kHelpFirstLine, "", {}},
        {{"/HEADER", "--quiet"}, true, 0, "", "", kHeaderFiles},
        // --quiet is no argument of the run: nothing to do, shown in full.
        {{"--quiet"}, true, 1, kBannerLine, "", {}},
        {{"/HELP", "--quiet"}, true, 0, kBannerLine, "", {}},
        // "-" is a configuration character.
        {{"-"}, true, 0, kBannerLine, "", {}},
        {{"--help"}, false, 0, kHelpFirstLine, "", {}},
        {{"--bogus"}, false, 64, "", "veldorin: unknown option --bogus" + kAccepted, {}},
        {{"-q"}, false, 1, kBannerLine, "", {}},
    };
    RunCommandTable(VELDORIN_EXE, kCases);
}

TEST(CommandLine, VeldconfAnswersWithoutTheForm) {
    const std::string kUsageFirstLine = "Usage: veldconf C";
    // The setup program has no --quiet, so each row with it expects 64, even behind /HELP, where
    // the generator accepts it. Rows that end with 64 also expect an empty first line on standard
    // output, with the message on standard error.
    const std::vector<CommandCase> kCases = {
        {{"--help"}, true, 0, kUsageFirstLine, "", {}},
        {{"-h"}, true, 0, kUsageFirstLine, "", {}},
        {{"--version"}, true, 0, "veldconf 1.20", "", {}},
        {{"-V"}, true, 0, "veldconf 1.20", "", {}},
        {{"--header"}, true, 64, "", "veldconf: unknown option --header" + kSetupUsage, {}},
        {{"-x"}, true, 64, "", "veldconf: unknown option -x" + kSetupUsage, {}},
        {{""}, true, 64, "", "veldconf: an empty argument names no configuration" + kSetupUsage, {}},
        {{"A", "--help"}, true, 0, kUsageFirstLine, "", {}},
        {{"/HEADER", "--quiet"}, true, 64, "", "veldconf: unknown option --quiet" + kSetupUsage, {}},
        {{"--quiet"}, true, 64, "", "veldconf: unknown option --quiet" + kSetupUsage, {}},
        {{"/HELP", "--quiet"}, true, 64, "", "veldconf: unknown option --quiet" + kSetupUsage, {}},
        {{"--help"}, false, 0, kUsageFirstLine, "", {}},
        {{"--bogus"}, false, 64, "", "veldconf: unknown option --bogus" + kSetupUsage, {}},
        // The commands for scripts stand first, before the configuration character.
        {{"A", "--show"}, true, 64, "", "veldconf: --show must be the first argument" + kSetupUsage, {}},
        {{"--show", "A"}, true, 0, "BannerFile=BANNER.TXT", "", {}},
        // A configuration is named, "-" among them; without a terminal the form cannot open.
        {{"-"}, true, 1, "", "veldconf: the form needs a terminal; standard input and output must not be redirected",
         {}},
    };
    RunCommandTable(VELDCONF_EXE, kCases);
}

TEST(CommandLine, HelpNamesTheOptionsAndTheDriveVariables) {
    TempDir dir;
    // The directory is left empty and EZY is withdrawn, so help has to work without a file base or
    // configuration.
    const ProgramResult generator = RunProgram(VELDORIN_EXE, {"--help"}, dir.Path(), {{"EZY", std::nullopt}});
    // The help screen's rows from row 3, as /HELP shows them below the banner.
    const ProgramResult dos = RunProgram(VELDORIN_EXE, {"/HELP"}, dir.Path(), {{"EZY", "x"}});
    // The extra 1 is the newline after the banner. This has to be an ASSERT: the substr below
    // starts just behind that newline and would throw if the output were shorter.
    ASSERT_EQ(dos.Output.substr(0, kScreenBanner.size() + 1), kScreenBanner + "\n");
    // Only the start of the --help text is compared, over the length of the /HELP text less banner
    // and newline. Whatever --help adds must therefore come after the shared rows.
    EXPECT_EQ(generator.Output.substr(0, dos.Output.size() - kScreenBanner.size() - 1),
              dos.Output.substr(kScreenBanner.size() + 1));
    for (const char* text : {"--quiet", "--version", "VELDORIN_DRIVE_C=", "64 a wrong command line"})
        EXPECT_NE(generator.Output.find(text), std::string::npos) << text;
    const ProgramResult setup = RunProgram(VELDCONF_EXE, {"-h"}, dir.Path());
    for (const char* text : {"--help", "--version", "VELDORIN_DRIVE_", "64 a wrong"})
        EXPECT_NE(setup.Output.find(text), std::string::npos) << text;
}

// ---- --quiet ---------------------------------------------------------------

TEST(Quiet, ARunThatDidItsWorkPrintsNothingAndWritesTheSameFiles) {
    // Each run gets its own copy of the sample, so the quiet one cannot pass on files that the
    // loud one left behind.
    TempDir loud, quiet;
    MakeSample(loud);
    MakeSample(quiet);
    const ProgramResult shown = RunProgram(VELDORIN_EXE, {"A", "/HEADER"}, loud.Path(), {{"EZY", loud / "ezy"}});
    const ProgramResult silent =
        RunProgram(VELDORIN_EXE, {"A", "/HEADER", "-q"}, quiet.Path(), {{"EZY", quiet / "ezy"}});
    ASSERT_EQ(shown.ExitCode, 0);
    // Shows that this command line does print progress when not quiet; otherwise the empty output
    // expected below would prove nothing.
    EXPECT_NE(shown.Output.find("Processing:"), std::string::npos);
    EXPECT_EQ(silent.ExitCode, 0);
    EXPECT_EQ(silent.Output, "");
    EXPECT_EQ(silent.Errors, "");
    // Names and contents of both whole trees must agree, so the files written may not depend on
    // the temporary directory's own path.
    EXPECT_EQ(FilesBelow(quiet.Path()), FilesBelow(loud.Path()));
}

TEST(Quiet, ARunThatFailsOrFindsNoConfigurationPrintsWhatItWouldHaveShown) {
    struct Case { const char* what; std::vector<std::string> arguments; int exitCode; };
    // The sample has only configuration A, so B finds none, and that still counts as exit code 0.
    // Each code must be the same with and without --quiet.
    const Case kCases[] = {
        {"missing banner", {"A"}, 2},
        {"unreadable area", {"A", "/HEADER"}, 1},
        {"no configuration", {"B"}, 0},
    };
    for (const Case& c : kCases) {
        TempDir dir;
        MakeSample(dir);
        if (std::string(c.what) == "missing banner") fs::remove(dir / "BANNER.TXT");
        // A directory where the area's record file should be: it cannot be read.
        if (std::string(c.what) == "unreadable area") {
            // The file has to go first, because the directory takes its very name. A directory in
            // its place fails to read even for root, whom permission bits would not stop.
            fs::remove(dir / "ezy/FileBase/Area1/File004.BBS");
            MakeDirectories(dir / "ezy/FileBase/Area1/File004.BBS");
        }
        std::string outputs[2];
        // Pass 0 is the loud run and pass 1 the quiet one. Both use the same directory, so a path
        // in the output could not make the two texts differ.
        for (int quiet = 0; quiet < 2; ++quiet) {
            std::vector<std::string> arguments = c.arguments;
            // Put in front of the configuration letter here, while the test above has -q at the
            // end, so both positions are covered.
            if (quiet) arguments.insert(arguments.begin(), "--quiet");
            const ProgramResult result = RunProgram(VELDORIN_EXE, arguments, dir.Path(), {{"EZY", dir / "ezy"}});
            EXPECT_EQ(result.ExitCode, c.exitCode) << c.what << result.Output;
            EXPECT_EQ(result.Errors, "") << c.what;
            outputs[quiet] = result.Output;
        }
        // Keeps the comparison below from succeeding on two empty outputs.
        EXPECT_NE(outputs[0].find(kScreenBanner), std::string::npos) << c.what;
        EXPECT_EQ(outputs[1], outputs[0]) << c.what;
    }
}

// ---- Drive letters -----------------------------------------------------------

TEST(DriveLetters, EzyOnADriveGivesTheSameFilesAsItsDirectory) {
    TempDir direct, onDrive;
    MakeSample(direct);
    MakeSample(onDrive);
    // The drive holds the BBS directory under another letter case.
    fs::create_directories(onDrive / "drive_c");
    // The parent drive_c must already exist, as rename does not create it. Afterwards no ezy is
    // left beside it, so the run can reach the file base only through the drive.
    fs::rename(onDrive / "ezy", onDrive / "drive_c/Ezy");
    const ProgramResult plain = RunProgram(VELDORIN_EXE, {"A", "/HEADER"}, direct.Path(), {{"EZY", direct / "ezy"}});
    // The variable's value ends in a slash here, while the next test gives its directories without
    // one; both forms must work.
    const ProgramResult dos = RunProgram(VELDORIN_EXE, {"A", "/HEADER"}, onDrive.Path(),
                                         {{"EZY", "C:\\EZY"}, {"VELDORIN_DRIVE_C", onDrive / "drive_c/"}});
    ASSERT_EQ(plain.ExitCode, 0) << plain.Output;
    EXPECT_EQ(dos.ExitCode, 0) << dos.Output;
    std::map<std::string, std::string> want;
    for (const auto& [name, bytes] : FilesBelow(direct.Path()))
        want[name.starts_with("ezy/") ? "drive_c/Ezy/" + name.substr(4) : name] = bytes;
    EXPECT_EQ(FilesBelow(onDrive.Path()), want);
}

TEST(DriveLetters, ListNamesOnDrivesAreWrittenThere) {
    TempDir dir;
    MakeSample(dir);
    MakeDirectories(dir / "c/Lists");
    MakeDirectories(dir / "d");
    ConfigFields config;
    // The two names differ in drive letter case, in directory case and in the backslash after the
    // colon, yet both must end up in the one existing directory c/Lists.
    config.OutputList = "C:\\LISTS\\ALL.LST";
    config.NewFilesList = "c:lists\\new.lst";
    config.NewFilesDays = 14;
    config.TopList = "D:\\TOP.LST";
    config.TopEntries = 3;
    WriteWholeFile(dir / "VELDORIN.CFD", ConfigBytes(config));
    // The same names as Linux paths, for the files to compare with.
    config.OutputList = "ALL.LST";
    // The day and entry counts stay as set above, so configurations L and D differ only in where
    // their lists go.
    config.NewFilesList = "new.lst";
    config.TopList = "TOP.LST";
    WriteWholeFile(dir / "VELDORIN.CFL", ConfigBytes(config));

    const EnvironmentChanges environment = {
        {"EZY", dir / "ezy"}, {"VELDORIN_DRIVE_C", dir / "c"}, {"VELDORIN_DRIVE_D", dir / "d"}};
    ASSERT_EQ(RunProgram(VELDORIN_EXE, {"L"}, dir.Path(), environment).ExitCode, 0);
    const ProgramResult result = RunProgram(VELDORIN_EXE, {"D"}, dir.Path(), environment);
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    // The directory is matched in any letter case, but the new files keep the case the
    // configuration gives them: ALL.LST and new.lst.
    EXPECT_EQ(ListDirectory(dir / "c/Lists"), (std::vector<std::string>{"ALL.LST", "new.lst"}));
    EXPECT_EQ(ListDirectory(dir / "d"), (std::vector<std::string>{"TOP.LST"}));
    EXPECT_EQ(ReadWholeFile(dir / "c/Lists/ALL.LST"), ReadWholeFile(dir / "ALL.LST"));
    EXPECT_EQ(ReadWholeFile(dir / "c/Lists/new.lst"), ReadWholeFile(dir / "new.lst"));
    EXPECT_EQ(ReadWholeFile(dir / "d/TOP.LST"), ReadWholeFile(dir / "TOP.LST"));
    // Equal files could both be empty; a known entry shows that the list has real content.
    EXPECT_NE(ReadWholeFile(dir / "d/TOP.LST").find("DOOM19S.ZIP"), std::string::npos);
}

TEST(DriveLetters, AnUnmappedDriveIsRefusedAndNothingIsWritten) {
    // An empty ezy stands for the sample's own directory, so that each row has just one name on
    // the unmapped drive.
    struct Case {
        const char* what;
        std::string ezy;
        std::string outputList;
        int exitCode;
        std::string lastLine;
    };
    const Case kCases[] = {
        {"EZY", "C:\\EZY", "ALLFILES.LST", 1,
         "EZY is on drive C:, which has no directory: set VELDORIN_DRIVE_C to the directory that holds drive C:."},
        {"list name", "", "c:\\LISTS\\ALL.LST", 3,
         "Runtime error 003 at create c:\\LISTS\\ALL.LST: no directory for drive C: (VELDORIN_DRIVE_C is not set)."},
    };
    for (const Case& c : kCases) {
        TempDir dir;
        MakeSample(dir);
        ConfigFields config;
        config.OutputList = c.outputList;
        config.NewFilesList = "NEW.LST";
        config.NewFilesDays = 14;
        WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
        // Taken after the sample's configuration A is replaced, so that the replacement does not
        // count as a change made by the run.
        const auto before = FilesBelow(dir.Path());
        const std::string ezy = c.ezy.empty() ? dir / "ezy" : c.ezy;
        // Drive D: is mapped, which does not map C:.
        const ProgramResult result = RunProgram(VELDORIN_EXE, {"A", "/HEADER"}, dir.Path(),
                                                {{"EZY", ezy}, {"VELDORIN_DRIVE_C", std::nullopt},
                                                 {"VELDORIN_DRIVE_D", dir.Path()}});
        EXPECT_EQ(result.ExitCode, c.exitCode) << c.what;
        EXPECT_EQ(result.Errors, "") << c.what;
        // Guards the subtraction in the next check: sizes are unsigned, so with a shorter output
        // the start would wrap round to a huge value and substr would throw.
        ASSERT_GE(result.Output.size(), c.lastLine.size() + 1) << c.what;
        EXPECT_EQ(result.Output.substr(result.Output.size() - c.lastLine.size() - 1), c.lastLine + "\n") << c.what;
        // /HEADER is asked for as well, so the refusal has to come before any header file is
        // written, not just before the lists.
        EXPECT_EQ(FilesBelow(dir.Path()), before) << c.what;
        // FilesBelow sees regular files only, so an empty directory made by taking "c:" for a
        // Linux name needs this check of its own.
        EXPECT_FALSE(fs::exists(dir / "c:")) << c.what;
    }
}
