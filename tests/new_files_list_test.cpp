// The new-files list: the age of a file against Today, and whole lists of
// in-process runs with Today fixed.
#include <gtest/gtest.h>

#include "expected_lines.h"
#include "fixtures.h"
#include "generator_run.h"
#include "new_files_list.h"
#include "test_support.h"

namespace {


// Checks which files count as new on a given day, first through the age arithmetic alone and then
// through the list file that a generator run writes. The first test sets today on a list object
// and asks about packed dates. The second turns vectors of this struct into an area base on disk,
// runs the generator in the same process with today passed in, and compares the list byte for
// byte. An area's position in the vector, counted from 1, gives its number.
struct AreaWithFiles {
    AreaFields Area;
    std::vector<FileFields> Files;
};

}  // namespace

TEST(NewFiles, AgeAgainstToday) {
    struct Case { DosDate today; int day, month, year; std::uint16_t age; bool isNew; };
    // The ages fit years of 365 days and months of 30: from 16 February to 15 March is (90 + 15) -
    // (60 + 16) = 29, and from 31 December 1992 it is 365 - 270 - 16 = 79. With 30 days set, 29 is
    // new and 30 is not.
    const Case kCases[] = {
        {{1993, 3, 15}, 15, 3, 1993, 0, true},
        {{1993, 3, 15}, 16, 2, 1993, 29, true},
        {{1993, 3, 15}, 15, 2, 1993, 30, false},
        {{1993, 3, 15}, 16, 3, 1993, 65535, false},
        {{1993, 3, 15}, 31, 12, 1992, 79, false},
        {{1994, 1, 5}, 20, 12, 1993, 20, true},
        // The day numbers wrap at 65536 in 2079: 195 for today, 179 for the file.
        {{2080, 1, 1}, 20, 12, 2079, 16, true},
        // Fields beyond the calendar count as they are: day 32 of month 13.
        {{2000, 2, 25}, 32, 13, 1999, 28, true},
        {{2107, 12, 31}, 31, 12, 2107, 0, true},
    };
    // 93 years since 1900 make 33945 days, three months 90 more, and the day of the month 15.
    EXPECT_EQ(DayNumber(DosDate{1993, 3, 15}), 34050);
    auto list = std::make_unique<NewFilesList>();
    list->Days = 30;
    for (const auto& c : kCases) {
        SetNewFilesToday(*list, c.today);
        // The cast brings the difference back to 16 bits, so a file dated tomorrow gets -1 as
        // 65535, far above the limit, instead of a small negative age.
        const auto age = static_cast<std::uint16_t>(DayNumber(c.today) - DayNumber(DosDate{c.year, c.month, c.day}));
        EXPECT_EQ(age, c.age) << c.day << "-" << c.month << "-" << c.year;
        EXPECT_EQ(IsNewFile(*list, PackDate(c.day, c.month, c.year)), c.isNew)
            << c.day << "-" << c.month << "-" << c.year;
    }
    // A record without a date is never new; a negative day count admits nothing.
    EXPECT_FALSE(IsNewFile(*list, 0xFFFF));
    list->Days = -5;
    // Today has to be set again, as the last case left it in 2107. The file then has age 0, which
    // a limit of -5 read as unsigned 65531 would admit.
    SetNewFilesToday(*list, {1993, 3, 15});
    EXPECT_FALSE(IsNewFile(*list, PackDate(15, 3, 1993)));
}

TEST(NewFilesInProcess, WholeListsWithTodayFixed) {
    struct Case {
        const char* what;
        DosDate today;
        std::int16_t days;
        std::vector<AreaWithFiles> areas;
        std::vector<std::string> body;  // between the head and the footer
    };
    // "Old files" has nothing new and so gets no header, yet "Games" keeps its number 003.
    // HIDDEN.ZIP has age 0 and is still left out, because of its 0x20 attribute.
    const std::vector<AreaWithFiles> kMarchBase = {
        {{"Utilities", 0x10, 'A', 10},
         {
             {"TODAY.ZIP", "Dated the day of the run", 1024, PackDate(15, 3, 1993)},
             {"FEB16.ZIP", "Age 29", 2048, PackDate(16, 2, 1993)},
             {"FEB15.ZIP", "Age 30", 2048, PackDate(15, 2, 1993)},
             {"TOMORROW.ZIP", "Age 65535", 2048, PackDate(16, 3, 1993)},
             {"DEC31.ZIP", "Age 79", 2048, PackDate(31, 12, 1992)},
             {"NODATE.ZIP", "No date", 2048, 0xFFFF},
             {"HIDDEN.ZIP", "New but passed over", 2048, PackDate(15, 3, 1993), 0x20},
         }},
        {{"Old files", 0x10, 'A', 10}, {{"OLD.ZIP", "From 1990", 100, PackDate(1, 1, 1990)}}},
        {{"Games", 0x10, 'G', 20}, {{"MAR14.ZIP", "", 5000, PackDate(14, 3, 1993)}}},
    };
    // With 0 days even age 0 is not below the limit, so the body is empty while the head and
    // footer are still written.
    const Case kCases[] = {
        {"15 March 1993, 30 days",
         {1993, 3, 15},
         30,
         kMarchBase,
         {
             kTopRule,
             Cp437("│File area 001: Utilities                                     Sec. level: 10   │"),
             kBottomRule,
             "TODAY.ZIP       1Kb 15-03-93 Dated the day of the run",
             "FEB16.ZIP       2Kb 16-02-93 Age 29",
             kTopRule,
             Cp437("│File area 003: Games                                         Sec. level: 20   │"),
             kBottomRule,
             "MAR14.ZIP       5Kb 14-03-93 Not Described Yet",
         }},
        {"5 January 1994, 30 days",
         {1994, 1, 5},
         30,
         {{{"Utilities", 0x10, 'A', 10},
           {{"DEC05.ZIP", "Age 35", 1024, PackDate(5, 12, 1993)},
            {"DEC20.ZIP", "Age 20", 1024, PackDate(20, 12, 1993)}}}},
         {
             kTopRule,
             Cp437("│File area 001: Utilities                                     Sec. level: 10   │"),
             kBottomRule,
             "DEC20.ZIP       1Kb 20-12-93 Age 20",
         }},
        {"0 days", {1993, 3, 15}, 0, kMarchBase, {}},
        {"negative days", {1993, 3, 15}, -5, kMarchBase, {}},
    };
    for (const auto& c : kCases) {
        // A directory for each case keeps the list of an earlier run from being taken for this
        // one's.
        TempDir dir;
        std::vector<AreaFields> areas;
        for (const auto& area : c.areas) areas.push_back(area.Area);
        WriteAreaDefinitions(dir / "ezy", areas);
        for (std::size_t i = 0; i < c.areas.size(); ++i)
            WriteAreaFile(dir / "ezy", static_cast<int>(i + 1), c.areas[i].Files);
        ConfigFields config;
        config.NewFilesList = "NEWFILES.LST";
        config.NewFilesDays = c.days;
        WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
        // The argument "A" selects the VELDORIN.CFA written just above.
        const InProcessRun run = RunGeneratorInProcess(dir.Path(), dir / "ezy", {"A"}, c.today);
        ASSERT_EQ(run.ExitCode, 0) << c.what << run.Output;
        EXPECT_EQ(run.State->Today.Year, c.today.Year) << c.what;  // not replaced by the system date
        std::vector<std::string> expected = {
            "", "                  New files on this system for the last " + std::to_string(c.days) + " days"};
        expected.insert(expected.end(), c.body.begin(), c.body.end());
        expected.insert(expected.end(), {"   ", "This Filelist Was Generated By Quorvik's Zavrendo Generator v1.20",
                                         "Ported to Linux by the Veldorin developers", Cp437(Repeat("─", 80))});
        // Comparing the whole file also pins the line ends and shows that nothing follows the
        // footer.
        EXPECT_EQ(ReadWholeFile(dir / "NEWFILES.LST"), CrLfLines(expected)) << c.what;
    }
}
