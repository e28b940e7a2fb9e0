// The setup editor's driver: loading with defaults, the texts of the form,
// saving and its failures, on fixtures written from the record's offsets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "driver.h"
#include "dos_file.h"
#include "fixtures.h"
#include "keyboard.h"
#include "program_end.h"
#include "setup_state.h"
#include "test_support.h"

namespace {

// A fresh editor for one scenario: its own state and the text that its console writes. `output` is
// declared before `capture`, since members are constructed in that order and the capture takes a
// reference to the string.
struct Editor {
    std::unique_ptr<SetupState> state = std::make_unique<SetupState>();
    std::string output;
    ScreenCapture capture{output};
    // The name is relative, so Load and Save work in the current directory; a test enters its
    // temporary directory before calling them.
    explicit Editor(const std::string& name = "Veldorin.CfA") {
        InitConsole(state->Screen, ConsoleMode::Plain);
        Assign(state->ConfigFileName, name);
    }
    // Fields are numbered from 1 but the vector counts from 0, so field 9 lands at index 8. The
    // texts are copied into strings, which later changes to the state do not touch.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int field = 1; field <= 9; ++field) texts.emplace_back(state->FieldText[field].View());
        return texts;
    }
    // The order matters: the nine texts are made from the record that LoadConfig has just filled.
    void Load() {
        LoadConfig(*state);
        FillFieldTexts(*state);
    }
    // SaveConfig finishes by throwing ProgramEnd, on success with code 0 as well as on failure. A
    // result of -1 would mean that it returned normally, which no test here accepts.
    int Save() {
        try {
            SaveConfig(*state);
        } catch (const ProgramEnd& end) {
            return end.Code;
        }
        return -1;
    }
};

const std::vector<std::string> kDefaultTexts = {"", "ALLFILES.LST", "30DAYS.LST", "30", "Top10Dl.Asc", "10", "0", "", ""};

// A whole record with leftovers behind every text's length.
std::string FullRecord() {
    // The filler gives every offset a value from 0x80 to 0xBF, for example 0xB3 at offset 51.
    // Being neither zero nor ASCII, these bytes show in a byte-for-byte comparison whether a save
    // cleared or moved what lies behind a short text.
    return ConfigBytes({.BannerFile = "BANNER.TXT",
                        .OutputList = "C:\\LISTS\\ALL.LST",
                        .NewFilesList = "NEW.LST",
                        .NewFilesDays = 14,
                        .TopList = "TOP.LST",
                        .TopEntries = 25,
                        .MinSecurity = -2,
                        .FileGroups = "ADHIK",
                        .AreaNumbers = "1-150"},
                       [](std::size_t offset) { return static_cast<char>(0x80 + offset % 64); });
}

const std::vector<std::string> kFullRecordTexts = {"BANNER.TXT", "C:\\LISTS\\ALL.LST", "NEW.LST", "14", "TOP.LST",
                                                   "25", "-2", "ADHIK", "1-150"};

}  // namespace

TEST(SetupLoad, MissingShortLongAndWholeFiles) {
    TempDir dir;
    InDirectory in(dir.Path());

    // No file: the defaults, and nothing is created.
    Editor none;
    none.Load();
    EXPECT_EQ(none.Texts(), kDefaultTexts);
    EXPECT_TRUE(ListDirectory(dir.Path()).empty());

    // 215 bytes: the defaults over the first six fields; MinSecurity and the
    // first five bytes of FileGroups come from the file.
    std::string shortFile(215, '\0');
    PutPascalText(shortFile, 0, "OLDBANNER");
    PutPascalText(shortFile, 51, "A-LONGER-OLD-NAME.LST");
    PutLe16(shortFile, 153, 99);
    PutLe16(shortFile, 208, 77);
    // The length byte at 210 and the four letters fill offsets 210 to 214, the last bytes of the
    // file, so this text is complete although its field is cut off.
    PutPascalText(shortFile, 210, "ABCD");
    WriteWholeFile(dir / "Veldorin.CfA", shortFile);
    Editor loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Texts(), (std::vector<std::string>{"", "ALLFILES.LST", "30DAYS.LST", "30", "Top10Dl.Asc", "10",
                                                        "77", "ABCD", ""}));
    // Saved unchanged: the defaults' bytes over what the short file left behind them.
    std::string expected = shortFile;
    // The save completes the record: offsets 215 to 268, which the short file did not have, are
    // expected as zeros.
    expected.resize(269, '\0');
    PutByte(expected, 0, 0);  // the banner's length; "OLDBANNER" stays behind it
    // The old name had 21 characters and this one has 12, so its last nine stay at offsets 64 to
    // 72, behind the new length.
    PutPascalText(expected, 51, "ALLFILES.LST");
    PutPascalText(expected, 102, "30DAYS.LST");
    PutLe16(expected, 153, 30);
    PutPascalText(expected, 155, "Top10Dl.Asc");
    PutLe16(expected, 206, 10);
    EXPECT_EQ(loaded.Save(), 0);
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfA"), expected);

    // 300 bytes: only the first 269 count, and saving leaves exactly those.
    WriteWholeFile(dir / "Veldorin.CfA", FullRecord() + std::string(31, 'x'));
    Editor longer;
    longer.Load();
    EXPECT_EQ(longer.Texts(), kFullRecordTexts);
    EXPECT_EQ(longer.Save(), 0);
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfA"), FullRecord());

    // A whole file saved unchanged is written back byte for byte.
    Editor unchanged;
    // No file is written for this step: it loads the 269 bytes that the save before it left.
    unchanged.Load();
    EXPECT_EQ(unchanged.Save(), 0);
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfA"), FullRecord());
    // After three saves the directory holds one file, so no temporary or backup copy is left
    // behind.
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"Veldorin.CfA"}));
}

TEST(SetupLoad, GeneratorsSpellingIsTheSameFile) {
    TempDir dir;
    InDirectory in(dir.Path());
    WriteWholeFile(dir / "VELDORIN.CFA", FullRecord());
    // The name differs from the file on disk in case alone. Loading has to find that file, and
    // saving has to write into it and not create a second one beside it.
    Editor editor("Veldorin.Cfa");
    editor.Load();
    EXPECT_EQ(editor.Texts(), kFullRecordTexts);
    Assign(editor.state->FieldText[8], "Z");
    EXPECT_EQ(editor.Save(), 0);
    std::string expected = FullRecord();
    // The expected bytes are the old record with this one text put over it, so an edit of one
    // field must leave the other fields and their leftovers as they were.
    PutPascalText(expected, 210, "Z");
    EXPECT_EQ(ReadWholeFile(dir / "VELDORIN.CFA"), expected);
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"VELDORIN.CFA"}));
}

TEST(SetupSave, TextsAreStoredAtTheirOffsets) {
    TempDir dir;
    InDirectory in(dir.Path());
    Editor editor;
    // The texts are assigned directly, past the form's key rules, to reach conversions that typing
    // cannot: the form stops numbers at 32767 and takes no letters in fields 6 and 7.
    const char* const kTexts[] = {"B.TXT", "ALL.LST", "", "", "T.LST", "70000", "abc", "xyz", "1-150,200"};
    for (int field = 1; field <= 9; ++field) Assign(editor.state->FieldText[field], kTexts[field - 1]);
    EXPECT_EQ(editor.Save(), 0);
    // Nothing was loaded, so the record is still in its initial state and whatever the texts do
    // not cover is expected as zero.
    std::string expected(269, '\0');
    PutPascalText(expected, 0, "B.TXT");
    PutPascalText(expected, 51, "ALL.LST");
    PutPascalText(expected, 102, "");
    PutLe16(expected, 153, 0);       // an empty field 4 is 0
    PutPascalText(expected, 155, "T.LST");
    // 70000 - 65536 = 4464.
    PutLe16(expected, 206, 4464);    // the low 16 bits of 70000
    PutLe16(expected, 208, 0);       // letters are no number
    PutPascalText(expected, 210, "xyz");
    // A length byte and seven characters take offsets 261 to 268, the end of the 269-byte record;
    // an eighth character would not fit.
    PutPascalText(expected, 261, "1-150,2");  // the first seven characters
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfA"), expected);
    // The screen was cleared, then the closing lines.
    EXPECT_EQ(editor.output, "\xE2\x96\xA0 Linux port (c) 2026, Veldorin developers.\n"
                             "\xE2\x96\xA0 Quorvik's Zavrendo Generator v1.00\n\n");
}

TEST(SetupSave, ShortWriteKeepsTheOldFile) {
    TempDir dir;
    InDirectory in(dir.Path());
    // The pass with a file comes first and removes it at its end, so the second pass starts in an
    // empty directory.
    for (bool existing : {true, false}) {
        if (existing) WriteWholeFile(dir / "Veldorin.CfA", FullRecord());
        Editor editor;
        editor.Load();
        Assign(editor.state->FieldText[1], "CHANGED.TXT");
        // The limit of 100 bytes lies inside the 269-byte record, so the write breaks off halfway.
        // It is set after loading and lifted before any check, to affect nothing but this save.
        SetWriteFaultAfter(100);
        const int code = editor.Save();
        SetWriteFaultAfter(-1);
        EXPECT_EQ(code, 101) << existing;
        // The whole output is compared: a failed save reports the error and does not go on to the
        // closing lines.
        EXPECT_EQ(editor.output, "Runtime error 101 at write Veldorin.CfA: No space left on device.\n") << existing;
        if (existing) {
            EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfA"), FullRecord());
            EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"Veldorin.CfA"}));
            std::remove((dir / "Veldorin.CfA").c_str());
        } else {
            // Where there was no file before, a broken save must not leave a partial one.
            EXPECT_TRUE(ListDirectory(dir.Path()).empty());
        }
    }
}

TEST(SetupSave, ReadOnlyFileOrDirectoryFailsWithError5) {
    UnprivilegedDir work;
    // Permission bits do not stop root, so the test needs an unprivileged user and is skipped
    // where none can be had.
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    const TempDir& dir = work.Dir();
    MakeDirectories(dir / "open");
    MakeDirectories(dir / "locked");
    WriteWholeFile(dir / "open/Veldorin.CfA", FullRecord());
    work.GiveToUser();
    // Mode 0555 lets the user enter and list the directory but not create a file in it.
    chmod((dir / "locked").c_str(), 0555);
    // Renaming a new file over this one would need rights on the directory alone, so the save
    // itself has to respect the read-only mode of the file.
    chmod((dir / "open/Veldorin.CfA").c_str(), 0444);
    struct Case { const char* sub; const std::vector<std::string>& texts; };
    // A read-only file shows what it holds; a directory without one, the defaults.
    const Case kCases[] = {{"open", kFullRecordTexts}, {"locked", kDefaultTexts}};
    for (const auto& c : kCases) {
        // The child runs in the directory and ends there: it never goes back
        // to the tests' own directory, which the user may not be able to enter.
        const int code = work.Run(dir / c.sub, [&] {
            Editor editor;
            editor.Load();
            // A failed expectation in the child would not reach this process, so the child reports
            // by exit code: 99 for wrong texts, 98 for a wrong message, otherwise the code of the
            // save.
            if (editor.Texts() != c.texts) return 99;
            const int saved = editor.Save();
            return editor.output == "Runtime error 005 at create Veldorin.CfA: Permission denied.\n" ? saved : 98;
        });
        EXPECT_EQ(code, 5) << c.sub;
    }
    EXPECT_EQ(ReadWholeFile(dir / "open/Veldorin.CfA"), FullRecord());
    EXPECT_EQ(ListDirectory(dir / "open"), (std::vector<std::string>{"Veldorin.CfA"}));
    EXPECT_TRUE(ListDirectory(dir / "locked").empty());
}

TEST(SetupRun, UsageAndTheFirstCharacterOfTheArgument) {
    TempDir dir;
    InDirectory in(dir.Path());
    Editor usage;
    // The arguments are counted without the program's name, so 0 means that none was given.
    EXPECT_EQ(RunSetup(*usage.state, 0, nullptr), 255);
    EXPECT_EQ(usage.output, "Usage: VELDCONF \"configuration number/letter to change\"\n\n");
    EXPECT_TRUE(ListDirectory(dir.Path()).empty());

    // "AB" names Veldorin.CfA; the form opens on the defaults, Ctrl-End and Enter save.
    Editor run("");
    // The codes are X typed into field 1, the pair 0 and 117 for Ctrl-End, which opens the quit
    // box, and 13 for Enter, which saves.
    const KeyBursts keys = BurstsOfCodes({'X', 0, 117, 13});
    const KeyScript typing(keys.Bursts, keys.Weights);
    // The first character of the first argument decides: "AB" counts as A, and the second argument
    // leaves no file of its own.
    const char* const kArguments[] = {"AB", "C"};
    // Saving ends with ProgramEnd inside, and RunSetup hands its code back as an ordinary return
    // value.
    EXPECT_EQ(RunSetup(*run.state, 2, kArguments), 0);
    EXPECT_EQ(run.state->ConfigFileName.View(), "Veldorin.CfA");
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"Veldorin.CfA"}));
    const std::string saved = ReadWholeFile(dir / "Veldorin.CfA");
    // This must stop the test on failure, since substr throws when its start lies beyond the end
    // of the string.
    ASSERT_EQ(saved.size(), 269u);
    EXPECT_EQ(saved.substr(0, 2), "\x01X");
    // The 13 bytes are the length 12 and its characters. The literal is split because the A would
    // otherwise be read as another digit of the hex escape.
    EXPECT_EQ(saved.substr(51, 13), "\x0C" "ALLFILES.LST");
}

TEST(SetupEndToEnd, WithoutATerminalOrAnArgument) {
    TempDir dir;
    // The output is redirected here too, yet the usage text appears: the argument is checked
    // before the terminal.
    ProgramResult result = RunProgram(VELDCONF_EXE, {}, dir.Path());
    EXPECT_EQ(result.ExitCode, 255);
    EXPECT_EQ(result.Output, "Usage: VELDCONF \"configuration number/letter to change\"\n\n");

    result = RunProgram(VELDCONF_EXE, {"A"}, dir.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Output, "");
    // The complaint goes to standard error with code 1, and standard output stays empty.
    EXPECT_EQ(result.Errors,
              "veldconf: the form needs a terminal; standard input and output must not be redirected\n");
    EXPECT_TRUE(ListDirectory(dir.Path()).empty());
}

TEST(SetupEndToEnd, SavedConfigurationIsLoadedByTheGenerator) {
    TempDir dir;
    {
        // The block ends the stay in the directory before the generator starts, which is given its
        // directory as a parameter.
        InDirectory in(dir.Path());
        Editor editor("Veldorin.Cfa");  // typed as "veldconf a"
        editor.Load();
        ASSERT_EQ(editor.Save(), 0);
    }
    WriteWholeFile(dir / "FILES.EZY", "");
    const ProgramResult result = RunProgram(VELDORIN_EXE, {"A"}, dir.Path(), {{"EZY", dir.Path()}});
    // The messages are checked before the exit code, so that a failure shows what the generator
    // complained about.
    EXPECT_EQ(result.Output.find("not found"), std::string::npos) << result.Output;
    EXPECT_EQ(result.Output.find("Runtime error"), std::string::npos) << result.Output;
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    // The defaults name the three lists, and the run writes each of them.
    EXPECT_TRUE(FileExists(dir / "ALLFILES.LST"));
    EXPECT_TRUE(FileExists(dir / "30DAYS.LST"));
    EXPECT_TRUE(FileExists(dir / "Top10Dl.Asc"));
}

TEST(SetupEndToEnd, ConfigurationSetFromTheCommandLineRunsAsOneSavedByTheForm) {
    // One file base, read once with each configuration: areas of two groups,
    // one of them above the security ceiling and one outside the area range.
    const auto writeBase = [](const std::string& dir) {
        // Areas 2, 3 and 4 each break one rule and keep the other two: area 3 has group A and lies
        // in 1-3, but its 200 is above 100. A rule that was not applied would therefore let its
        // area through.
        WriteAreaDefinitions(dir + "/ezy", {{"Utilities", 0x10, 'A', 10}, {"Games", 0x10, 'B', 10},
                                            {"Sysop", 0x10, 'A', 200}, {"Archive", 0x10, 'A', 10}});
        for (int area = 1; area <= 4; ++area)
            WriteAreaFile(dir + "/ezy", area,
                          {{"FILE" + std::to_string(area) + ".ZIP", "Area " + std::to_string(area), 20480 * area,
                            PackDate(3, 4, 1993), 0, "Pat", static_cast<std::uint16_t>(10 * area)}});
    };
    // The order is that of fields 1 to 9, and kNames below must follow it, since both are read
    // with the same index.
    const char* const kTexts[] = {"", "ALL.LST", "NEW.LST", "30", "TOP.LST", "5", "100", "A", "1-3"};
    TempDir formDir, setDir;
    writeBase(formDir.Path());
    writeBase(setDir.Path());
    {
        InDirectory in(formDir.Path());
        Editor editor;
        editor.Load();
        for (int field = 1; field <= 9; ++field) Assign(editor.state->FieldText[field], kTexts[field - 1]);
        ASSERT_EQ(editor.Save(), 0);
    }
    std::vector<std::string> arguments = {"--set", "A"};
    const char* const kNames[] = {"BannerFile", "OutputList", "NewFilesList", "NewFilesDays", "TopList",
                                  "TopEntries", "MinSecurity", "FileGroups",   "AreaNumbers"};
    // An empty text gives an argument such as "BannerFile=", which has to set the field to empty
    // just as the form does.
    for (int field = 0; field < 9; ++field) arguments.push_back(std::string(kNames[field]) + "=" + kTexts[field]);
    ASSERT_EQ(RunProgram(VELDCONF_EXE, arguments, setDir.Path()).ExitCode, 0);
    // Equal bytes here mean that both ways of configuring produce the same record, before the
    // generator is run on either.
    EXPECT_EQ(ReadWholeFile(setDir / "Veldorin.CfA"), ReadWholeFile(formDir / "Veldorin.CfA"));

    const ProgramResult fromForm = RunProgram(VELDORIN_EXE, {"A"}, formDir.Path(), {{"EZY", formDir / "ezy"}});
    const ProgramResult fromSet = RunProgram(VELDORIN_EXE, {"A"}, setDir.Path(), {{"EZY", setDir / "ezy"}});
    // If this run failed, comparing the lists would say nothing, so the test stops here.
    ASSERT_EQ(fromForm.ExitCode, 0) << fromForm.Output;
    EXPECT_EQ(fromSet.ExitCode, 0);
    EXPECT_EQ(fromSet.Output, fromForm.Output);
    // Only area 1 is listed: area 2 is of group B, area 3 above the ceiling, area 4 outside 1-3.
    EXPECT_NE(ReadWholeFile(formDir / "ALL.LST").find("FILE1.ZIP"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(formDir / "ALL.LST").find("FILE2.ZIP"), std::string::npos);
    // The contents of ALL.LST were checked first, so two lists that are alike but both wrong would
    // not pass unnoticed.
    for (const char* list : {"ALL.LST", "NEW.LST", "TOP.LST"})
        EXPECT_EQ(ReadWholeFile(setDir / list), ReadWholeFile(formDir / list)) << list;
}
