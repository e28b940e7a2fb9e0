// The configuration record that the setup editor writes and the list
// generator reads: one 269-byte record, the whole content of VELDORIN.CF<c>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos_path.h"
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

// AreaNumbers read as "low-high", as the generator selects by it and the
// setup editor judges it: the text before the first "-" is the low bound,
// the rest the high bound, any later "-" dropped (1-2-3 reads as 1 to 23);
// without a "-" both bounds are the whole text. Each bound is ParseNumber16
// of its text, so a missing one is 0. An empty AreaNumbers is no range here:
// the generator takes it for every area.
struct AreaRange {
    Text<7> LowText;
    Text<7> HighText;
    bool LaterSeparatorDropped = false;
    std::int16_t Low = 0;
    std::int16_t High = 0;
};
void ReadAreaRange(const Text<7>& numbers, AreaRange& range);

// "VELDORIN.CF" followed by one character: the generator's spelling of the
// configuration file name; "Veldorin.Cf" and the character is the setup
// editor's. Both programs find the file with ChooseConfigFile.
constexpr std::string_view kConfigStem = "VELDORIN.CF";
constexpr std::string_view kSetupConfigStem = "Veldorin.Cf";
constexpr std::size_t kConfigStemLength = 11;

// The configuration file both programs use for one character.
struct ConfigFileChoice {
    HostPath Path;       // the file to read, or where a new one is created
    bool Exists = false;
    Spellings Present;   // every spelling in the current directory, the one used first
};

// Finds the configuration named by `character` (what follows the stem: one
// character as typed, or none) in the current directory, by one order for
// both programs: the generator's spelling, then the setup editor's, then any
// other letter case in byte order; the first one present is used. When none
// is present, Path is the setup editor's spelling, where a new file is made.
void ChooseConfigFile(std::string_view character, ConfigFileChoice& choice);

// The line that says which spelling is used and which are ignored, for
// standard error, "program: using ..."; empty when only one is present.
std::string ConfigChoiceNotice(std::string_view program, const ConfigFileChoice& choice);
