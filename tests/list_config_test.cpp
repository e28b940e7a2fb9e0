// The configuration record read from and written to its 269 bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fixtures.h"
#include "list_config.h"
#include "test_support.h"

namespace {

// A record written byte by byte at the offsets of the file format, with
// leftovers behind each text's length that must survive a round trip.
std::string MakeConfigFixture() {
    return ConfigBytes({.BannerFile = "BANNER.TXT",
                        .OutputList = "ALLFILES.LST",
                        .NewFilesList = "30DAYS.LST",
                        .NewFilesDays = 30,
                        .TopList = "Top10Dl.Asc",
                        .TopEntries = 10,
                        .MinSecurity = -1,
                        .FileGroups = "ADHIK",
                        .AreaNumbers = "1-150"},
                       [](std::size_t offset) { return static_cast<char>('a' + offset % 26); });
}

}  // namespace

TEST(ListConfigRecord, DecodesEachFieldAtItsOffset) {
    const std::string bytes = MakeConfigFixture();
    ListConfig config;
    DecodeListConfig(reinterpret_cast<const std::uint8_t*>(bytes.data()), config);
    EXPECT_EQ(config.BannerFile.View(), "BANNER.TXT");
    EXPECT_EQ(config.OutputList.View(), "ALLFILES.LST");
    EXPECT_EQ(config.NewFilesList.View(), "30DAYS.LST");
    EXPECT_EQ(config.NewFilesDays, 30);
    EXPECT_EQ(config.TopList.View(), "Top10Dl.Asc");
    EXPECT_EQ(config.TopEntries, 10);
    EXPECT_EQ(config.MinSecurity, -1);
    EXPECT_EQ(config.FileGroups.View(), "ADHIK");
    EXPECT_EQ(config.AreaNumbers.View(), "1-150");
}

TEST(ListConfigRecord, WritesBackByteForByte) {
    const std::string bytes = MakeConfigFixture();
    ListConfig config;
    DecodeListConfig(reinterpret_cast<const std::uint8_t*>(bytes.data()), config);
    std::string written(269, '\x55');
    EncodeListConfig(config, reinterpret_cast<std::uint8_t*>(written.data()));
    EXPECT_EQ(written, bytes);
}

TEST(ListConfigRecord, LengthByteAboveCapacityReadsAsCapacity) {
    std::string bytes(269, 'x');
    PutByte(bytes, 0, 200);    // BannerFile, capacity 50
    PutByte(bytes, 261, 255);  // AreaNumbers, capacity 7, the record's last field
    ListConfig config;
    DecodeListConfig(reinterpret_cast<const std::uint8_t*>(bytes.data()), config);
    EXPECT_EQ(config.BannerFile.Length, 50);
    EXPECT_EQ(config.AreaNumbers.View(), "xxxxxxx");
}

// Both programs find one configuration by one order: the generator's
// spelling, the setup editor's, then the other letter cases in byte order.
TEST(ConfigFileChoice, OneOrderForEverySpellingPresent) {
    struct Case {
        const char* what;
        std::string character;
        std::vector<std::string> present;  // besides an unrelated file
        std::string used;                  // where a new file is made when none is present
        std::string notice;
    };
    const Case kCases[] = {
        {"none: a new file in the setup editor's spelling", "A", {}, "Veldorin.CfA", ""},
        {"one, in any letter case", "a", {"vELDORIN.cFa"}, "vELDORIN.cFa", ""},
        {"the generator's spelling first", "N", {"veldorin.cfn", "Veldorin.CfN", "VELDORIN.CFN"}, "VELDORIN.CFN",
         "prog: using VELDORIN.CFN and ignoring Veldorin.CfN, veldorin.cfn "
         "(the same configuration in other letter cases)"},
        {"then the setup editor's", "n", {"VELDORIN.CFN", "Veldorin.Cfn"}, "Veldorin.Cfn",
         "prog: using Veldorin.Cfn and ignoring VELDORIN.CFN (the same configuration in another letter case)"},
        {"then byte order", "x", {"veldorin.cfX", "VELDORIN.cfx", "Veldorin.CFX"}, "VELDORIN.cfx",
         "prog: using VELDORIN.cfx and ignoring Veldorin.CFX, veldorin.cfX "
         "(the same configuration in other letter cases)"},
        {"more than are named", "z",
         {"VELDORIN.CFz", "VELDORIN.CFZ", "VELDORIN.CfZ", "VELDORIN.cFZ", "VELDORIN.cfZ", "VELDORIn.CFZ", "veldorin.cfz"},
         "VELDORIN.CFz",
         "prog: using VELDORIN.CFz and ignoring VELDORIN.CFZ, VELDORIN.CfZ, VELDORIN.cFZ, VELDORIN.cfZ and 2 more "
         "(the same configuration in other letter cases)"},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        InDirectory in(dir.Path());
        WriteWholeFile(dir / "VELDORIN.CFB", "another configuration");
        for (const std::string& name : c.present) WriteWholeFile(dir / name, name);
        auto choice = std::make_unique<ConfigFileChoice>();
        ChooseConfigFile(c.character, *choice);
        EXPECT_EQ(choice->Exists, !c.present.empty()) << c.what;
        EXPECT_TRUE(choice->Path.Valid) << c.what;
        EXPECT_EQ(choice->Path.View(), c.used) << c.what;
        EXPECT_EQ(choice->Present.Count, static_cast<int>(c.present.size())) << c.what;
        EXPECT_EQ(ConfigChoiceNotice("prog", *choice), c.notice) << c.what;
    }
}

// A directory that may be searched but not read still finds the two
// spellings of the programs. Root may read any directory: a user without
// its privileges looks.
TEST(ConfigFileChoice, UnreadableDirectoryFindsTheProgramsSpellings) {
    UnprivilegedDir work;
    if (!work.SkipReason().empty()) GTEST_SKIP() << work.SkipReason();
    const TempDir& dir = work.Dir();
    WriteWholeFile(dir / "Veldorin.CfA", "");
    WriteWholeFile(dir / "veldorin.cfb", "");
    work.GiveToUser();
    ASSERT_EQ(chmod(dir.Path().c_str(), 0311), 0);
    const int found = work.Run(dir.Path(), [] {
        auto choice = std::make_unique<ConfigFileChoice>();
        ChooseConfigFile("A", *choice);
        if (!choice->Exists || choice->Path.View() != "Veldorin.CfA") return 1;
        ChooseConfigFile("B", *choice);  // only a listing would show this spelling
        return choice->Exists ? 2 : 0;
    });
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(found, 0);
}
