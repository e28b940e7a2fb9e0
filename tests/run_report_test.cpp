// What the generator tells on standard error beside its screen, also under
// --quiet: a setting that leaves the lists empty, and the arguments it does
// not use. Every case runs the built program in a temporary directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "test_support.h"

namespace {

// Runs the built generator on small area bases and checks standard error, exit codes and the files
// left behind. The first test covers configurations that list nothing and expects one line with
// the reason; the second covers arguments that have no effect and expects a notice for each. Both
// repeat their cases with the quiet option, which must silence the screen but not these lines.
// This enum picks the area base that MakeBase writes before a run; Config supplies the settings.
enum class Base { Mixed, NoArea, Above400, TwoEmpty };

// Base::Mixed, areas 1 to 5: two listed ones with a file each, one not marked
// for the lists, a record without a name, and a listed area without files.
// NoArea: a FILES.EZY of no records. Above400: 400 records without a name,
// then area 401. TwoEmpty: two areas without files.
void MakeBase(const TempDir& dir, Base base = Base::Mixed) {
    const std::string ezy = dir / "ezy";
    if (base == Base::NoArea) {
        WriteAreaDefinitions(ezy, {});
        return;
    }
    // No record file is written for area 401. The 400 nameless records are there to push its
    // number past the limit, and the expected warning counts one area, so they are not counted
    // themselves.
    if (base == Base::Above400) {
        std::vector<AreaFields> areas(400, AreaFields{"", 0x10, 'A', 10});
        areas.push_back({"Far away", 0x10, 'A', 10});
        WriteAreaDefinitions(ezy, areas);
        return;
    }
    if (base == Base::TwoEmpty) {
        WriteAreaDefinitions(ezy, {{"Empty", 0x10, 'A', 10}, {"Also empty", 0x10, 'A', 10}});
        // The record files exist but hold no records, so both areas can be listed and the warning
        // is about files, not areas.
        WriteAreaFile(ezy, 1, {});
        WriteAreaFile(ezy, 2, {});
        return;
    }
    // Four of the five records have names: 1, 2, 3 and 5. This is the 4 in warnings such as "4
    // areas are outside AreaNumbers"; area 4 has no name and is left out of the counts.
    WriteAreaDefinitions(ezy, {{"One", 0x10, 'A', 10},
                               {"Two", 0x10, 'B', 20},
                               {"Three", 0x00, 'A', 10},
                               {"", 0x10, 'A', 10},
                               {"Empty", 0x10, 'A', 10}});
    WriteAreaFile(ezy, 1, {{"ONE.ZIP", "First", 1000, PackDate(1, 2, 1995), 0, "Up", 5}});
    WriteAreaFile(ezy, 2, {{"TWO.ZIP", "Second", 2000, PackDate(1, 2, 1995), 0, "Up", 7}});
    WriteAreaFile(ezy, 3, {{"THREE.ZIP", "Third", 3000, PackDate(1, 2, 1995), 0, "Up", 9}});
    WriteAreaFile(ezy, 5, {});
}

// The default of 100 lies above both security levels in use, 10 and 20, and empty groups exclude
// nothing, so a case that gives just area numbers tests those alone.
ConfigFields Config(const std::string& areaNumbers, std::int16_t minSecurity = 100, const std::string& groups = "") {
    ConfigFields config;
    config.BannerFile = "";
    config.TopList = "TOP.LST";
    config.TopEntries = 3;
    config.MinSecurity = minSecurity;
    config.FileGroups = groups;
    config.AreaNumbers = areaNumbers;
    return config;
}

// This is area 3 of the mixed base, the one with 0x00 for flags. The clause comes on top of the
// other counts: with "6-9" area 3 is among the 4 outside the range and is named here again.
const std::string kNotMarked = "; 1 area is not marked for the lists (bit 4 of AreaFlags)";

}  // namespace

TEST(RunReport, ARunThatListsNothingSaysWhyAlsoWhenQuiet) {
    struct Case {
        const char* what;
        ConfigFields config;
        std::vector<std::string> arguments;
        std::string warning;  // standard error; empty: nothing
        Base base = Base::Mixed;
    };
    const std::string kNone = "veldorin: no area listed: ";
    // In the case on the order of conditions, an area counts under the first one it fails. Areas 1
    // and 5 lie outside 2-3, area 2 has security 20 above 15, and area 3 has group "A" where "a"
    // is asked for, so letter case matters. A range that cannot be read gets "admits none" instead
    // of a count.
    const Case kCases[] = {
        {"open end", Config("10-"), {"A"}, kNone + "AreaNumbers \"10-\" admits none" + kNotMarked},
        {"reversed", Config("4-2"), {"A"}, kNone + "AreaNumbers \"4-2\" admits none" + kNotMarked},
        {"letters", Config("abc"), {"A"}, kNone + "AreaNumbers \"abc\" admits none" + kNotMarked},
        {"list", Config("1,2,4"), {"A"}, kNone + "AreaNumbers \"1,2,4\" admits none" + kNotMarked},
        {"trailing blank", Config("1-150 "), {"A"}, kNone + "AreaNumbers \"1-150 \" admits none" + kNotMarked},
        {"trailing letters", Config("1-150xy"), {"A", "/HEADER"},
         kNone + "AreaNumbers \"1-150xy\" admits none" + kNotMarked},
        {"range of no named area", Config("6-9"), {"A"}, kNone + "4 areas are outside AreaNumbers \"6-9\"" + kNotMarked},
        {"new configuration's MinSecurity", Config("", 0), {"A"},
         kNone + "4 areas have AreaSecurity above MinSecurity 0" + kNotMarked},
        {"absent group", Config("", 100, "X"), {"A"},
         kNone + "4 areas have an AreaGroup outside FileGroups \"X\"" + kNotMarked},
        {"conditions in the selection's order", Config("2-3", 15, "a"), {"A"},
         kNone + "2 areas are outside AreaNumbers \"2-3\"; 1 area has AreaSecurity above MinSecurity 15; "
                 "1 area has an AreaGroup outside FileGroups \"a\"" + kNotMarked},
        {"named but empty area", Config("5"), {"A"}, "veldorin: no file listed: the listed area holds no file"},
        {"named but empty area, with headers", Config("5", 100, "AC"), {"A", "/HEADER"},
         "veldorin: no file listed: the listed area holds no file"},
        {"named but empty areas", Config(""), {"A"}, "veldorin: no file listed: the 2 listed areas hold no file",
         Base::TwoEmpty},
        {"no area at all", Config(""), {"A"}, kNone + "FILES.EZY names no area", Base::NoArea},
        {"above 400", Config("1-500"), {"A"}, kNone + "1 area is numbered above 400, where no record file lies",
         Base::Above400},
        {"above 400, also outside the range", Config(""), {"A"},
         kNone + "1 area is numbered above 400, where no record file lies", Base::Above400},
        // Nothing admitted on purpose, no list written, or something listed: no line.
        {"negative MinSecurity", Config("", -1), {"A"}, ""},
        {"no configuration", Config(""), {"/HEADER"}, ""},
        {"a listed file", Config("2-3"), {"A"}, ""},
        {"a listed file in another area", Config("1-5", 100, "A"), {"A"}, ""},
    };
    for (const Case& c : kCases) {
        // Indexed by the quiet flag, to compare the lists of the two runs after the inner loop.
        std::string lists[2];
        for (int quiet = 0; quiet < 2; ++quiet) {
            // Both runs start from a new base, so the second cannot find lists left by the first.
            TempDir dir;
            MakeBase(dir, c.base);
            WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(c.config));
            std::vector<std::string> arguments = c.arguments;
            if (quiet) arguments.push_back("--quiet");
            const ProgramResult result = RunProgram(VELDORIN_EXE, arguments, dir.Path(), {{"EZY", dir / "ezy"}});
            // Listing nothing is told but is not a failure: the exit code stays 0.
            EXPECT_EQ(result.ExitCode, 0) << c.what << result.Output;
            // The comparison is with the whole stream, so a second line or a stray message fails
            // the case as well.
            EXPECT_EQ(result.Errors, c.warning.empty() ? "" : c.warning + "\n") << c.what << ", quiet " << quiet;
            if (quiet) {
                EXPECT_EQ(result.Output, "") << c.what;
            }
            // The lists are written as always: the complete list and the top list.
            const bool configured = c.arguments[0] == "A";
            // Without a configuration character neither list may appear; with one, both are
            // written even when they have no entries.
            EXPECT_EQ(FileExists(dir / "ALLFILES.LST"), configured) << c.what;
            EXPECT_EQ(FileExists(dir / "TOP.LST"), configured) << c.what;
            if (configured) lists[quiet] = ReadWholeFile(dir / "ALLFILES.LST") + ReadWholeFile(dir / "TOP.LST");
        }
        // For the case without a configuration both strings are still empty and this holds
        // trivially.
        EXPECT_EQ(lists[1], lists[0]) << c.what;
    }
}

TEST(RunReport, ArgumentsTheRunDoesNotUseAreToldAndStillTreatedAsBefore) {
    // The closing part of a notice for an argument that is not recognised at all. Two other
    // situations have their own wording: a character replaced by a later one, and /HELP after the
    // first place.
    const std::string kList = "the arguments are a configuration letter or digit, /HEADER, /NOUPL, and /HELP first";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        bool headers;                      // area headers written
        std::vector<std::string> notices;  // standard error, in order
    };
    // Longer spellings such as /headers and /NoUpload are accepted, while /HEADR is not. "AB" is
    // no single character, so that run has no configuration and exits with 1. The tab in "a\tb" is
    // expected as the four characters \x09, so the notice stays printable.
    const Case kCases[] = {
        {{"A", "/HEADR"}, 0, false, {"veldorin: argument \"/HEADR\" is not used: " + kList}},
        {{"A", "header"}, 0, false, {"veldorin: argument \"header\" is not used: " + kList}},
        {{"B", "A", "/HEADER"}, 0, true,
         {"veldorin: argument \"B\" is not used: the configuration character \"A\" after it replaces it"}},
        {{"A", "/HELP", "/Help"}, 0, false,
         {"veldorin: argument \"/HELP\" is not used: /HELP asks for the help screen only as the first argument",
          "veldorin: argument \"/Help\" is not used: /HELP asks for the help screen only as the first argument"}},
        {{"A", "", "a\tb"}, 0, false,
         {"veldorin: argument \"\" is not used: " + kList, "veldorin: argument \"a\\x09b\" is not used: " + kList}},
        // Not a run: nothing to do after the notice, and the help screen, which reads no argument.
        {{"AB"}, 1, false, {"veldorin: argument \"AB\" is not used: " + kList}},
        {{"/HELP", "X1"}, 0, false, {}},
        // Every argument used: no notice.
        {{"/headers", "A", "/NoUpload"}, 0, true, {}},
        {{"--", "A"}, 0, false, {}},
    };
    for (const Case& c : kCases) {
        for (int quiet = 0; quiet < 2; ++quiet) {
            TempDir dir;
            MakeBase(dir);
            // Empty area numbers let areas 1 and 2 list their files, so no line about an empty
            // list mixes with the notices.
            WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(Config("")));
            std::vector<std::string> arguments = c.arguments;
            // The option goes in front because "--" in one case ends the options: placed behind
            // it, "-q" would be read as a name. The /HELP cases also show that a leading "-q" does
            // not take the first place away from /HELP.
            if (quiet) arguments.insert(arguments.begin(), "-q");
            std::string shown;
            for (const auto& argument : arguments) shown += "'" + argument + "' ";
            const ProgramResult result = RunProgram(VELDORIN_EXE, arguments, dir.Path(), {{"EZY", dir / "ezy"}});
            std::string want;
            // The notices are joined in order, one to a line; with none, standard error must be
            // empty.
            for (const auto& notice : c.notices) want += notice + "\n";
            EXPECT_EQ(result.ExitCode, c.exitCode) << shown << result.Output;
            EXPECT_EQ(result.Errors, want) << shown;
            // An .ASC file for area 1 is the sign that headers were written, which tells whether
            // the header argument took effect beside the unused ones.
            EXPECT_EQ(FileExists(dir / "ezy/" + AreaFileName(1, ".ASC")), c.headers) << shown;
        }
    }
}
