// File base records, dates, paths and number texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "file_base.h"
#include "fixtures.h"
#include "generator_run.h"
#include "test_support.h"

// Checks the file base from the bytes up: record decoding, packed dates, kilobyte figures and area
// paths are called directly on values built in the test, then the failure cases run the whole
// generator. Those runs get a temporary directory holding the configuration, and the test compares
// exit code, screen text and the list files left behind. The last case runs the generator
// in-process instead, because it looks at rows and cursor of the screen model. Paths depend on
// environment variables, so a test that sets one in its own process affects the code called after
// it.
TEST(FileBaseRecords, AreaRecordFieldsAtTheirOffsets) {
    // The filler is not zero, so a number read from a wrong offset comes out as 0x7E or 0x7E7E and
    // not as a plausible 0.
    std::string bytes(54, '\x7E');
    PutPascalText(bytes, 0, "Utilities");
    PutByte(bytes, 31, 0x10);
    PutByte(bytes, 33, 'U');
    // The largest 16-bit value shows that the field is unsigned; read as signed it would be -1.
    PutLe16(bytes, 42, 65535);
    AreaRecord area;
    DecodeAreaRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), area);
    EXPECT_EQ(area.AreaName.View(), "Utilities");
    EXPECT_EQ(area.AreaFlags, 0x10);
    EXPECT_EQ(area.AreaGroup, 'U');
    EXPECT_EQ(area.AreaSecurity, 65535);
}

TEST(FileBaseRecords, FileRecordFieldsAtTheirOffsets) {
    std::string bytes(110, '\x7E');
    PutPascalText(bytes, 0, "PKZ204G.EXE");
    PutPascalText(bytes, 13, "PKZip 2.04g archiver");
    PutLe32(bytes, 64, 0xFFFFFFFE);  // -2
    PutLe16(bytes, 68, 0x1A44);
    PutByte(bytes, 70, 0xDF);
    PutPascalText(bytes, 72, "Sysop");
    // Above 32767 on purpose: a signed 16-bit count would come back as -25536.
    PutLe16(bytes, 108, 40000);
    FileRecord file;
    DecodeFileRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), file);
    EXPECT_EQ(file.FileName, "PKZ204G.EXE");
    EXPECT_EQ(file.FileDescription, "PKZip 2.04g archiver");
    EXPECT_EQ(file.FileSize, -2);
    EXPECT_EQ(file.FileDate, 0x1A44);
    EXPECT_EQ(file.FileFlags, 0xDF);
    EXPECT_EQ(FileUploader(file), "Sysop");
    EXPECT_EQ(file.FileDownloads, 40000);
}

// A length byte may claim more than its field holds. Decoding must cut it to the capacity (12, 50
// and 35 characters here), or the text would run on into the fields behind it.
TEST(FileBaseRecords, OverlongLengthBytesReadAsTheCapacity) {
    std::string bytes(110, 'x');
    PutByte(bytes, 0, 255);
    // One more than the 50 characters of the description, the smallest length that has to be cut.
    PutByte(bytes, 13, 51);
    PutByte(bytes, 72, 200);
    FileRecord file;
    DecodeFileRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), file);
    EXPECT_EQ(file.FileName, std::string(12, 'x'));
    EXPECT_EQ(file.FileDescription, std::string(50, 'x'));
    EXPECT_EQ(FileUploader(file), std::string(35, 'x'));
}

// Day and month are stored counting from 0 and the year from 1980. 0x1A44 holds year 13, month 2
// and day 4, which gives 5 March 1993. Out-of-range parts are kept as they come, so 0x279F gives
// day 32 of month 13. The text shows the year less 1900, which takes three digits from 2000 on:
// 2107 becomes 207.
TEST(FileDates, DecodeAndText) {
    struct Case { std::uint16_t packed; int day, month, year; const char* text; };
    const Case kCases[] = {
        {0x0000, 1, 1, 1980, "01-01-80"},  {0x1A44, 5, 3, 1993, "05-03-93"},
        {0x1B7E, 31, 12, 1993, "31-12-93"}, {0x2800, 1, 1, 2000, "01-01-100"},
        {0x279F, 32, 13, 1999, "32-13-99"}, {0xFFFE, 31, 16, 2107, "31-16-207"},
    };
    for (const auto& c : kCases) {
        DosDate day;
        ASSERT_TRUE(DecodeFileDate(c.packed, day)) << c.packed;
        EXPECT_EQ(day.Day, c.day);
        EXPECT_EQ(day.Month, c.month);
        EXPECT_EQ(day.Year, c.year);
        EXPECT_EQ(FileDateText(day).View(), c.text);
        // As the file line writes it: blanks follow up to the longest date's end.
        char line[kPackedDateTextLongest];
        // The returned length covers the date alone, without the blanks written after it.
        const std::size_t length = PutFileDateText(c.packed, line);
        EXPECT_EQ(std::string_view(line, length), c.text) << c.packed;
        EXPECT_EQ(std::string_view(line + length, sizeof line - length), std::string(sizeof line - length, ' '));
    }
    DosDate none;
    // All bits set means no date, although its neighbour 0xFFFE still decodes.
    EXPECT_FALSE(DecodeFileDate(0xFFFF, none));
}

// Halves round away from zero: 1536 bytes are 1.5 KB and give 2, and -512 gives -1. The sign
// follows the byte count and not the rounded figure, hence "-0" for -1. The extremes guard the
// arithmetic, since INT64_MIN has no positive counterpart in 64 bits.
TEST(NumberTexts, KilobytesRoundHalfUp) {
    struct Case { std::int64_t bytes; const char* want; };
    const Case kCases[] = {
        {0, "0"},       {511, "0"},        {512, "1"},       {1024, "1"},    {1535, "1"},
        {1536, "2"},    {2560, "3"},       {1048576, "1024"}, {2147483647, "2097152"},
        {-1, "-0"},     {-512, "-1"},      {202574, "198"},  {1363148, "1331"},
        {INT32_MIN, "-2097152"}, {5000000000LL, "4882813"}, {INT64_MIN, "-9007199254740992"},
    };
    for (const auto& c : kCases) EXPECT_EQ(KbText(c.bytes).View(), c.want) << c.bytes;
}

namespace {

// The kilobyte column as KbText gives it: right-aligned in five columns, or whole where it is wider.
std::string KbColumnWant(std::int64_t bytes) {
    std::string want(KbText(bytes).View());
    // Padding is added for short texts alone; a figure of six or more characters keeps its full
    // width and is not cut.
    if (want.size() < 5) want.insert(0, 5 - want.size(), ' ');
    return want;
}

std::string KbColumnGot(std::int64_t bytes) {
    char column[kFileSizeKbTextLongest];
    // PutKbColumn fills the buffer and returns the length used. Both arguments are evaluated
    // before the string is constructed, so it copies the finished column.
    return std::string(column, PutKbColumn(bytes, column));
}

}  // namespace

TEST(NumberTexts, KilobyteColumnIsTheTextRightAlignedInFiveColumns) {
    // The column has a path of its own below 10,000 KB: each digit count and
    // both sides of every rounding edge there, and the wider figures beyond.
    std::vector<std::int64_t> sizes = {0, 1, 511, 512, 10239487, 10239488, 102399487, 102399488,
                                       2147483647, -1, -512, -10239488, INT32_MIN};
    for (std::int64_t kb : {1, 9, 10, 99, 100, 999, 1000, 9998, 9999}) {
        // The last byte count that still rounds to kb - 1. For kb = 1 the three sizes are 511, 512
        // and 1535, giving 0, 1 and 1.
        sizes.push_back(kb * 1024 - 513);
        sizes.push_back(kb * 1024 - 512);
        sizes.push_back(kb * 1024 + 511);
    }
    for (std::int64_t bytes : sizes) EXPECT_EQ(KbColumnGot(bytes), KbColumnWant(bytes)) << bytes;
}

TEST(NumberTexts, KilobyteColumnOfEveryFigureBelowTenThousand) {
    // The column below 10,000 KB comes from a table: every entry, by the
    // first and the last byte count that rounds to it.
    for (std::int64_t kb = 0; kb < 10000; ++kb) {
        // Zero starts at 0 bytes because -512 already rounds to -1. For kb = 2 the pair is 1536
        // and 2559.
        for (std::int64_t bytes : {kb == 0 ? 0 : kb * 1024 - 512, kb * 1024 + 511})
            ASSERT_EQ(KbColumnGot(bytes), KbColumnWant(bytes)) << bytes;
    }
    // The first byte count past the table, 10000 * 1024 - 512; its five digits fill the column
    // exactly.
    EXPECT_EQ(KbColumnGot(10239488), "10000");
}

TEST(NumberTexts, AreaNumbersHaveThreeDigits) {
    struct Case { int number; const char* want; };
    const Case kCases[] = {{7, "007"}, {42, "042"}, {250, "250"}, {1000, "1000"}, {0, "000"}};
    for (const auto& c : kCases) EXPECT_EQ(AreaNumberText(c.number).View(), c.want);
}

// Areas go a hundred to a directory, (area - 1) / 100 + 1, so 100 is still in Area1 and 101 is in
// area2. A name that exists in another case is taken as it is on disk, and a part that does not
// exist keeps the standard spelling. That is why File101.ASC appears under the lower-case area2.
TEST(AreaPaths, ChosenByHundredsAndFoundInAnyCase) {
    TempDir dir;
    MakeDirectories(dir / "filebase/area2");
    WriteWholeFile(dir / "filebase/area2/file101.bbs", "");
    Text<255> ezy;
    Assign(ezy, dir.Path() + "/");
    auto path = std::make_unique<HostPath>();
    struct Case { int area; const char* extension; std::string want; };
    const Case kCases[] = {
        {7, ".BBS", dir / "filebase/Area1/File007.BBS"},
        {100, ".BBS", dir / "filebase/Area1/File100.BBS"},
        {101, ".BBS", dir / "filebase/area2/file101.bbs"},
        {101, ".ASC", dir / "filebase/area2/File101.ASC"},
        {250, ".BBS", dir / "filebase/Area3/File250.BBS"},
        {400, ".ASC", dir / "filebase/Area4/File400.ASC"},
    };
    for (const auto& c : kCases) {
        ASSERT_TRUE(AreaFilePath(ezy, c.area, c.extension, *path));
        EXPECT_EQ(path->View(), c.want);
    }
    // Valid areas run from 1 to 400; these are the values just outside and some further out.
    for (int area : {0, 401, 500, -1}) {
        EXPECT_FALSE(AreaFilePath(ezy, area, ".BBS", *path)) << area;
        // The path object still holds the last good result when area 0 is tried, so a refusal has
        // to clear the flag.
        EXPECT_FALSE(path->Valid);
    }
}

TEST(AreaPaths, DosNotationEzyPathOnItsDrive) {
    TempDir dir;
    MakeDirectories(dir / "ezy/filebase/area1");
    setenv("VELDORIN_DRIVE_C", dir.Path().c_str(), 1);
    Text<255> ezy;
    Assign(ezy, "C:\\EZY\\");
    auto path = std::make_unique<HostPath>();
    ASSERT_TRUE(AreaFilePath(ezy, 7, ".BBS", *path));
    // The environment belongs to the whole process, so the drive is removed again for the tests
    // that follow.
    unsetenv("VELDORIN_DRIVE_C");
    EXPECT_EQ(path->View(), dir / "ezy/filebase/area1/File007.BBS");
}

namespace {

// Configures a banner and a new-files list covering 7 days, so that failing runs have both lists
// at stake.
void WriteConfigWithBanner(const TempDir& dir) {
    WriteWholeFile(dir / "BANNER.TXT", "Hello\r\n");
    ConfigFields config;
    config.BannerFile = "BANNER.TXT";
    config.NewFilesList = "NEWFILES.LST";
    config.NewFilesDays = 7;
    WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
}

}  // namespace

TEST(FileBaseFailures, MissingFilesEzy) {
    TempDir dir;
    // EZY in DOS notation on its drive, naming a directory without FILES.EZY;
    // the message names it as EZY gives it.
    MakeDirectories(dir / "drive_c/EZY");
    WriteConfigWithBanner(dir);
    const ProgramResult result = RunProgram(VELDORIN_EXE, {"A"}, dir.Path(),
                                            {{"EZY", "C:\\EZY"}, {"VELDORIN_DRIVE_C", dir / "drive_c"}});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Output, kScreenBanner +
                                 "\n"
                                 "Veldorin can not locate your FILES.EZY file anywhere.\n"
                                 "According to the information taken from your EZY environment variable, the\n"
                                 "filename should be: C:\\EZY\\FILES.EZY, but it obviously isn't.\n"
                                 "\n");
    EXPECT_FALSE(FileExists(dir / "ALLFILES.LST"));
    EXPECT_FALSE(FileExists(dir / "NEWFILES.LST"));
}

// Unlike a directory that merely lacks FILES.EZY, a missing directory or a FILES.EZY that is
// itself a directory is reported as locked, with the system's reason below.
TEST(FileBaseFailures, FilesEzyThatCannotBeOpenedIsLockedAtTheFirstRead) {
    struct Case { const char* what; std::vector<std::string> arguments; bool filesEzyIsDirectory; const char* reason; };
    const Case kCases[] = {
        {"EZY names no directory (path not found)", {"A"}, false, "No such file or directory"},
        {"FILES.EZY is a directory", {"A"}, true, "Is a directory"},
        {"headers only", {"/HEADER"}, true, "Is a directory"},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        if (c.filesEzyIsDirectory) MakeDirectories(dir / "ezy/FILES.EZY");
        WriteConfigWithBanner(dir);
        WriteWholeFile(dir / "ALLFILES.LST", "last night's list\r\n");
        const ProgramResult result = RunProgram(VELDORIN_EXE, c.arguments, dir.Path(), {{"EZY", dir / "ezy"}});
        EXPECT_EQ(result.ExitCode, 1) << c.what;
        EXPECT_EQ(result.Output, kScreenBanner + kLockedMessage + CauseLine(dir / "ezy/FILES.EZY", c.reason)) << c.what;
        // The lists had been started when the first read failed; last night's
        // list stays as it was, and the new-files list is still not there.
        EXPECT_EQ(ReadWholeFile(dir / "ALLFILES.LST"), "last night's list\r\n") << c.what;
        EXPECT_FALSE(FileExists(dir / "NEWFILES.LST")) << c.what;
        std::vector<std::string> entries = {"ALLFILES.LST", "BANNER.TXT", "VELDORIN.CFA"};
        // Upper case sorts before lower case, so adding ezy at the end keeps the expected entries
        // in order.
        if (c.filesEzyIsDirectory) entries.push_back("ezy");
        // The whole directory is compared, so a leftover unfinished list would fail here too.
        EXPECT_EQ(ListDirectory(dir.Path()), entries) << c.what;
    }
}

// The first area is readable and the second is not, so the run fails with part of the list already
// produced.
TEST(FileBaseFailures, AreaFileThatCannotBeOpened) {
    struct Case { const char* what; bool asDirectory; const char* reason; };
    const Case kCases[] = {{"missing", false, "No such file or directory"}, {"a directory", true, "Is a directory"}};
    for (const auto& c : kCases) {
        TempDir dir;
        WriteAreaDefinitions(dir / "ezy", {{"Utilities", 0x10, 'A', 10}, {"Games", 0x10, 'A', 10}});
        WriteAreaFile(dir / "ezy", 1, {{"PKZ204G.EXE", "PKZip 2.04g archiver", 202574, 0x1A44}});
        if (c.asDirectory) MakeDirectories(dir / ("ezy/" + AreaFileName(2)));
        WriteConfigWithBanner(dir);
        WriteWholeFile(dir / "ALLFILES.LST", "last night's list\r\n");
        WriteWholeFile(dir / "NEWFILES.LST", "last night's new files\r\n");
        const ProgramResult result = RunProgram(VELDORIN_EXE, {"A"}, dir.Path(), {{"EZY", dir / "ezy"}});
        EXPECT_EQ(result.ExitCode, 1) << c.what;
        // Games is announced although its file cannot be opened, because the progress line comes
        // before the open.
        EXPECT_EQ(result.Output, kScreenBanner + "\n\n\n    Processing: Utilities\n    Processing: Games\n\n" +
                                     kUnreadableAreaMessage + CauseLine(dir / ("ezy/" + AreaFileName(2)), c.reason))
            << c.what;
        // An incomplete list is never published: last night's lists stay.
        EXPECT_EQ(ReadWholeFile(dir / "ALLFILES.LST"), "last night's list\r\n") << c.what;
        EXPECT_EQ(ReadWholeFile(dir / "NEWFILES.LST"), "last night's new files\r\n") << c.what;
        EXPECT_EQ(ListDirectory(dir.Path()),
                  (std::vector<std::string>{"ALLFILES.LST", "BANNER.TXT", "NEWFILES.LST", "VELDORIN.CFA", "ezy"}))
            << c.what;
    }
}

TEST(FileBaseFailuresInProcess, UnreadableAreaMessageStartsAtColumn10OfRow7) {
    TempDir dir;
    WriteAreaDefinitions(dir / "ezy", {{"Utilities", 0x10, 'A', 10}});
    ConfigFields config;
    WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
    // No area file was written, so the run stops at the first area. Terminal mode makes the output
    // carry cursor movements, which the end of the test searches.
    const InProcessRun run =
        RunGeneratorInProcess(dir.Path(), dir / "ezy", {"A"}, DosDate{1993, 3, 15}, ConsoleMode::Terminal);
    EXPECT_EQ(run.ExitCode, 1);
    const Console& screen = run.State->Screen;
    EXPECT_EQ(ScreenRow(screen, 5), "    Processing: Utilities");
    EXPECT_EQ(ScreenRow(screen, 6), "");
    // Nine blanks put the first word at column 10; the next line starts at column 1.
    EXPECT_EQ(ScreenRow(screen, 7), "         One or more of the fileareas could not be read, probably because they");
    EXPECT_EQ(ScreenRow(screen, 8), "were in use by another program.");
    EXPECT_EQ(ScreenRow(screen, 9), "");
    EXPECT_EQ(ScreenRow(screen, 10), "The filelist generated by this program, will most likely be uncomplete right");
    EXPECT_EQ(ScreenRow(screen, 11), "now. Please re-run Veldorin to generate a valid filelist.");
    EXPECT_EQ(ScreenRow(screen, 12), "");
    // The cause below it, wrapped as the terminal wraps it.
    const std::string cause = "(" + dir / ("ezy/" + AreaFileName(1)) + ": No such file or directory)";
    int row = 13;
    for (std::size_t at = 0; at < cause.size(); at += 80, ++row) {
        std::string part = cause.substr(at, 80);
        // ScreenRow drops trailing blanks, so the expected part must too. For an all-blank part
        // the search returns npos, and npos + 1 wraps to 0 and erases everything.
        part.erase(part.find_last_not_of(' ') + 1);
        EXPECT_EQ(ScreenRow(screen, row), part) << row;
    }
    // A cause of 100 characters fills rows 13 and 14 and its line break leads to row 15. One of
    // 160 characters has already wrapped to row 15, so the break leads to row 16. The length
    // varies with the temporary directory's name.
    EXPECT_EQ(screen.Row, cause.size() % 80 == 0 ? row + 1 : row);
    // The terminal's first output on row 7 is the cursor put at column 10 and the message's first word.
    const std::size_t message = run.Output.find("\x1b[7;10HOne");
    // Must be checked separately, since two failed searches would both give npos and compare equal
    // below.
    EXPECT_NE(message, std::string::npos);
    EXPECT_EQ(run.Output.find("\x1b[7;"), message);
}
