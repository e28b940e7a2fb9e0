// The configuration record read from and written to its 269 bytes.
#include <gtest/gtest.h>

#include "list_config.h"
#include "test_support.h"

namespace {

// A record written byte by byte at the offsets of the file format, with
// leftovers behind each text's length that must survive a round trip.
std::string MakeConfigFixture() {
    std::string bytes(269, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    PutPascalText(bytes, 0, "BANNER.TXT");
    PutPascalText(bytes, 51, "ALLFILES.LST");
    PutPascalText(bytes, 102, "30DAYS.LST");
    PutLe16(bytes, 153, 30);
    PutPascalText(bytes, 155, "Top10Dl.Asc");
    PutLe16(bytes, 206, 10);
    PutLe16(bytes, 208, 0xFFFF);  // -1
    PutPascalText(bytes, 210, "ADHIK");
    PutPascalText(bytes, 261, "1-150");
    return bytes;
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
