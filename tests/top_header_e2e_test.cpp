// The top downloads list and the area header files through whole runs of the
// built program over small file bases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bbs_screen.h"
#include "expected_lines.h"
#include "fixtures.h"
#include "test_support.h"

namespace {

// ---- Fixtures ---------------------------------------------------------------

// A file of the runs' tables: every record is dated 5 March 1993.
struct FileFixture {
    std::string name;
    std::string description;
    std::int32_t size;
    std::string uploader;
    std::uint16_t downloads;
    std::uint8_t flags = 0;  // 0x20: passed over
};

// The configuration of these runs: the two list names and the number of
// ranks; no banner, no new-files list, security ceiling 100, every group and area number.
std::string RunConfigBytes(const std::string& outputList, const std::string& topList, std::int16_t topEntries) {
    ConfigFields config;
    config.OutputList = outputList;
    config.TopList = topList;
    config.TopEntries = topEntries;
    return ConfigBytes(config);
}

// A configuration that names all three lists, ALL.LST, NEW.LST with the
// files of the last `days` days and TOP.LST of `entries` ranks, without a banner.
ConfigFields ThreeListsConfig(std::int16_t days, std::int16_t entries) {
    ConfigFields config;
    config.OutputList = "ALL.LST";
    config.NewFilesList = "NEW.LST";
    config.NewFilesDays = days;
    config.TopList = "TOP.LST";
    config.TopEntries = entries;
    return config;
}

// A file base under EZY in a temporary directory that is also the run's
// current directory. Areas 1 to 9 only, so one digit names the record file.
struct FileBase {
    TempDir Dir;

    FileBase(const std::vector<AreaFields>& areas, const std::vector<std::vector<FileFixture>>& files) {
        WriteAreaDefinitions(Dir / "EZY", areas);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (areas[i].Name.empty()) continue;
            std::vector<FileFields> records;
            for (const auto& file : files[i])
                records.push_back({file.name, file.description, file.size, 0x1A44, file.flags, file.uploader, file.downloads});
            WriteAreaFile(Dir / "EZY", static_cast<int>(i + 1), records);
        }
    }

    ProgramResult Run(const std::vector<std::string>& arguments) const {
        return RunProgram(VELDORIN_EXE, arguments, Dir.Path(), {{"EZY", Dir / "EZY"}});
    }

    std::string Read(const std::string& name) const { return ReadWholeFile(Dir / name); }

    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(Dir.Path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Every file's bytes by its name: what a run changed, not only what it added.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents;
        for (const std::string& name : Files()) contents[name] = Read(name);
        return contents;
    }
};

// ---- The file base of the header runs -------------------------------------
//
// 1 Utilities: a tie at 30 downloads behind a passed-over record, and a file without description.
// 2 Empty area: no records. 3: no name. 4 Never fetched: not listed, files without downloads.
// 5 Anonymous: a file without description or uploader, 65535 downloads.
// 6 Sysop only: listed by flag but above the security ceiling.
const std::vector<AreaFields> kHeaderAreas = {
    {"Utilities", 0x10, 'A', 10}, {"Empty area", 0x10, 'A', 10}, {"", 0x10, 'A', 10},
    {"Never fetched", 0x00, 'A', 10}, {"Anonymous", 0x10, 'A', 10}, {"Sysop only", 0x10, 'A', 500},
};
const std::vector<std::vector<FileFixture>> kHeaderFiles = {
    {{"TIE1.ZIP", "First of the tie", 2048, "Jane Uploader", 30},
     {"HIDDEN.ZIP", "Passed over", 99999, "Nobody", 60000, 0x20},
     {"TIE2.ZIP", "Second of the tie", 1024, "Someone Else", 30},
     {"LOW.ZIP", "", 512, "Jane Uploader", 7}},
    {},
    {},
    {{"ZERO1.ZIP", "Never fetched", 1000, "Up", 0}, {"ZERO2.ZIP", "Nor this one", 1000, "Up", 0}},
    {{"ANON.ZIP", "", 100, "", 65535}},
    {{"SECRET.ZIP", "Secret tools", 10240, "Sysop", 400}},
};

// A header file as the runs write it: its area line, the lines of the most
// popular file when the area has one (the uploader's line only when credited),
// and the totals line.
struct HeaderWant {
    std::string areaLine;
    std::vector<std::string> best;  // downloads, file, uploader; empty: no best file
    std::string totals;
};

std::vector<std::string> HeaderLines(const HeaderWant& want, bool creditUploader) {
    std::vector<std::string> lines = {kProduced, kBoxTop, want.areaLine, kDivider};
    for (std::size_t i = 0; i < want.best.size(); ++i)
        if (i != 2 || creditUploader) lines.push_back(want.best[i]);
    if (!want.best.empty()) lines.push_back(kBlockEnd);
    lines.insert(lines.end(), {want.totals, kBottom});
    return lines;
}

std::string AreaLine(const std::string& paddedName, const std::string& number) {
    return C09 + "│" + C0e + " Area: " + C0d + paddedName + C09 + "│      " + C0a + "Area number: " + number +
           "        " + C09 + "│";
}

std::string TotalsLine(const std::string& files, const std::string& paddedSize) {
    return "│ " + C03 + "  Total files in area: " + files + "                   " + "Total size of files: " + paddedSize +
           C09 + "│";
}

// The most popular file's lines: its count, name, size, description and
// uploader, each line's blanks up to the box's end written out.
std::vector<std::string> BestLines(const std::string& count, const std::string& countBlanks, const std::string& name,
                                   const std::string& size, const std::string& paddedDescription,
                                   const std::string& uploader, const std::string& uploaderBlanks) {
    return {"│ " + C0a + "Most popular file in this area (which was downloaded " + C0f + count + C0a + " times) is:" +
                countBlanks + C09 + "│",
            "│ " + C0b + name + "  " + C05 + size + "  " + C0e + paddedDescription + C09 + "│",
            "│ " + C0a + "Thanks goes to " + C1a + uploader + C0a + " for uploading this file" + uploaderBlanks + C09 +
                "│"};
}

// The header files of kHeaderAreas, in the order of kHeaderPaths.
const std::vector<HeaderWant> kHeaderWants = {
    {AreaLine("Utilities                              ", "001"),
     BestLines("30", "          ", "TIE1.ZIP", "2048", "First of the tie                                            ",
               "Jane Uploader", "                        "),
     TotalsLine("3", "4kb         ")},
    {AreaLine("Empty area                             ", "002"), {}, TotalsLine("0", "0kb         ")},
    {AreaLine("Never fetched                          ", "004"), {}, TotalsLine("2", "2kb         ")},
    {AreaLine("Anonymous                              ", "005"),
     BestLines("65535", "       ", "ANON.ZIP", "100", "Not Described Yet                                            ", "",
               "                                     "),
     TotalsLine("1", "0kb         ")},
    {AreaLine("Sysop only                             ", "006"),
     BestLines("400", "         ", "SECRET.ZIP", "10240", "Secret tools                                             ",
               "Sysop", "                                "),
     TotalsLine("1", "10kb        ")},
};

const std::vector<std::string> kFixtureFiles = {
    "EZY/FILES.EZY",
    "EZY/FileBase/Area1/File001.BBS",
    "EZY/FileBase/Area1/File002.BBS",
    "EZY/FileBase/Area1/File004.BBS",
    "EZY/FileBase/Area1/File005.BBS",
    "EZY/FileBase/Area1/File006.BBS",
};

const std::vector<std::string> kHeaderPaths = {
    "EZY/FileBase/Area1/File001.ASC", "EZY/FileBase/Area1/File002.ASC", "EZY/FileBase/Area1/File004.ASC",
    "EZY/FileBase/Area1/File005.ASC", "EZY/FileBase/Area1/File006.ASC",
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectHeaders(const FileBase& base, bool creditUploader) {
    ASSERT_EQ(kHeaderPaths.size(), kHeaderWants.size());
    for (std::size_t i = 0; i < kHeaderPaths.size(); ++i)
        EXPECT_EQ(base.Read(kHeaderPaths[i]), ExpectedHeaderFile(HeaderLines(kHeaderWants[i], creditUploader)))
            << kHeaderPaths[i];
}

}  // namespace

// Counts 7, 9, 9, 3 and another 7 over two areas, a passed-over record with
// the highest count, and a file without description.
TEST(TopListEndToEnd, RankingOfARun) {
    const FileBase base({{"First", 0x10, 'A', 10}, {"Second", 0x10, 'A', 10}},
                        {{{"SEVEN.ZIP", "Seven downloads", 700, "Up", 7},
                          {"HIDDEN.ZIP", "Passed over", 700, "Up", 60000, 0x20},
                          {"NINE1.ZIP", "First file with nine downloads", 900, "Up", 9}},
                         {{"NINE2.ZIP", "", 900, "Up", 9},
                          {"THREE.ZIP", "Three downloads", 300, "Up", 3},
                          {"SEVEN2.ZIP", "Another seven", 700, "Up", 7}}});
    const std::string kNine1 = "│NINE1.ZIP   │ 9   │ First file with nine downloads                    │";
    const std::string kNine2 = "│NINE2.ZIP   │ 9   │ Not Described Yet                                 │";
    const std::string kSeven = "│SEVEN.ZIP   │ 7   │ Seven downloads                                   │";
    const std::string kSeven2 = "│SEVEN2.ZIP  │ 7   │ Another seven                                     │";
    const std::string kThree = "│THREE.ZIP   │ 3   │ Three downloads                                   │";
    struct Case {
        std::int16_t entries;
        std::vector<std::string> rows;
    };
    const Case kCases[] = {
        {3, {kNine1, kNine2, kSeven}},
        {0, {}},
        {-1, {}},
        {7, {kNine1, kNine2, kSeven, kSeven2, kThree, kEmptyTopRow, kEmptyTopRow}},
    };
    for (const auto& c : kCases) {
        WriteWholeFile(base.Dir / "VELDORIN.CFA", RunConfigBytes("ALL.LST", "TOP.LST", c.entries));
        const ProgramResult result = base.Run({"A"});
        EXPECT_EQ(result.ExitCode, 0) << c.entries << result.Output;
        EXPECT_EQ(base.Read("TOP.LST"), ExpectedTopList(c.rows)) << c.entries;
    }
    // Without /HEADER no header file is written.
    EXPECT_EQ(base.Files(), Sorted({"ALL.LST", "TOP.LST", "VELDORIN.CFA", "EZY/FILES.EZY",
                                    "EZY/FileBase/Area1/File001.BBS", "EZY/FileBase/Area1/File002.BBS"}));
}

TEST(TopListEndToEnd, NoNameNoList) {
    const FileBase base({{"First", 0x10, 'A', 10}}, {{{"NINE1.ZIP", "Nine", 900, "Up", 9}}});
    WriteWholeFile(base.Dir / "VELDORIN.CFA", RunConfigBytes("ALL.LST", "", 10));
    const ProgramResult result = base.Run({"A"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(base.Files(), Sorted({"ALL.LST", "VELDORIN.CFA", "EZY/FILES.EZY", "EZY/FileBase/Area1/File001.BBS"}));
}

// The top list is written last, so under the complete list's name (in any
// letter case) it is what the file holds in the end.
TEST(TopListEndToEnd, TopListReplacesTheCompleteListOfTheSameName) {
    const FileBase base({{"First", 0x10, 'A', 10}}, {{{"NINE1.ZIP", "First file with nine downloads", 900, "Up", 9}}});
    WriteWholeFile(base.Dir / "VELDORIN.CFA", RunConfigBytes("LISTS.TXT", "lists.txt", 2));
    const ProgramResult result = base.Run({"A"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(base.Read("LISTS.TXT"),
              ExpectedTopList({"│NINE1.ZIP   │ 9   │ First file with nine downloads                    │", kEmptyTopRow}));
    EXPECT_EQ(base.Files(), Sorted({"LISTS.TXT", "VELDORIN.CFA", "EZY/FILES.EZY", "EZY/FileBase/Area1/File001.BBS"}));
}

// With /HEADER the areas the configuration keeps out of the lists are
// processed for their headers, and their files are ranked too, but for those
// above the security ceiling: the top list shows the same files as without
// /HEADER here, and the Sysop only area's header still names its best file.
TEST(AreaHeaderEndToEnd, HeaderOnlyAreasAreRankedOnlyWithHeader) {
    const FileBase base(kHeaderAreas, kHeaderFiles);
    WriteWholeFile(base.Dir / "VELDORIN.CFA", RunConfigBytes("ALL.LST", "TOP.LST", 3));

    ProgramResult result = base.Run({"A"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(base.Read("TOP.LST"), ExpectedTopList({"│ANON.ZIP    │ 65535│ Not Described Yet                                │",
                                             "│TIE1.ZIP    │ 30  │ First of the tie                                  │",
                                             "│TIE2.ZIP    │ 30  │ Second of the tie                                 │"}));
    std::vector<std::string> expectedFiles = kFixtureFiles;
    expectedFiles.insert(expectedFiles.end(), {"ALL.LST", "TOP.LST", "VELDORIN.CFA"});
    EXPECT_EQ(base.Files(), Sorted(expectedFiles));

    result = base.Run({"A", "/HEADER"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(base.Read("TOP.LST"), ExpectedTopList({"│ANON.ZIP    │ 65535│ Not Described Yet                                │",
                                                     "│TIE1.ZIP    │ 30  │ First of the tie                                  │",
                                                     "│TIE2.ZIP    │ 30  │ Second of the tie                                 │"}));
    ExpectHeaders(base, true);
    expectedFiles.insert(expectedFiles.end(), kHeaderPaths.begin(), kHeaderPaths.end());
    EXPECT_EQ(base.Files(), Sorted(expectedFiles));
}

// The most downloaded file lies in an area above the security ceiling, the
// next in one outside AreaNumbers: /HEADER ranks the second, never the first,
// whose area's header still names it.
TEST(TopListEndToEnd, HeaderNeverRanksAnAreaAboveTheSecurityCeiling) {
    const FileBase base({{"Public", 0x10, 'A', 10}, {"Sysop only", 0x10, 'A', 500}, {"Outside range", 0x10, 'A', 10}},
                        {{{"PUBLIC.ZIP", "For everyone", 100, "Up", 5}},
                         {{"SECRET.ZIP", "Secret tools", 10240, "Sysop", 400}},
                         {{"RANGE.ZIP", "Kept out by the range", 100, "Up", 50}}});
    std::string config = RunConfigBytes("ALL.LST", "TOP.LST", 3);
    PutPascalText(config, 261, "1-2");  // AreaNumbers
    WriteWholeFile(base.Dir / "VELDORIN.CFA", config);
    const std::string kPublic = "│PUBLIC.ZIP  │ 5   │ For everyone                                      │";
    const std::string kRange = "│RANGE.ZIP   │ 50  │ Kept out by the range                             │";

    ProgramResult result = base.Run({"A"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(base.Read("TOP.LST"), ExpectedTopList({kPublic, kEmptyTopRow, kEmptyTopRow}));
    result = base.Run({"A", "/HEADER"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(base.Read("TOP.LST"), ExpectedTopList({kRange, kPublic, kEmptyTopRow}));
    const std::string header = base.Read("EZY/FileBase/Area1/File002.ASC");
    EXPECT_NE(header.find("SECRET.ZIP"), std::string::npos) << header;
    EXPECT_NE(header.find("400"), std::string::npos) << header;
}

// /HEADER alone: every named area gets its header, and nothing else is written.
TEST(AreaHeaderEndToEnd, HeadersOnlyWithoutAConfiguration) {
    const FileBase base(kHeaderAreas, kHeaderFiles);
    std::vector<std::string> expectedFiles = kFixtureFiles;
    expectedFiles.insert(expectedFiles.end(), kHeaderPaths.begin(), kHeaderPaths.end());

    ProgramResult result = base.Run({"/HEADER"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(result.Errors, "");
    ExpectHeaders(base, true);
    EXPECT_EQ(base.Files(), Sorted(expectedFiles));

    // A second run replaces each header; /NOUPL drops the uploader's line.
    result = base.Run({"/HEADER", "/NOUPL"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    ExpectHeaders(base, false);
    EXPECT_EQ(base.Files(), Sorted(expectedFiles));
}

// Every header of a real run is 79 columns wide on the BBS's screen.
TEST(AreaHeaderEndToEnd, HeadersRenderInTheBox) {
    const FileBase base(kHeaderAreas, kHeaderFiles);
    ASSERT_EQ(base.Run({"/HEADER"}).ExitCode, 0);
    for (const auto& path : kHeaderPaths) {
        const auto lines = SplitCrLfLines(base.Read(path));
        std::uint8_t attr = 0x07;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto row = RenderBbsLine(lines[i], attr);
            if (i == 0) {
                EXPECT_LE(row.size(), 79u) << path;
                continue;
            }
            ASSERT_EQ(row.size(), 79u) << path << ", line " << i + 1;
            EXPECT_EQ(row[78].Attr, 0x09) << path << ", line " << i + 1;
            if (i == 2) {
                EXPECT_EQ(row[0].Char, 0xB3) << path;
                EXPECT_EQ(row[47].Char, 0xB3) << path;
                EXPECT_EQ(row[78].Char, 0xB3) << path;
            }
        }
    }
}

// What a caller uploads cannot reshape an output: a name, description or
// uploader holding CR LF, Ctrl-Z, ESC or NUL is written as if those were
// spaces in every list and header, and Ctrl-K as well in a header, where it
// would start a colour code; the next file is there as always. Each run's
// outputs are compared whole with those of a run over the same files with
// the spaces in place.
TEST(UploadedTextEndToEnd, ControlBytesOfAnUploadAreWrittenAsSpaces) {
    struct Upload { std::string name, description, uploader; };
    const std::string nul(1, '\0');
    const Upload kHostile = {"BAD\x1b[2J.Z" + nul,
                             "Fine\r\nFAKE.ZIP 1Kb 05-03-93 Fake\x1a hidden \x0b" "b0cred",
                             "Ann\r\n\x1a\x0b" "b4fX" + nul + "Y"};
    const Upload kAsInLists = {"BAD [2J.Z ", "Fine  FAKE.ZIP 1Kb 05-03-93 Fake  hidden \x0b" "b0cred",
                               "Ann   \x0b" "b4fX Y"};
    const Upload kAsInHeaders = {"BAD [2J.Z ", "Fine  FAKE.ZIP 1Kb 05-03-93 Fake  hidden  b0cred",
                                 "Ann    b4fX Y"};
    // Every file counts as new.
    const ConfigFields config = ThreeListsConfig(32767, 2);
    const std::vector<std::string> kLists = {"ALL.LST", "NEW.LST", "TOP.LST"};
    const std::string kHeader = "EZY/FileBase/Area1/File001.ASC";
    struct Outputs { std::map<std::string, std::string> files; };
    const auto run = [&](const Upload& upload) {
        const FileBase base({{"Uploads", 0x10, 'A', 10}},
                            {{{upload.name, upload.description, 2048, upload.uploader, 9},
                              {"NEXT.ZIP", "The next file", 1024, "Up", 1}}});
        WriteWholeFile(base.Dir / "VELDORIN.CFA", ConfigBytes(config));
        const ProgramResult result = base.Run({"A", "/HEADER"});
        EXPECT_EQ(result.ExitCode, 0) << result.Output;
        Outputs outputs;
        for (const auto& name : kLists) outputs.files[name] = base.Read(name);
        outputs.files[kHeader] = base.Read(kHeader);
        return outputs;
    };
    const Outputs hostile = run(kHostile);
    const Outputs lists = run(kAsInLists);
    const Outputs headers = run(kAsInHeaders);
    for (const auto& name : kLists) {
        EXPECT_EQ(hostile.files.at(name), lists.files.at(name)) << name;
        EXPECT_NE(hostile.files.at(name).find("NEXT.ZIP"), std::string::npos) << name;
    }
    EXPECT_EQ(hostile.files.at(kHeader), headers.files.at(kHeader));
    // The list keeps the description's Ctrl-K: only a header reads it as a colour.
    EXPECT_NE(hostile.files.at("ALL.LST").find("hidden \x0b" "b0cred"), std::string::npos);
}

// No output ever replaces one of the run's inputs, nor the record file of
// any area 1 to 400, one the run does not process included (outside the
// range, not flagged, without a name, after the last area): named in the
// configuration under the file's own name (in any letter case), through
// "..", as a second name of it (a hard link) or through a symbolic link on
// either side, the run ends with run-time error 5 naming both before any
// output is committed, and every file stays as it was, last night's lists
// and header included.
TEST(InputsAsOutputsEndToEnd, AnOutputThatIsAnInputOrARecordFileEndsTheRunWithError5) {
    // A link made before the run: `linkName` a second name of the input,
    // or the input moved to `linkName` and left a symbolic link to it.
    enum class Link { None, Hard, Symbolic, InputSymbolic };
    struct Case {
        const char* what;
        ConfigFields config;
        std::vector<std::string> arguments;
        // The output as refused and the input it is, as the report names
        // them; "@" stands for the run's directory.
        std::string output;
        std::string input;
        Link link = Link::None;
        bool oldHeader = false;  // area 1 has last night's header, which must stay
        std::string linkName = "ALL.LST";
    };
    // Areas 1 and 2 listed, 3 not flagged, 4 without a name, 5 outside the
    // range; area 150 has a record file but no area record.
    const std::vector<AreaFields> kAreas = {{"First", 0x10, 'A', 10}, {"Second", 0x10, 'A', 10},
                                            {"Unflagged", 0x00, 'A', 10}, {"", 0x10, 'A', 10},
                                            {"Outside", 0x10, 'A', 10}};
    const auto configWith = [](auto change) {
        ConfigFields config = ThreeListsConfig(30, 3);
        config.BannerFile = "BANNER.TXT";
        config.AreaNumbers = "1-4";
        change(config);
        return config;
    };
    const std::string kArea1 = "EZY/FileBase/Area1/";
    const Case kCases[] = {
        {"FILES.EZY", configWith([](ConfigFields& c) { c.OutputList = "ezy\\..\\EZY\\files.ezy"; }), {"A"},
         "EZY/../EZY/FILES.EZY", "@/EZY/FILES.EZY"},
        {"a record file", configWith([](ConfigFields& c) { c.NewFilesList = "EZY\\FileBase\\Area1\\File002.BBS"; }),
         {"A", "/HEADER"}, kArea1 + "File002.BBS", "@/" + kArea1 + "File002.BBS", Link::None, true},
        {"the configuration", configWith([](ConfigFields& c) { c.TopList = "veldorin.cfa"; }), {"A"},
         "VELDORIN.CFA", "VELDORIN.CFA"},
        {"the banner", configWith([](ConfigFields& c) { c.TopList = "Banner.Txt"; }), {"A"}, "BANNER.TXT",
         "BANNER.TXT"},
        {"the banner as a header",
         configWith([](ConfigFields& c) { c.BannerFile = "EZY\\FileBase\\Area1\\File001.ASC"; }), {"A", "/HEADER"},
         "@/" + kArea1 + "File001.ASC", kArea1 + "File001.ASC"},
        {"a hard link to FILES.EZY", configWith([](ConfigFields&) {}), {"A"}, "ALL.LST", "@/EZY/FILES.EZY",
         Link::Hard},
        {"the record file of an area outside the range",
         configWith([](ConfigFields& c) { c.NewFilesList = "ezy\\filebase\\area1\\file005.bbs"; }), {"A"},
         kArea1 + "File005.BBS", "@/" + kArea1 + "File005.BBS"},
        {"the record file of an area not flagged",
         configWith([](ConfigFields& c) { c.TopList = "EZY\\FileBase\\Area1\\File003.BBS"; }), {"A"},
         kArea1 + "File003.BBS", "@/" + kArea1 + "File003.BBS"},
        {"the record file of an area without a name",
         configWith([](ConfigFields& c) { c.OutputList = "EZY\\FileBase\\Area1\\File004.BBS"; }), {"A"},
         kArea1 + "File004.BBS", "@/" + kArea1 + "File004.BBS"},
        {"the record file of an area after the last",
         configWith([](ConfigFields& c) { c.OutputList = "EZY\\FileBase\\Area2\\File150.BBS"; }), {"A"},
         "EZY/FileBase/Area2/File150.BBS", "@/EZY/FileBase/Area2/File150.BBS"},
        {"a hard link to the record file of an area not flagged", configWith([](ConfigFields&) {}), {"A"},
         "ALL.LST", "@/" + kArea1 + "File003.BBS", Link::Hard},
        {"a symbolic link to the record file of an area after the last", configWith([](ConfigFields&) {}), {"A"},
         "ALL.LST", "@/EZY/FileBase/Area2/File150.BBS", Link::Symbolic},
        {"the file a record file is a symbolic link to", configWith([](ConfigFields&) {}), {"A"}, "ALL.LST",
         "@/" + kArea1 + "File005.BBS", Link::InputSymbolic},
        {"a header as a second name of the record file of an area without a name",
         configWith([](ConfigFields&) {}), {"A", "/HEADER"}, "@/" + kArea1 + "File001.ASC",
         "@/" + kArea1 + "File004.BBS", Link::Hard, false, kArea1 + "File001.ASC"},
    };
    for (const auto& c : kCases) {
        const FileBase base(kAreas, {{{"ONE.ZIP", "One", 100, "Up", 1}},
                                     {{"TWO.ZIP", "Two", 200, "Up", 2}},
                                     {{"THREE.ZIP", "Three", 300, "Up", 3}},
                                     {},
                                     {{"FIVE.ZIP", "Five", 500, "Up", 5}}});
        WriteAreaFile(base.Dir / "EZY", 4, {{"FOUR.ZIP", "Four", 400, 0x1A44, 0, "Up", 4}});
        WriteAreaFile(base.Dir / "EZY", 150, {{"MANY.ZIP", "Many", 150, 0x1A44, 0, "Up", 150}});
        WriteWholeFile(base.Dir / "VELDORIN.CFA", ConfigBytes(c.config));
        const auto named = [&base](const std::string& name) {
            return name.starts_with("@/") ? base.Dir.Path() + name.substr(1) : name;
        };
        const std::string inputName = c.input.starts_with("@/") ? c.input.substr(2) : c.input;
        WriteWholeFile(base.Dir / "BANNER.TXT", "The banner\r\n");
        if (c.config.BannerFile != "BANNER.TXT") WriteWholeFile(base.Dir / inputName, "The banner\r\n");
        const std::string input = base.Dir / inputName, linked = base.Dir / c.linkName;
        if (c.link == Link::Hard) {
            ASSERT_EQ(link(input.c_str(), linked.c_str()), 0) << c.what;
        }
        if (c.link == Link::Symbolic) {
            ASSERT_EQ(symlink(input.c_str(), linked.c_str()), 0) << c.what;
        }
        if (c.link == Link::InputSymbolic) {
            ASSERT_EQ(rename(input.c_str(), linked.c_str()), 0) << c.what;
            ASSERT_EQ(symlink(linked.c_str(), input.c_str()), 0) << c.what;
        }
        for (const std::string list : {"ALL.LST", "NEW.LST", "TOP.LST"})
            if (!std::filesystem::exists(base.Dir / list)) WriteWholeFile(base.Dir / list, "Last night's " + list + "\r\n");
        if (c.oldHeader) WriteWholeFile(base.Dir / kArea1 + "File001.ASC", "Last night's header\r\n");
        const std::map<std::string, std::string> before = base.Contents();
        const std::string inputBytes = base.Read(inputName);
        const ProgramResult result = base.Run(c.arguments);
        EXPECT_EQ(result.ExitCode, 5) << c.what << result.Output;
        // A record file is named with its area, read by the run or not.
        const bool record = inputName.ends_with(".BBS");
        const std::string what =
            record ? ", the record file of area " + std::to_string(std::stoi(inputName.substr(inputName.size() - 7, 3))) + "."
                   : ", which the run reads.";
        const std::string want = "Runtime error 005 at create " + named(c.output) + ": one of the run's inputs.\n" +
                                 named(c.output) + " is the same file as " + named(c.input) + what + "\n";
        EXPECT_TRUE(result.Output.ends_with(want)) << c.what << "\n" << result.Output << "want: " << want;
        EXPECT_EQ(base.Read(inputName), inputBytes) << c.what;
        // Nothing was committed, not even the header of the area before, and
        // no temporary file stays.
        EXPECT_EQ(base.Contents(), before) << c.what;
        // A symbolic link stays the link it was.
        const std::string symbolic = c.link == Link::Symbolic ? linked : c.link == Link::InputSymbolic ? input : "";
        if (!symbolic.empty()) {
            EXPECT_TRUE(std::filesystem::is_symlink(symbolic)) << c.what;
        }
    }
}

// Terminal commands in an area's name, in the EZY directory's name or in a
// list's name reach the screen as text: the progress line, the cause line
// of an area file that cannot be read and the run-time error report show
// their control characters as escapes.
TEST(GeneratorMessages, ControlCharactersOfNamesAreShownNotSent) {
    const FileBase base({{"Evil\x1b[2J", 0x10, 'A', 10}}, {{{"ONE.ZIP", "One", 100, "Up", 1}}});
    ConfigFields config;
    config.OutputList = "NO\x1b]0;DIR\\ALL.LST";
    WriteWholeFile(base.Dir / "VELDORIN.CFA", ConfigBytes(config));
    const ProgramResult noDirectory = base.Run({"A"});
    EXPECT_EQ(noDirectory.ExitCode, 3);
    EXPECT_TRUE(noDirectory.Output.ends_with(
        "Runtime error 003 at create NO\\x1B]0;DIR/ALL.LST: No such file or directory.\n"))
        << noDirectory.Output;

    config.OutputList = "ALL.LST";
    WriteWholeFile(base.Dir / "VELDORIN.CFA", ConfigBytes(config));
    const ProgramResult listed = base.Run({"A"});
    EXPECT_EQ(listed.ExitCode, 0);
    EXPECT_NE(listed.Output.find("    Processing: Evil\\x1B[2J\n"), std::string::npos) << listed.Output;

    const std::string ezy = base.Dir / "EZY\x1b]0;x\x07";
    WriteAreaDefinitions(ezy, {{"First", 0x10, 'A', 10}});
    const ProgramResult unreadable = RunProgram(VELDORIN_EXE, {"A"}, base.Dir.Path(), {{"EZY", ezy}});
    EXPECT_EQ(unreadable.ExitCode, 1);
    EXPECT_NE(unreadable.Output.find("(" + base.Dir.Path() +
                                     "/EZY\\x1B]0;x\\x07/FileBase/Area1/File001.BBS: No such file or directory)\n"),
              std::string::npos)
        << unreadable.Output;
    for (const auto* run : {&noDirectory, &listed, &unreadable})
        EXPECT_EQ(run->Output.find('\x1b'), std::string::npos) << run->Output;
}
