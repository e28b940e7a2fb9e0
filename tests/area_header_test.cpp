// Area header files, in-process: the best file of an area, the file's bytes,
// how the BBS shows it, its name, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bbs_screen.h"
#include "expected_lines.h"
#include "fixtures.h"
#include "generator_state.h"
#include "program_end.h"
#include "test_support.h"

namespace {


// The name field is 39 columns wide: the left bar and " Area: " fill columns 0 to 7, and the
// middle bar must stand in column 47. Area 7 appears as 007, padded with zeros to three digits.
// The line sets light blue itself before its first bar.
const std::string kUtilitiesLine = C09 + "│" + C0e + " Area: " + C0d + "Utilities                              " + C09 +
                                   "│      " + C0a + "Area number: 007        " + C09 + "│";
// The same columns with a shorter name: "Games" takes 5 of the 39, so 34 blanks follow it and the
// middle bar stays in place.
const std::string kGamesLine = C09 + "│" + C0e + " Area: " + C0d + "Games                                  " + C09 +
                               "│      " + C0a + "Area number: 101        " + C09 + "│";

// The values the tests vary. OfferFile fills the rest of a file's record with fixed values, so a
// difference between two headers comes from these fields.
struct Offered {
    const char* name;
    const char* description;
    std::int32_t size;
    const char* uploader;
    // Unsigned 16-bit, so counts above 32767, such as 40000 and 65535, can be offered without
    // turning negative.
    std::uint16_t downloads;
};

// Offers the file as the scan does: its record's bytes, decoded as read.
void OfferFile(AreaHeaders& headers, const Offered& offered) {
    // Going through record bytes, not a hand-filled FileRecord, puts the decoding under test as
    // well. 0x1A44 and 0 are the same for every file offered here.
    std::string bytes = FileRecordBytes(
        {offered.name, offered.description, offered.size, 0x1A44, 0, offered.uploader, offered.downloads});
    FileRecord file;
    DecodeFileRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), file);
    TrackAreaBest(headers, file);
}

// A file base with the four area directories, and the run state over it.
struct HeaderRun {
    // Declared first and so destroyed last: the directory is still there while State is torn down.
    TempDir Dir;
    std::unique_ptr<GeneratorState> State = std::make_unique<GeneratorState>();
    std::string Screen;
    // Must stay below Screen, to which it is bound: members are built in the order of declaration
    // and destroyed in reverse.
    ScreenCapture Capture{Screen};

    // With makeDirectories false the temporary directory stays empty, and creating a header under
    // FileBase fails.
    explicit HeaderRun(bool creditUploader = true, bool makeDirectories = true) {
        if (makeDirectories)
            for (const char* area : {"Area1", "Area2", "Area3", "Area4"}) MakeDirectories(Dir / ("FileBase/" + std::string(area)));
        InitConsole(State->Screen, ConsoleMode::Plain);
        // The slash is needed because "FileBase/..." is appended to this path as it stands; the
        // error texts checked below show the joined result.
        Assign(State->Outputs.Headers.EzyPath, Dir.Path() + "/");
        State->Outputs.Headers.CreditUploader = creditUploader;
    }

    // One area as the scan handles it; returns the exit code the header's
    // writing ended the run with, or -1 when it returned.
    int Area(const char* name, int number, const std::vector<Offered>& files) {
        AreaRecord area;
        Assign(area.AreaName, name);
        // Without this the best file of an earlier area would still be held, and an area without
        // files would show it.
        ClearAreaBest(State->Outputs.Headers);
        // 64-bit sums: two files of 2147483647 bytes make 4294967294, more than a signed 32-bit
        // number holds.
        std::int64_t count = 0, bytes = 0;
        for (const auto& offered : files) {
            OfferFile(State->Outputs.Headers, offered);
            ++count;
            bytes += offered.size;
        }
        try {
            // Both calls stand in one try, because the header is in place under its own name only
            // after the commit, and a ProgramEnd from either of them must become the returned
            // code.
            WriteAreaHeader(State->Outputs.Headers, State->Screen, State->Inputs, area, number, count, bytes);
            CommitFinishedOutputs(State->Outputs.Commit, State->Screen);
        } catch (const ProgramEnd& end) {
            // Flushed before returning, so that a test can compare Screen with the error line as
            // soon as Area is back.
            FlushConsole(State->Screen);
            return end.Code;
        }
        return -1;
    }

    // Gives regular files only, as paths relative to Dir, so the empty area directories do not
    // count but a leftover temporary file would. The iterator's order is unspecified; the
    // comparisons hold because they expect one file or none.
    std::vector<std::string> FilesWritten() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(Dir.Path()).string());
        return files;
    }
};

// B.ZIP wins: its 30 beats A.ZIP's 12, and C.ZIP's equal 30 does not replace it. The sizes add up
// to 12288 bytes, exactly 12 times 1024.
const std::vector<Offered> kTiedFiles = {
    {"A.ZIP", "First file, twelve downloads", 1000, "First Uploader", 12},
    {"B.ZIP", "Second file, thirty downloads", 4096, "Jane Uploader", 30},
    {"C.ZIP", "Third file, also thirty", 7192, "Someone Else", 30},
};

}  // namespace

TEST(AreaHeader, FileContent) {
    // Opens with a bar but no colour code, so it relies on the line above to leave light blue in
    // effect. The blanks at the end make up for the digits of the count: "1" gets one blank more
    // than "30".
    const std::string kTiedTop = "│ " + C0a + "Most popular file in this area (which was downloaded " + C0f + "30" + C0a +
                                 " times) is:          " + C09 + "│";
    // The description is padded to what the name and size leave. Here the bar, the blank, "B.ZIP",
    // "4096" and the two gaps take 15 columns, so 63 remain before the closing bar in column 78.
    const std::string kTiedFile = "│ " + C0b + "B.ZIP" + "  " + C05 + "4096" + "  " + C0e +
                                  "Second file, thirty downloads                                  " + C09 + "│";
    // The size is in units of 1024 bytes, rounded to the nearest: 12288 gives 12kb, and in the
    // cases below 3000 gives 3kb (2.93) and 100 gives 0kb.
    const std::string kTiedTotals =
        "│ " + C03 + "  Total files in area: 3                   " + "Total size of files: 12kb        " + C09 + "│";
    struct Case {
        const char* what;
        bool creditUploader;
        const char* areaName;
        int areaNumber;
        std::vector<Offered> files;
        const char* path;
        std::vector<std::string> lines;
    };
    // Without a best file the totals follow the divider at once. With one, its heading and file
    // line, the thanks if uploaders are credited, and kBlockEnd come between them. An empty
    // uploader name does not drop the thanks line.
    const Case kCases[] = {
        {"an area without files", true, "Utilities", 7, {}, "FileBase/Area1/File007.ASC",
         {kProduced, kBoxTop, kUtilitiesLine, kDivider,
          "│ " + C03 + "  Total files in area: 0                   " + "Total size of files: 0kb         " + C09 + "│",
          kBottom}},
        {"files that were never downloaded", true, "Utilities", 7,
         {{"A.ZIP", "Never fetched", 1000, "Up", 0}, {"B.ZIP", "Nor this one", 2000, "Up", 0}},
         "FileBase/Area1/File007.ASC",
         {kProduced, kBoxTop, kUtilitiesLine, kDivider,
          "│ " + C03 + "  Total files in area: 2                   " + "Total size of files: 3kb         " + C09 + "│",
          kBottom}},
        {"a tie keeps the first file; the uploader is thanked", true, "Games", 101, kTiedFiles,
         "FileBase/Area2/File101.ASC",
         {kProduced, kBoxTop, kGamesLine, kDivider, kTiedTop, kTiedFile,
          "│ " + C0a + "Thanks goes to " + C1a + "Jane Uploader" + C0a + " for uploading this file                        " +
              C09 + "│",
          kBlockEnd, kTiedTotals, kBottom}},
        {"without crediting the uploader", false, "Games", 101, kTiedFiles, "FileBase/Area2/File101.ASC",
         {kProduced, kBoxTop, kGamesLine, kDivider, kTiedTop, kTiedFile, kBlockEnd, kTiedTotals, kBottom}},
        {"an empty uploader and the standing-in description", true, "Utilities", 7,
         {{"HI.ZIP", "Not Described Yet", 100, "", 1}}, "FileBase/Area1/File007.ASC",
         {kProduced, kBoxTop, kUtilitiesLine, kDivider,
          "│ " + C0a + "Most popular file in this area (which was downloaded " + C0f + "1" + C0a +
              " times) is:           " + C09 + "│",
          "│ " + C0b + "HI.ZIP" + "  " + C05 + "100" + "  " + C0e +
              "Not Described Yet                                              " + C09 + "│",
          "│ " + C0a + "Thanks goes to " + C1a + C0a + " for uploading this file                                     " + C09 +
              "│",
          kBlockEnd,
          "│ " + C03 + "  Total files in area: 1                   " + "Total size of files: 0kb         " + C09 + "│",
          kBottom}},
    };
    for (const auto& c : kCases) {
        // A fresh directory and state for each case, so that the list of files written holds this
        // case's header alone.
        HeaderRun run(c.creditUploader);
        EXPECT_EQ(run.Area(c.areaName, c.areaNumber, c.files), -1) << c.what;
        EXPECT_EQ(run.FilesWritten(), std::vector<std::string>{c.path}) << c.what;
        EXPECT_EQ(ReadWholeFile(run.Dir / c.path), ExpectedHeaderFile(c.lines)) << c.what;
        EXPECT_EQ(run.Screen, "") << c.what;
    }
}

TEST(AreaHeader, BestFileComparesUnsignedAndStrictly) {
    HeaderRun run;
    ClearAreaBest(run.State->Outputs.Headers);
    const Offered kFiles[] = {{"FIVE.ZIP", "Five", 5, "A", 5},
                              {"MOST.ZIP", "Most", 65535, "B", 65535},
                              {"HALF.ZIP", "Above the signed range", 40000, "C", 40000},
                              {"TIE.ZIP", "Ties the best", 1, "D", 65535}};
    for (const auto& offered : kFiles) OfferFile(run.State->Outputs.Headers, offered);
    // A reference into the run state, so after the second ClearAreaBest below it shows the emptied
    // best, not a copy of MOST.ZIP's.
    const AreaBest& best = run.State->Outputs.Headers.Best;
    // The best is kept as its record's bytes, decoded when the header is written.
    FileRecord kept;
    DecodeFileRecord(best.Record, kept);
    EXPECT_EQ(kept.FileName, "MOST.ZIP");
    EXPECT_EQ(best.Count, 65535);
    EXPECT_EQ(kept.FileDownloads, 65535);
    EXPECT_EQ(kept.FileDescription, "Most");
    EXPECT_EQ(kept.FileSize, 65535);
    EXPECT_EQ(FileUploader(kept), "B");
    // A new area starts empty, and a file without downloads never becomes its best.
    ClearAreaBest(run.State->Outputs.Headers);
    // A count of 0 is not greater than the cleared best's 0, so the strict comparison alone keeps
    // this file out.
    OfferFile(run.State->Outputs.Headers, {"ZERO.ZIP", "None", 10, "E", 0});
    EXPECT_EQ(best.Count, 0);
    // kept still holds MOST.ZIP's values here. The checks below pass only if decoding the cleared
    // record overwrites its name, description, uploader and size.
    DecodeFileRecord(best.Record, kept);
    EXPECT_TRUE(kept.FileName.empty());
    EXPECT_TRUE(kept.FileDescription.empty());
    EXPECT_TRUE(FileUploader(kept).empty());
    EXPECT_EQ(kept.FileSize, 0);
}

// Every box line is 79 columns wide with its bars where the box top puts
// them, whatever the widths of the texts, and every bar is light blue.
TEST(AreaHeader, RendersAsTheBbsShowsIt) {
    struct Case {
        const char* what;
        const char* areaName;
        int areaNumber;
        std::vector<Offered> files;
    };
    const Case kCases[] = {
        {"no files", "Utilities", 7, {}},
        {"short texts", "X", 1, {{"A", "", 0, "", 1}}},
        {"widest texts", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 400,
         {{"ABCDEFGH.ZIP", "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", 2147483647,
           "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU", 65535},
          {"B.ZIP", "", 2147483647, "", 1}}},
    };
    // The vertical bar in code page 437, the single-byte set the header is written in. Unsigned,
    // because a signed plain char would make 0xB3 negative.
    const unsigned char kBar = 0xB3;
    for (const auto& c : kCases) {
        HeaderRun run;
        ASSERT_EQ(run.Area(c.areaName, c.areaNumber, c.files), -1) << c.what;
        const auto paths = run.FilesWritten();
        ASSERT_EQ(paths.size(), 1u) << c.what;
        const auto lines = SplitCrLfLines(ReadWholeFile(run.Dir / paths[0]));
        // The shortest header has six lines: the notice, the box top, the area line, the divider,
        // the totals and the bottom. The fixed indexes used below depend on this.
        ASSERT_GE(lines.size(), 6u) << c.what;
        // Declared outside the loop because the colour carries over from line to line. The totals
        // line, for one, sets no colour before its first bar, which is light blue only if the line
        // above ended so.
        std::uint8_t attr = 0x07;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto row = RenderBbsLine(lines[i], attr);
            const std::string where = std::string(c.what) + ", line " + std::to_string(i + 1);
            // The first line is the notice above the box: it has no bars and may be shorter than
            // 79 columns, so the box checks are skipped for it.
            if (i == 0) {
                EXPECT_LE(row.size(), 79u) << where;
                EXPECT_EQ(row[0].Attr, 0x0F) << where;
                continue;
            }
            // An ASSERT, because the checks below read row[78] and would run past the end of a
            // shorter row.
            ASSERT_EQ(row.size(), 79u) << where;
            // The pairs of left and right ends for the top, a text line, a divider and the bottom.
            // Comparing both ends as one string also catches a mismatch, such as a top corner on
            // the left with a divider's tee on the right.
            const std::string corners[] = {"\xDA\xBF", "\xB3\xB3", "\xC3\xB4", "\xC0\xD9"};
            const std::string ends{static_cast<char>(row[0].Char), static_cast<char>(row[78].Char)};
            EXPECT_NE(std::find(std::begin(corners), std::end(corners), ends), std::end(corners)) << where;
            EXPECT_EQ(row[0].Attr, 0x09) << where;
            EXPECT_EQ(row[78].Attr, 0x09) << where;
            // Nothing but the box stands in the box's two outer columns.
            for (std::size_t column = 1; column < 78; ++column)
                EXPECT_TRUE(row[column].Char != kBar || (i == 2 && column == 47)) << where << ", column " << column + 1;
        }
        // The area line's middle bar stands under the box top's tee.
        const auto top = RenderBbsLine(lines[1], attr);
        const auto areaRow = RenderBbsLine(lines[2], attr);
        const auto divider = RenderBbsLine(lines[3], attr);
        EXPECT_EQ(top[47].Char, 0xC2) << c.what;
        EXPECT_EQ(areaRow[47].Char, kBar) << c.what;
        EXPECT_EQ(areaRow[47].Attr, 0x09) << c.what;
        EXPECT_EQ(divider[47].Char, 0xC1) << c.what;
        EXPECT_EQ(areaRow[2].Char, 'A') << c.what;  // " Area: " in yellow
        EXPECT_EQ(areaRow[2].Attr, 0x0E) << c.what;
        EXPECT_EQ(areaRow[8].Attr, 0x0D) << c.what;  // the area name
        // "Total size of files: " begins in column 46 of the totals line.
        const auto totals = RenderBbsLine(lines[lines.size() - 2], attr);
        // One character for each cell, with the colours left out, so a position in this string is
        // a screen column counted from 0: 45 is the 46th column.
        std::string totalsText;
        for (const auto& cell : totals) totalsText.push_back(static_cast<char>(cell.Char));
        EXPECT_EQ(totalsText.find("Total size of files: "), 45u) << c.what;
        EXPECT_EQ(totals[45].Attr, 0x03) << c.what;
    }
}

TEST(AreaHeader, ByteLengthsOfTheWidestHeader) {
    HeaderRun run;
    ASSERT_EQ(run.Area("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 400,
                       {{"ABCDEFGH.ZIP", "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", 2147483647,
                         "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU", 65535}}),
              -1);
    const auto lines = SplitCrLfLines(ReadWholeFile(run.Dir / "FileBase/Area4/File400.ASC"));
    // A box line has 79 columns plus 4 bytes for each colour code. The area line has six codes, 79
    // + 24 = 103; the three lines on the best file have four each, 95; the totals have two, 87;
    // the rules have one, 83.
    const std::size_t kLengths[] = {4 + 45 + 4 + 1 + 20 + 5, 83, 103, 83, 95, 95, 95, 83, 87, 83};
    ASSERT_EQ(lines.size(), std::size(kLengths));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), kLengths[i]) << "line " << i + 1;
}

// Each hundred areas share a directory: 100 is the last in Area1, 101 the first in Area2, and 400
// the last in Area4. A number outside 1 to 400 is passed over in silence: no file, no message, and
// the run goes on.
TEST(AreaHeader, OnlyAreas1To400GetAHeaderEachUnderItsOwnName) {
    struct Case { int number; const char* path; };
    const Case kCases[] = {{1, "FileBase/Area1/File001.ASC"},  {100, "FileBase/Area1/File100.ASC"},
                           {101, "FileBase/Area2/File101.ASC"}, {250, "FileBase/Area3/File250.ASC"},
                           {400, "FileBase/Area4/File400.ASC"}, {401, nullptr},
                           {0, nullptr},                        {-1, nullptr},
                           {32767, nullptr}};
    for (const auto& c : kCases) {
        HeaderRun run;
        EXPECT_EQ(run.Area("Some area", c.number, {{"A.ZIP", "File", 10, "Up", 3}}), -1) << c.number;
        const std::vector<std::string> expected = c.path ? std::vector<std::string>{c.path} : std::vector<std::string>{};
        EXPECT_EQ(run.FilesWritten(), expected) << c.number;
        EXPECT_EQ(run.Screen, "") << c.number;
    }
}

TEST(AreaHeader, ARepeatedRunReplacesTheHeader) {
    HeaderRun run;
    // Spelled in lower case and longer than the new header: the test shows that an existing file
    // is found whatever its case, and that no tail of the old content is left behind.
    WriteWholeFile(run.Dir / "FileBase/Area1/file007.asc", std::string(3000, 'x'));
    EXPECT_EQ(run.Area("Utilities", 7, {}), -1);
    // One file under the old spelling: a second one named File007.ASC beside it would fail here.
    EXPECT_EQ(run.FilesWritten(), std::vector<std::string>{"FileBase/Area1/file007.asc"});
    EXPECT_EQ(ReadWholeFile(run.Dir / "FileBase/Area1/file007.asc"),
              ExpectedHeaderFile({kProduced, kBoxTop, kUtilitiesLine, kDivider,
                          "│ " + C03 + "  Total files in area: 0                   " + "Total size of files: 0kb         " +
                              C09 + "│",
                          kBottom}));
}

TEST(AreaHeader, CreateAndWriteFailuresEndTheRun) {
    {
        HeaderRun run(true, false);  // no FileBase directory
        EXPECT_EQ(run.Area("Utilities", 7, {}), 3);
        // One line, however long the path.
        EXPECT_EQ(run.Screen, "Runtime error 003 at create " + run.Dir.Path() +
                                  "/FileBase/Area1/File007.ASC: No such file or directory.\n");
    }
    {
        HeaderRun run;
        // The fault is not part of HeaderRun, so it outlives a run. It is set once the directories
        // exist and taken back right after Area, before the checks, so that later writes are not
        // hit by it.
        SetWriteFaultAfter(150);
        const int code = run.Area("Utilities", 7, {});
        SetWriteFaultAfter(-1);
        EXPECT_EQ(code, 101);
        EXPECT_EQ(run.Screen, "Runtime error 101 at write " + run.Dir.Path() +
                                  "/FileBase/Area1/File007.ASC: No space left on device.\n");
        // Nothing of the unfinished header is left, not even its temporary file.
        EXPECT_TRUE(run.FilesWritten().empty());
    }
    {
        // The same over last night's header, which stays as it was.
        HeaderRun run;
        // Written before the fault is set, so that the write that fails is the new header's and
        // not this one.
        WriteWholeFile(run.Dir / "FileBase/Area1/File007.ASC", "last night's header");
        SetWriteFaultAfter(150);
        const int code = run.Area("Utilities", 7, {});
        SetWriteFaultAfter(-1);
        EXPECT_EQ(code, 101);
        // The old header alone: neither a temporary file nor a partly written replacement may
        // stand beside it.
        EXPECT_EQ(run.FilesWritten(), std::vector<std::string>{"FileBase/Area1/File007.ASC"});
        EXPECT_EQ(ReadWholeFile(run.Dir / "FileBase/Area1/File007.ASC"), "last night's header");
    }
}
