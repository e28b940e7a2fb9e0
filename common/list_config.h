// The configuration record that the setup editor writes and the list
// generator reads: one 269-byte record, the whole content of VELDORIN.CF<c>.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text.h"

constexpr std::size_t kListConfigSize = 269;

struct ListConfig {
    Text<50> BannerFile;    // offset 0
    Text<50> OutputList;    // offset 51
    Text<50> NewFilesList;  // offset 102
    std::int16_t NewFilesDays = 0;  // offset 153
    Text<50> TopList;       // offset 155
    std::int16_t TopEntries = 0;   // offset 206
    std::int16_t MinSecurity = 0;  // offset 208
    Text<50> FileGroups;    // offset 210
    Text<7> AreaNumbers;    // offset 261
};

void DecodeListConfig(const std::uint8_t* bytes, ListConfig& config);
void EncodeListConfig(const ListConfig& config, std::uint8_t* bytes);

// "VELDORIN.CF" followed by one character: the generator's spelling of the
// configuration file name. The setup editor builds its own spelling; the
// file layer finds either one whatever the letter case on disk.
constexpr std::string_view kConfigStem = "VELDORIN.CF";
