// veldconf --show and --set, run as built without a terminal: what is
// printed, what is written, and that nothing is written when anything is wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dos_file.h"
#include "test_support.h"

namespace {

// Runs the built setup program with --show and --set in temporary directories and compares output,
// error text, exit code and the bytes of the configuration file. Record supplies a full 269-byte
// file with known contents, and Lines gives the text that --show should print for nine values. The
// set tests then either read the result back with --show or compare it with a record patched at
// the same offsets. Refused and failed commands are checked for leaving the directory as it was.
ProgramResult Veldconf(const std::string& dir, const std::vector<std::string>& arguments) {
    return RunProgram(VELDCONF_EXE, arguments, dir);
}

// The order is that of the fields in the record, and Lines pairs names and values by position, so
// the two must stay in step.
const char* const kNames[9] = {"BannerFile", "OutputList", "NewFilesList", "NewFilesDays", "TopList",
                               "TopEntries", "MinSecurity", "FileGroups",   "AreaNumbers"};

// Nine "Name=value" lines for the nine values, in the record's order.
std::string Lines(const std::vector<std::string>& values) {
    std::string lines;
    // The caller must pass nine values, as the loop runs over the names and does not look at the
    // size.
    for (std::size_t i = 0; i < 9; ++i) lines += std::string(kNames[i]) + "=" + values[i] + "\n";
    return lines;
}

// What --show prints without a file, and also the starting point for --set on a missing file.
// Numbers are held as text because they are compared as printed.
const std::vector<std::string> kDefaults = {"", "ALLFILES.LST", "30DAYS.LST", "30", "Top10Dl.Asc", "10", "0", "", ""};

// A whole record with leftovers behind every text's length, code page 437
// characters in its texts, and negative numbers.
std::string Record() {
    // The fields fill the record without gaps. A text of 50 characters takes 51 bytes with its
    // length byte, so texts start at 0, 51 and 102, numbers take two bytes at 153, 206 and 208,
    // and the range of 7 characters ends the record at 261 + 8 = 269.
    std::string bytes(269, '\0');
    // The fill gives bytes from 0x80 to 0xBF, none of them zero. A reader that runs past a stored
    // length shows odd characters, and a writer that clears the rest of a field changes the file.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x80 + i % 64);
    PutPascalText(bytes, 0, "C:\\BBS\\BANNER.TXT");
    PutPascalText(bytes, 51, "ALL\x82\xE1.LST");  // é ß
    PutPascalText(bytes, 102, "");
    // Numbers are stored as 16-bit two's complement, low byte first: 65536 - 7 = 0xFFF9.
    PutLe16(bytes, 153, 0xFFF9);  // -7
    PutPascalText(bytes, 155, "TOP \xAB\xFF.LST");  // ½ and a no-break space
    PutLe16(bytes, 206, 0x8000);  // -32768
    PutLe16(bytes, 208, 32767);
    PutPascalText(bytes, 210, "ADHIK");
    PutPascalText(bytes, 261, "1-150");
    return bytes;
}

// The same values as Record, converted to UTF-8. A change to one needs the same change in the
// other.
const std::string kRecordLines = Lines({"C:\\BBS\\BANNER.TXT", "ALLéß.LST", "", "-7", "TOP ½\u00A0.LST", "-32768",
                                        "32767", "ADHIK", "1-150"});

}  // namespace

TEST(ShowCommand, PrintsTheRecordAsNineLines) {
    TempDir dir;
    WriteWholeFile(dir / "VELDORIN.CFA", Record());
    ProgramResult result = Veldconf(dir.Path(), {"--show", "A"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, kRecordLines);
    EXPECT_EQ(result.Errors, "");

    // A stored length above the capacity counts as the capacity; a long file, its first 269 bytes.
    std::string odd = Record() + "more";
    // The length byte claims 200 characters where the field holds 7. Taken literally, it would
    // lead past the end of the record and into "more".
    PutByte(odd, 261, 200);
    // These seven bytes fill 262 to 268, the last of the record, so the extra text starts directly
    // behind them.
    std::memcpy(&odd[262], "1-2,3-4", 7);
    WriteWholeFile(dir / "VELDORIN.CFA", odd);
    // The lower-case letter has to find the same file as "A".
    result = Veldconf(dir.Path(), {"--show", "a"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, kRecordLines.substr(0, kRecordLines.find("AreaNumbers=")) + "AreaNumbers=1-2,3-4\n");
    // Showing must not repair the odd length or cut off the extra bytes.
    EXPECT_EQ(ReadWholeFile(dir / "VELDORIN.CFA"), odd);
}

// A missing or short file shows the defaults; one that is there and cannot
// be read shows nothing: the defaults would pass for what it holds.
TEST(ShowCommand, DefaultsOnlyForAMissingOrShortFile) {
    TempDir dir;
    // 215 bytes reach exactly to the end of "ABCD": the length byte is at 210 and the letters at
    // 211 to 214. The area range is missing altogether and is shown empty.
    std::string shortFile(215, '\0');
    PutLe16(shortFile, 208, 77);
    PutPascalText(shortFile, 210, "ABCD");
    WriteWholeFile(dir / "VELDORIN.CFS", shortFile);
    // A directory under the configuration's name exists but cannot be read as a file, and this
    // holds even for a user whom permissions do not bind.
    MakeDirectories(dir / "Veldorin.CfD");
    struct Case { const char* character; std::vector<std::string> values; const char* message; int exitCode; };
    // The message gives the name found on disk, as with VELDORIN.CFS, and for a missing file the
    // name Veldorin.CfM.
    const Case kCases[] = {
        {"M", kDefaults, "veldconf: Veldorin.CfM not found; showing the defaults\n", 0},
        // What the short file holds beyond the defaulted fields stays, as in the form.
        {"S", {"", "ALLFILES.LST", "30DAYS.LST", "30", "Top10Dl.Asc", "10", "77", "ABCD", ""},
         "veldconf: VELDORIN.CFS is shorter than a configuration (269 bytes); showing the defaults\n", 0},
        {"D", {}, "veldconf: Veldorin.CfD cannot be read (Is a directory); nothing shown\n", kAccessDenied},
    };
    for (const auto& c : kCases) {
        const ProgramResult result = Veldconf(dir.Path(), {"--show", c.character});
        EXPECT_EQ(result.ExitCode, c.exitCode) << c.character;
        // No values means that nothing may be printed, not nine empty lines.
        EXPECT_EQ(result.Output, c.values.empty() ? "" : Lines(c.values)) << c.character;
        EXPECT_EQ(result.Errors, c.message) << c.character;
    }
    // No file may appear for "M". Upper case sorts before lower case here, which puts VELDORIN.CFS
    // first.
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"VELDORIN.CFS", "Veldorin.CfD"}));
    EXPECT_EQ(ReadWholeFile(dir / "VELDORIN.CFS"), shortFile);
}

TEST(ShowCommand, FailedWriteOfStandardOutputIsReported) {
    TempDir dir;
    // Built with append: g++ 12 with link-time optimisation warns falsely about operator+ here.
    const std::string command = std::string("exec '").append(VELDCONF_EXE).append("' --show A >/dev/full");
    // On Linux /dev/full can be opened, but writes to it fail with "No space left on device". With
    // exec the program takes the place of the shell, so the exit code is its own.
    const ProgramResult result = RunProgram("/bin/sh", {"-c", command}, dir.Path());
    EXPECT_EQ(result.ExitCode, 101);
    EXPECT_EQ(result.Errors,
              "veldconf: Veldorin.CfA not found; showing the defaults\n"
              "Runtime error 101 at write standard output: No space left on device.\n");
}

TEST(SetCommand, EachFieldIsSetAndShownAgain) {
    struct Case { std::string assignment; int field; std::string shown; };
    // Names match in either letter case, and the value begins after the first "=", so "TOP=25.ASC"
    // keeps its own. Numbers come back in plain form: 007 as 7 and -0 as 0. An area range is kept
    // as the text it was given, "$10-$1F" included.
    const Case kCases[] = {
        {"BannerFile=BANNER.TXT", 1, "BANNER.TXT"},
        {"bannerfile=Bé ½.TXT", 1, "Bé ½.TXT"},
        {"OUTPUTLIST=C:\\LISTS\\ALL.LST", 2, "C:\\LISTS\\ALL.LST"},
        {"NewFilesList=", 3, ""},
        {"NewFilesDays=32767", 4, "32767"},
        {"newFilesDays=007", 4, "7"},
        {"NewFilesDays=0", 4, "0"},
        {"TopList=TOP=25.ASC", 5, "TOP=25.ASC"},
        {"TopEntries=100", 6, "100"},
        {"TopEntries=-0", 6, "0"},
        {"MinSecurity=-32768", 7, "-32768"},
        {"MinSecurity=-0", 7, "0"},
        {"FileGroups=" + std::string(50, 'G'), 8, std::string(50, 'G')},
        // The forms of an area range the generator reads as meant.
        {"AreaNumbers=1-150", 9, "1-150"},
        {"AreaNumbers=5", 9, "5"},
        {"AreaNumbers=-150", 9, "-150"},
        {"AreaNumbers=$10-$1F", 9, "$10-$1F"},
        {"AreaNumbers=+5", 9, "+5"},
        {"AreaNumbers=0-32767", 9, "0-32767"},
        {"AreaNumbers=", 9, ""},
    };
    for (const auto& c : kCases) {
        // Starting without a file, a case differs from the defaults in its one field.
        TempDir dir;
        const ProgramResult set = Veldconf(dir.Path(), {"--set", "A", c.assignment});
        EXPECT_EQ(set.ExitCode, 0) << c.assignment << "\n" << set.Errors;
        EXPECT_EQ(set.Output + set.Errors, "") << c.assignment;
        // The listing also shows that a save leaves no helper file behind.
        EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"Veldorin.CfA"})) << c.assignment;
        std::vector<std::string> values = kDefaults;
        // Field numbers count from 1, the vector from 0.
        values[static_cast<std::size_t>(c.field - 1)] = c.shown;
        const ProgramResult show = Veldconf(dir.Path(), {"--show", "A"});
        EXPECT_EQ(show.Output, Lines(values)) << c.assignment;
        // An empty error stream means that --set wrote a full record: a short file would bring the
        // line about the defaults.
        EXPECT_EQ(show.Errors, "") << c.assignment;
    }
}

TEST(SetCommand, AssignmentsGoToTheirOffsetsAndTheRestOfTheRecordStays) {
    TempDir dir;
    WriteWholeFile(dir / "VELDORIN.CFA", Record());
    // The assignments are deliberately out of record order and name TopList twice.
    const ProgramResult set =
        Veldconf(dir.Path(), {"--set", "A", "TopList=T.LST", "NewFilesDays=14", "AreaNumbers=", "FileGroups=Z",
                              "TopList=TOP.LST", "BannerFile=N"});
    ASSERT_EQ(set.ExitCode, 0) << set.Errors;
    std::string expected = Record();
    // Patching a full record keeps the old bytes behind the new text. In the top list's name, 7
    // characters replace 10 and the last three of the old ones stay, which the program has to
    // match.
    PutPascalText(expected, 0, "N");
    PutLe16(expected, 153, 14);
    PutPascalText(expected, 155, "TOP.LST");  // the last assignment of a name counts
    PutPascalText(expected, 210, "Z");
    // Emptying a text sets its length to 0 and leaves the characters of "1-150" in place.
    PutByte(expected, 261, 0);
    EXPECT_EQ(ReadWholeFile(dir / "VELDORIN.CFA"), expected);
    // The file keeps its upper-case name; a second one spelled Veldorin.CfA must not appear beside
    // it.
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"VELDORIN.CFA"}));
}

TEST(SetCommand, WhatShowPrintsIsTakenBack) {
    TempDir dir;
    WriteWholeFile(dir / "VELDORIN.CFA", Record());
    const ProgramResult shown = Veldconf(dir.Path(), {"--show", "A"});
    std::vector<std::string> arguments = {"--set", "B"};
    // Cuts the output into one argument per line. Each shown line ends in a newline, so the last
    // step moves to the size of the text and ends the loop.
    for (std::size_t at = 0; at < shown.Output.size();) {
        const std::size_t end = shown.Output.find('\n', at);
        arguments.push_back(shown.Output.substr(at, end - at));
        at = end + 1;
    }
    // Two leading arguments and nine assignments. The erasures below count on these positions.
    ASSERT_EQ(arguments.size(), 11u);
    // Except the record's negative day and entry counts, which --set refuses.
    const ProgramResult refused = Veldconf(dir.Path(), arguments);
    EXPECT_EQ(refused.ExitCode, 64);
    EXPECT_EQ(refused.Errors,
              "veldconf: NewFilesDays=-7: a negative day count lists no file; allowed: 0 to 32767\n"
              "veldconf: TopEntries=-32768: a negative entry count ranks no file; allowed: 0 to 100\n");
    // The later entry goes first, so that removing it does not shift the position of NewFilesDays.
    arguments.erase(arguments.begin() + 2 + 5);  // TopEntries
    arguments.erase(arguments.begin() + 2 + 3);  // NewFilesDays
    const ProgramResult set = Veldconf(dir.Path(), arguments);
    ASSERT_EQ(set.ExitCode, 0) << set.Errors;
    std::string want = kRecordLines;
    // The refused call wrote nothing, so B has no file yet and the two fields left out take their
    // defaults, 30 and 10. The lengths 15 and 17 cover the whole old assignments.
    want.replace(want.find("NewFilesDays=-7"), 15, "NewFilesDays=30");
    want.replace(want.find("TopEntries=-32768"), 17, "TopEntries=10");
    EXPECT_EQ(Veldconf(dir.Path(), {"--show", "B"}).Output, want);
}

TEST(SetCommand, BadAssignmentsAreToldAndNothingIsWritten) {
    struct Case { std::vector<std::string> assignments; std::string errors; };
    const std::string kNotARange = "not a number, low-high or -high; allowed: 5, 1-150, -150 or empty\n";
    // Length is checked before form: "1-150,200" is refused for its 9 characters, not for the
    // comma. It counts characters, not bytes of UTF-8. A number is first checked for being
    // decimal, then for fitting 16 bits, then against the field's own limits, so 70000 is out of
    // range while 101 gets the message about 100 files.
    const Case kCases[] = {
        {{"Banner=X"}, "veldconf: Banner=X: no such name; the names are BannerFile, OutputList, NewFilesList, "
                       "NewFilesDays, TopList, TopEntries, MinSecurity, FileGroups and AreaNumbers\n"},
        {{"=X"}, "veldconf: =X: no such name; the names are BannerFile, OutputList, NewFilesList, NewFilesDays, "
                 "TopList, TopEntries, MinSecurity, FileGroups and AreaNumbers\n"},
        {{"TopEntries"}, "veldconf: TopEntries: no \"=\"; an assignment is Name=value\n"},
        {{"BannerFile=" + std::string(51, 'b')},
         "veldconf: BannerFile=" + std::string(51, 'b') + ": too long: 51 characters where BannerFile holds 50\n"},
        {{"AreaNumbers=1-150,200"},
         "veldconf: AreaNumbers=1-150,200: too long: 9 characters where AreaNumbers holds 7\n"},
        // Seven characters, fourteen bytes of UTF-8: they fit, and are no range.
        {{"AreaNumbers=ÇüéâäàÅ"},
         "veldconf: AreaNumbers=ÇüéâäàÅ: not a number, low-high or -high; allowed: 5, 1-150, -150 or empty\n"},
        // Texts the generator would read otherwise than meant.
        {{"AreaNumbers=10-"}, "veldconf: AreaNumbers=10-: " + kNotARange},
        {{"AreaNumbers=4-2"},
         "veldconf: AreaNumbers=4-2: the first number is above the second; allowed: 5, 1-150, -150 or empty\n"},
        {{"AreaNumbers=abc"}, "veldconf: AreaNumbers=abc: " + kNotARange},
        {{"AreaNumbers=1,2,4"}, "veldconf: AreaNumbers=1,2,4: " + kNotARange},
        {{"AreaNumbers=1-150 "}, "veldconf: AreaNumbers=1-150 : " + kNotARange},
        {{"AreaNumbers=1-150xy"}, "veldconf: AreaNumbers=1-150xy: " + kNotARange},
        {{"AreaNumbers=-"}, "veldconf: AreaNumbers=-: " + kNotARange},
        {{"AreaNumbers=1-2-3"}, "veldconf: AreaNumbers=1-2-3: " + kNotARange},
        {{"AreaNumbers= 5"}, "veldconf: AreaNumbers= 5: " + kNotARange},
        {{"AreaNumbers=0-0"},
         "veldconf: AreaNumbers=0-0: the range ends below 1: it lists no area; allowed: 5, 1-150, -150 or empty\n"},
        {{"AreaNumbers=$8000"},
         "veldconf: AreaNumbers=$8000: a number is above 32767; allowed: 5, 1-150, -150 or empty\n"},
        {{"NewFilesDays=-3"}, "veldconf: NewFilesDays=-3: a negative day count lists no file; allowed: 0 to 32767\n"},
        {{"TopEntries=-7"}, "veldconf: TopEntries=-7: a negative entry count ranks no file; allowed: 0 to 100\n"},
        {{"TopEntries=101"}, "veldconf: TopEntries=101: the top list ranks at most 100 files; allowed: 0 to 100\n"},
        {{"TopEntries=ten"}, "veldconf: TopEntries=ten: not a decimal number\n"},
        {{"NewFilesDays="}, "veldconf: NewFilesDays=: not a decimal number\n"},
        {{"MinSecurity=$1F"}, "veldconf: MinSecurity=$1F: not a decimal number\n"},
        {{"MinSecurity= 5"}, "veldconf: MinSecurity= 5: not a decimal number\n"},
        {{"TopEntries=70000"}, "veldconf: TopEntries=70000: out of range (-32768 to 32767)\n"},
        {{"MinSecurity=-32769"}, "veldconf: MinSecurity=-32769: out of range (-32768 to 32767)\n"},
        {{"NewFilesDays=99999999999999999999"},
         "veldconf: NewFilesDays=99999999999999999999: out of range (-32768 to 32767)\n"},
        {{"OutputList=€.LST"}, "veldconf: OutputList=€.LST: code page 437 has no \"€\"\n"},
        {{"FileGroups=A\tB"}, "veldconf: FileGroups=A\\x09B: the value holds a control character\n"},
        {{"TopList=\xFF.LST"}, "veldconf: TopList=\\xFF.LST: the value is not valid UTF-8\n"},
        // A C1 control (U+009B, the terminal's one-byte CSI) is shown, never sent.
        {{"TopList=\xC2\x9B" "2J.LST"}, "veldconf: TopList=\\u009B2J.LST: the value holds a control character\n"},
        {{"Top\x1b[2JList=X"}, "veldconf: Top\\x1B[2JList=X: no such name; the names are BannerFile, OutputList, "
                               "NewFilesList, NewFilesDays, TopList, TopEntries, MinSecurity, FileGroups and "
                               "AreaNumbers\n"},
        // Good assignments beside a bad one are not made either; every bad one is told.
        {{"TopEntries=5", "Foo", "NewFilesDays=x", "BannerFile=OK"},
         "veldconf: Foo: no \"=\"; an assignment is Name=value\n"
         "veldconf: NewFilesDays=x: not a decimal number\n"},
    };
    // Both starting points matter: a refusal must leave an existing record unchanged, and must not
    // create a file where there was none.
    for (const bool existing : {false, true}) {
        for (const auto& c : kCases) {
            TempDir dir;
            if (existing) WriteWholeFile(dir / "Veldorin.CfA", Record());
            std::vector<std::string> arguments = {"--set", "A"};
            arguments.insert(arguments.end(), c.assignments.begin(), c.assignments.end());
            const ProgramResult result = Veldconf(dir.Path(), arguments);
            EXPECT_EQ(result.ExitCode, 64) << c.assignments[0];
            EXPECT_EQ(result.Output, "") << c.assignments[0];
            // The order of the messages is that of the assignments, with nothing said about the
            // good ones between them.
            EXPECT_EQ(result.Errors, c.errors) << c.assignments[0];
            if (existing) {
                EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfA"), Record()) << c.assignments[0];
                EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"Veldorin.CfA"}));
            } else {
                EXPECT_TRUE(ListDirectory(dir.Path()).empty()) << c.assignments[0];
            }
        }
    }
}

TEST(ConfigCommands, WrongCommandLinesGiveTheUsage) {
    struct Case { std::vector<std::string> arguments; const char* usage; };
    // An empty character counts as a missing one. --show takes nothing after its character, while
    // --set needs at least one assignment.
    const Case kCases[] = {
        {{"--show"}, "Usage: veldconf --show C\n"},
        {{"--show", ""}, "Usage: veldconf --show C\n"},
        {{"--show", "A", "TopEntries=5"}, "Usage: veldconf --show C\n"},
        {{"--set"}, "Usage: veldconf --set C Name=value...\n"},
        {{"--set", "A"}, "Usage: veldconf --set C Name=value...\n"},
        {{"--set", "", "TopEntries=5"}, "Usage: veldconf --set C Name=value...\n"},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        const ProgramResult result = Veldconf(dir.Path(), c.arguments);
        EXPECT_EQ(result.ExitCode, 64) << c.arguments.size();
        EXPECT_EQ(result.Output, "");
        EXPECT_EQ(result.Errors, c.usage);
        // The command line is refused before a file is made, even where an assignment is given.
        EXPECT_TRUE(ListDirectory(dir.Path()).empty());
    }
}

TEST(SetCommand, FailedSavesKeepTheOldFile) {
    // A file size limit: the write fails as on a full disk.
    TempDir dir;
    WriteWholeFile(dir / "Veldorin.CfA", Record());
    // The limit of 0 applies to the shell and passes through exec to the program. The size limit
    // normally ends a process by a signal, so the exit code 101 also shows that the program lives
    // on to report the error.
    const ProgramResult limited = RunProgram(
        "/bin/sh", {"-c", std::string("ulimit -f 0; exec '") + VELDCONF_EXE + "' --set A TopEntries=3"}, dir.Path());
    EXPECT_EQ(limited.ExitCode, 101);
    EXPECT_EQ(limited.Output, "Runtime error 101 at write Veldorin.CfA: File too large.\n");
    EXPECT_EQ(limited.Errors, "");
    // The old record must survive whole: a save that emptied the file before writing would lose it
    // here.
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfA"), Record());
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"Veldorin.CfA"}));

    // A read-only configuration, for a user whom its permissions bind.
    UnprivilegedDir work;
    // Where no such user can be had, the rest is skipped; the checks on the size limit have
    // already run by then.
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    const std::string program = work.ReachableProgram(VELDCONF_EXE);
    WriteWholeFile(work.Dir() / "Veldorin.CfA", Record());
    work.GiveToUser();
    // The mode is changed after the record is written and handed over, since from here on the file
    // is meant to be read-only for its user.
    ASSERT_EQ(chmod((work.Dir() / "Veldorin.CfA").c_str(), 0444), 0);
    const ProgramResult readOnly = work.RunProgram(program, {"--set", "A", "TopEntries=3"}, work.Dir().Path());
    // The refusal comes at create, before a write, and has its own exit code, 5, where the failed
    // write above gives 101.
    EXPECT_EQ(readOnly.ExitCode, 5);
    EXPECT_EQ(readOnly.Output, "Runtime error 005 at create Veldorin.CfA: Permission denied.\n");
    EXPECT_EQ(ReadWholeFile(work.Dir() / "Veldorin.CfA"), Record());
    // A save that failed at this point may not leave a partly made file next to the configuration
    // either.
    EXPECT_EQ(ListDirectory(work.Dir().Path()), (std::vector<std::string>{"Veldorin.CfA"}));
}
