// The area scan: the selection values, the choice of areas, the progress
// line, and a run leaving its inputs untouched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <vector>
#include <sys/stat.h>

#include "area_scan.h"
#include "fixtures.h"
#include "generator_run.h"
#include "test_support.h"

namespace {

const std::string kBanner = "Quorvik's Zavrendo Generator v1.20 - Linux port by the Veldorin developers\n";

}  // namespace

TEST(AreaSelection, AreaRangeFromAreaNumbers) {
    struct Case { const char* numbers; std::int16_t low, high; };
    // One number sets both ends, and no text gives 0 to 400. A part that is not a number counts as
    // 0: "5 -10" starts at 0 because of the blank after the 5, and "10-" gets a high end below its
    // low one. Dashes after the first drop out, joining 2 and 3 into 23. A leading $ reads
    // hexadecimal. The ends are 16 bits wide and wrap: 99999 - 2 * 65536 = -31073.
    const Case kCases[] = {
        {"", 0, 400},      {"1-150", 1, 150},   {"5", 5, 5},     {"-150", 0, 150},
        {"10-", 10, 0},    {"-", 0, 0},         {"1-2-3", 1, 23}, {"A-B", 0, 0},
        {"5 -10", 0, 10},  {"+5", 5, 5},        {"$10-$1F", 16, 31}, {"1-99999", 1, -31073},
    };
    auto state = std::make_unique<GeneratorState>();
    for (const auto& c : kCases) {
        Assign(state->Config.AreaNumbers, c.numbers);
        DeriveAreaRange(*state);
        EXPECT_EQ(state->AreaLow, c.low) << '"' << c.numbers << '"';
        EXPECT_EQ(state->AreaHigh, c.high) << '"' << c.numbers << '"';
    }
}

TEST(AreaSelection, GroupSetFromFileGroups) {
    struct Case { std::string groups, want; };
    // An empty setting stands for A to Y and *, without Z. Other text is only raised to upper
    // case: order, blanks and repeated letters stay, as in "a b*a". The last case is 50 characters
    // long, and its $ in the final place shows whether the end was kept.
    const Case kCases[] = {
        {"", "ABCDEFGHIJKLMNOPQRSTUVWXY*"},
        {"ab", "AB"},
        {"a b*a", "A B*A"},
        // Every character counts, beyond the 26th too.
        {"abcdefghijklmnopqrstuvwxyz*", "ABCDEFGHIJKLMNOPQRSTUVWXYZ*"},
        {std::string(49, 'x').append("$"), std::string(49, 'X').append("$")},
    };
    auto state = std::make_unique<GeneratorState>();
    for (const auto& c : kCases) {
        Assign(state->Config.FileGroups, c.groups);
        DeriveGroupSet(*state);
        EXPECT_EQ(state->GroupSet.View(), c.want) << '"' << c.groups << '"';
    }
}

TEST(AreaSelection, ListedHeaderOnlyOrPassedOver) {
    struct Case {
        const char* what;
        const char* name;
        // Bit 4, value 0x10, has to be set for an area to be listed; 0xEF sets the other seven
        // bits and still fails.
        std::uint8_t flags;
        char group;
        // Security is unsigned and the ceiling signed, and the comparison must respect both: 65535
        // read as signed would be -1 and pass under 32767, and a ceiling of -1 read as unsigned
        // would be 65535 and admit security 0.
        std::uint16_t security;
        // Must stay wider than the 16-bit range ends: area 65537 cut to 16 bits would be area 1
        // and pass as listed.
        std::int64_t number;
        std::int16_t minSecurity;
        const char* groups;
        const char* numbers;
        // Stands for a run without a configuration: no area is listed then, even one that meets
        // the other conditions.
        bool headersOnly;
        // With header mode on, an area that is not listed is still processed if it has a name and
        // a number up to 400; the range, security, group and flag no longer matter.
        bool listed, processedWithHeaders;
    };
    const Case kCases[] = {
        {"every condition holds", "Utilities", 0x10, 'A', 10, 5, 10, "", "", false, true, true},
        {"empty name", "", 0x10, 'A', 10, 5, 10, "", "", false, false, false},
        {"below the range", "Utilities", 0x10, 'A', 10, 1, 10, "", "2-5", false, false, true},
        {"above the range", "Utilities", 0x10, 'A', 10, 6, 10, "", "2-5", false, false, true},
        {"at both ends of the range", "Utilities", 0x10, 'A', 10, 5, 10, "", "5", false, true, true},
        {"security above the ceiling", "Utilities", 0x10, 'A', 11, 5, 10, "", "", false, false, true},
        {"security 65535 is unsigned", "Utilities", 0x10, 'A', 65535, 5, 32767, "", "", false, false, true},
        {"negative ceiling", "Utilities", 0x10, 'A', 0, 5, -1, "", "", false, false, true},
        {"Z is not a default group", "Utilities", 0x10, 'Z', 10, 5, 10, "", "", false, false, true},
        {"* is a default group", "Utilities", 0x10, '*', 10, 5, 10, "", "", false, true, true},
        {"groups ab admit B", "Utilities", 0x10, 'B', 10, 5, 10, "ab", "", false, true, true},
        {"stored lower case never matches", "Utilities", 0x10, 'a', 10, 5, 10, "ab", "", false, false, true},
        {"no configuration", "Utilities", 0x10, 'A', 10, 5, 10, "", "", true, false, true},
        {"flag bit 4 clear", "Utilities", 0xEF, 'A', 10, 5, 10, "", "", false, false, true},
        {"all flags set", "Utilities", 0xFF, 'A', 10, 5, 10, "", "", false, true, true},
        {"area 400 in a wide range", "Utilities", 0x10, 'A', 10, 400, 10, "", "1-999", false, true, true},
        {"area 401 has no files", "Utilities", 0x10, 'A', 10, 401, 10, "", "1-999", false, false, false},
        {"area beyond 16 bits", "Utilities", 0x10, 'A', 10, 65537, 10, "", "", false, false, false},
    };
    for (const auto& c : kCases) {
        // A new state for each row, since the end of the loop body switches HeaderMode on and a
        // reused state would carry that into the next row's first checks.
        auto state = std::make_unique<GeneratorState>();
        state->Config.MinSecurity = c.minSecurity;
        Assign(state->Config.FileGroups, c.groups);
        Assign(state->Config.AreaNumbers, c.numbers);
        state->HeadersOnly = c.headersOnly;
        // Both derivations read the configuration, so they have to follow the assignments above.
        DeriveGroupSet(*state);
        DeriveAreaRange(*state);
        AreaRecord area;
        Assign(area.AreaName, c.name);
        area.AreaFlags = c.flags;
        // The group set is upper case but the area's own letter is compared as stored, which is
        // why 'a' fails against the set made from "ab".
        area.AreaGroup = static_cast<std::uint8_t>(c.group);
        area.AreaSecurity = c.security;
        const bool listed = SelectArea(*state, area, c.number);
        EXPECT_EQ(listed, c.listed) << c.what;
        EXPECT_EQ(IsAreaProcessed(*state, area, c.number, listed), c.listed) << c.what;
        state->HeaderMode = true;
        EXPECT_EQ(IsAreaProcessed(*state, area, c.number, listed), c.processedWithHeaders) << c.what;
    }
}

TEST(AreaScanOutputs, EnabledOnceTheConfigurationIsLoaded) {
    struct Case {
        const char* what;
        bool headerMode, headersOnly;
        const char* newFilesList;
        const char* topList;
        std::vector<std::string> want;
    };
    // The complete list needs no name, the new-files and top lists each need theirs, and the area
    // headers depend on HeaderMode alone. HeadersOnly turns off the three lists even when names
    // are set.
    const Case kCases[] = {
        {"a configuration alone", false, false, "", "", {"complete list"}},
        {"every list named", false, false, "NEW.LST", "TOP.LST", {"complete list", "new-files list", "top list"}},
        {"/HEADER with a configuration", true, false, "NEW.LST", "TOP.LST",
         {"area headers", "complete list", "new-files list", "top list"}},
        {"a top list without a new-files list", true, false, "", "TOP.LST", {"area headers", "complete list", "top list"}},
        {"/HEADER without a configuration", true, true, "NEW.LST", "TOP.LST", {"area headers"}},
    };
    // The names found on are collected in this order, so the expected lists above must use it too:
    // vectors compare element by element.
    const char* const kNames[] = {"area headers", "complete list", "new-files list", "top list"};
    for (const auto& c : kCases) {
        auto state = std::make_unique<GeneratorState>();
        state->HeaderMode = c.headerMode;
        state->HeadersOnly = c.headersOnly;
        Assign(state->Config.NewFilesList, c.newFilesList);
        Assign(state->Config.TopList, c.topList);
        state->Config.NewFilesDays = 14;
        state->Config.TopEntries = 250;
        EnableRunOutputs(*state);
        std::vector<std::string> on;
        for (const char* name : kNames)
            if (IsOutputOn(state->Outputs, name)) on.push_back(name);
        EXPECT_EQ(on, c.want) << c.what;
    }
    // Each output gets the settings it works with; the ranking is held to the table's 100.
    auto state = std::make_unique<GeneratorState>();
    state->HeaderMode = true;
    Assign(state->EzyPath, "/srv/ezy/");
    state->CreditUploader = true;
    Assign(state->Config.NewFilesList, "NEW.LST");
    // A negative number of days has to reach the output unchanged, unlike the ranking size, where
    // 250 becomes 100.
    state->Config.NewFilesDays = -3;
    Assign(state->Config.TopList, "TOP.LST");
    state->Config.TopEntries = 250;
    EnableRunOutputs(*state);
    EXPECT_EQ(state->Outputs.Headers.EzyPath.View(), "/srv/ezy/");
    EXPECT_TRUE(state->Outputs.Headers.CreditUploader);
    EXPECT_EQ(state->Outputs.NewFiles.Days, -3);
    EXPECT_EQ(state->Outputs.Top.Name.View(), "TOP.LST");
    EXPECT_EQ(state->Outputs.Top.Entries, 100);
}

TEST(AreaScanInProcess, HeaderModeProcessesEveryNamedArea) {
    TempDir dir;
    // The files carry the date the run is given below, so they fall inside the 30-day window, and
    // their absence from the new-files list has to come from their area. PackDate takes day,
    // month, year; DosDate takes year, month, day.
    const std::uint16_t today = PackDate(15, 3, 1993);
    // Area 1 is listed. Area 2 differs in its security of 200, area 4 in its group Z, and both end
    // up header-only. Area 3 has no name and gets no progress line, but still takes up a number,
    // which makes Amiga corner area 4.
    WriteAreaDefinitions(dir / "ezy", {{"Utilities", 0x10, 'A', 10},
                                       {"Sysop only - private files", 0x10, 'A', 200},
                                       {"", 0x10, 'A', 0},
                                       {"Amiga corner", 0x10, 'Z', 10}});
    WriteAreaFile(dir / "ezy", 1, {{"PKZ204G.EXE", "PKZip 2.04g archiver", 202574, today}});
    WriteAreaFile(dir / "ezy", 2, {{"SECRET.ZIP", "", 4096, today}, {"PLAN.TXT", "Plans", 100, today}});
    WriteAreaFile(dir / "ezy", 4, {{"AMIGA.LHA", "Workbench", 2048, today}});
    ConfigFields config;
    config.NewFilesList = "NEWFILES.LST";
    config.NewFilesDays = 30;
    WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));

    const InProcessRun run = RunGeneratorInProcess(dir.Path(), dir / "ezy", {"A", "/HEADER"}, DosDate{1993, 3, 15});
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const std::string headerOnly = "Header-generation only\n";
    // The label takes columns 1 to 16 and the name starts at 17. The padding brings the name to 33
    // characters, 26 + 7 and 12 + 21, so that the header-only text starts at column 50.
    EXPECT_EQ(run.Output, kBanner + "\n\n\n" +
                              "    Processing: Utilities\n" +
                              "    Processing: Sysop only - private files" + std::string(7, ' ') + headerOnly +
                              "    Processing: Amiga corner" + std::string(21, ' ') + headerOnly);
    // Each area's text erases the longer name before it.
    const Console& screen = run.State->Screen;
    EXPECT_EQ(ScreenRow(screen, 5), "    Processing: Amiga corner                     Header-generation only");
    EXPECT_EQ(screen.Row, 6);
    EXPECT_EQ(screen.Column, 1);
    // Header-only areas reach neither list nor the run totals.
    const std::string complete = ReadWholeFile(dir / "ALLFILES.LST");
    // 202574 / 1024 = 197.8, shown as 198Kb. Area 2's two files would raise the count to 3 and the
    // bytes to 206770, about 202Kb, so a leak into the totals shows in both figures. The list is
    // in code page 437, so the expected text is converted before the search.
    EXPECT_NE(complete.find(Cp437("│Total files available: 1  Total bytes available: 198Kb")), std::string::npos);
    EXPECT_NE(complete.find("PKZ204G.EXE"), std::string::npos);
    for (const char* absent : {"Sysop only", "SECRET.ZIP", "Amiga", "AMIGA.LHA"}) {
        EXPECT_EQ(complete.find(absent), std::string::npos) << absent;
        EXPECT_EQ(ReadWholeFile(dir / "NEWFILES.LST").find(absent), std::string::npos) << absent;
    }
}

TEST(AreaScanEndToEnd, AreasAbove400ArePassedOver) {
    struct Case { std::vector<std::string> arguments; std::string progress; bool listed; };
    // Leaving out A makes the area header-only although the configuration file is in place, so
    // that row has no list to check.
    const Case kCases[] = {
        {{"A"}, "    Processing: Last area\n", true},
        {{"A", "/HEADER"}, "    Processing: Last area\n", true},
        {{"/HEADER"}, "    Processing: Last area" + std::string(24, ' ') + "Header-generation only\n", false},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        // Areas are numbered by position: 399 nameless entries put Last area at 400 and Beyond the
        // tree at 401. The nameless ones print nothing, so one progress line is expected.
        std::vector<AreaFields> areas(399, AreaFields{"", 0x10, 'A', 0});
        areas.push_back({"Last area", 0x10, 'A', 10});
        areas.push_back({"Beyond the tree", 0x10, 'A', 10});
        WriteAreaDefinitions(dir / "ezy", areas);
        WriteAreaFile(dir / "ezy", 400, {{"LAST.ZIP", "The last file", 1024, 0x1A44}});
        // Area 401 would be File401.BBS in an Area5 that no file base has;
        // area 1's file must not stand in for it either.
        WriteAreaFile(dir / "ezy", 1, {{"FIRST.ZIP", "Not area 401's", 1024, 0x1A44}});
        ConfigFields config;
        // The range admits 401, and that area's flags, group and security match area 400's, so the
        // limit of 400 is what has to keep it out.
        config.AreaNumbers = "1-999";
        WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
        const ProgramResult result = RunProgram(VELDORIN_EXE, c.arguments, dir.Path(), {{"EZY", dir / "ezy"}});
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        EXPECT_EQ(result.Output, kBanner + "\n\n\n" + c.progress);
        const bool listed = c.listed;
        if (listed) {
            const std::string list = ReadWholeFile(dir / "ALLFILES.LST");
            EXPECT_NE(list.find("File area 400: Last area"), std::string::npos);
            EXPECT_EQ(list.find("Beyond"), std::string::npos);
            EXPECT_EQ(list.find("FIRST.ZIP"), std::string::npos);
        }
    }
}

TEST(AreaScanEndToEnd, InputFilesAreNeverWritten) {
    TempDir dir;
    WriteAreaDefinitions(dir / "ezy", {{"Utilities", 0x10, 'A', 10}, {"Sysop only", 0x10, 'A', 200}});
    WriteAreaFile(dir / "ezy", 1, {{"PKZ204G.EXE", "", 202574, 0x1A44}, {"GONE.ZIP", "Hidden", 10, 0, 0x20}}, "xyz");
    WriteAreaFile(dir / "ezy", 2, {{"SECRET.ZIP", "Sysop's own", 1000, 0x1A44}});
    WriteWholeFile(dir / "BANNER.TXT", "Welcome\r\n");
    ConfigFields config;
    config.BannerFile = "BANNER.TXT";
    config.NewFilesList = "NEWFILES.LST";
    config.NewFilesDays = 30;
    WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
    const std::vector<std::string> inputs = {"VELDORIN.CFA", "BANNER.TXT", "ezy/FILES.EZY", "ezy/" + AreaFileName(1),
                                             "ezy/" + AreaFileName(2)};
    // Dates in the past, so that a rewrite with the same bytes would show too.
    std::map<std::string, std::string> before;
    for (const auto& input : inputs) {
        before[input] = ReadWholeFile(dir / input);
        // utimensat takes the access time first and the modification time second; the second is
        // the one compared after each run, since reading a file may change the first.
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / input).c_str(), times, 0), 0);
    }
    // The first element spells out its type because the loop takes the element type from it; a
    // bare braced list has none. The times are not set again between the runs, so the second check
    // would catch a write by either.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"A"}, {"A", "/HEADER"}}) {
        const ProgramResult result = RunProgram(VELDORIN_EXE, arguments, dir.Path(), {{"EZY", dir / "ezy"}});
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        for (const auto& input : inputs) {
            EXPECT_EQ(ReadWholeFile(dir / input), before[input]) << input;
            struct stat info;
            ASSERT_EQ(stat((dir / input).c_str(), &info), 0);
            EXPECT_EQ(info.st_mtim.tv_sec, 1000000000) << input;
        }
    }
}
