// Decoding and encoding of the configuration record at its fixed offsets.
#include "list_config.h"

#include <cstring>

#include "record.h"

// Converts the configuration between its byte record and a ListConfig, splits the area text into a
// low and high bound, and picks which spelling of the configuration file to use. Decoding and
// encoding share one set of fixed offsets, so a field moved in one must move in the other.
// ChooseConfigFile fills a choice whose list of spellings ConfigChoiceNotice then turns into a
// message, so the choice has to come first.
void DecodeListConfig(const std::uint8_t* bytes, ListConfig& config) {
    GetText(bytes, 0, config.BannerFile);
    GetText(bytes, 51, config.OutputList);
    GetText(bytes, 102, config.NewFilesList);
    config.NewFilesDays = GetI16(bytes, 153);
    GetText(bytes, 155, config.TopList);
    config.TopEntries = GetI16(bytes, 206);
    config.MinSecurity = GetI16(bytes, 208);
    GetText(bytes, 210, config.FileGroups);
    GetText(bytes, 261, config.AreaNumbers);
}

// The fields lie back to back: the 16-bit number at 153 ends where the text at 155 begins, so
// widening one shifts all that follow.
void EncodeListConfig(const ListConfig& config, std::uint8_t* bytes) {
    PutText(bytes, 0, config.BannerFile);
    PutText(bytes, 51, config.OutputList);
    PutText(bytes, 102, config.NewFilesList);
    PutI16(bytes, 153, config.NewFilesDays);
    PutText(bytes, 155, config.TopList);
    PutI16(bytes, 206, config.TopEntries);
    PutI16(bytes, 208, config.MinSecurity);
    PutText(bytes, 210, config.FileGroups);
    PutText(bytes, 261, config.AreaNumbers);
}

// "10-20" gives 10 and 20. In "1-2-3" the second "-" is dropped and its digits still join the
// upper bound, giving 1 and 23.
void ReadAreaRange(const Text<7>& numbers, AreaRange& range) {
    range = AreaRange{};
    Text<7>* bound = &range.LowText;
    bool separatorSeen = false;
    for (char c : numbers.View()) {
        if (c != '-') {
            Append(*bound, c);
        } else if (!separatorSeen) {
            bound = &range.HighText;
            separatorSeen = true;
        } else {
            range.LaterSeparatorDropped = true;
        }
    }
    // A single number is a range of one area: "5" gives 5 and 5. "5-" does not come here, and its
    // upper text stays empty.
    if (!separatorSeen) range.HighText = range.LowText;
    range.Low = ParseNumber16(range.LowText.View());
    range.High = ParseNumber16(range.HighText.View());
}

void ChooseConfigFile(std::string_view character, ConfigFileChoice& choice) {
    Text<kConfigStemLength + 1> generatorName, setupName;
    Assign(generatorName, kConfigStem);
    Append(generatorName, character);
    Assign(setupName, kSetupConfigStem);
    Append(setupName, character);
    const std::string_view preferred[] = {generatorName.View(), setupName.View()};
    // The search below is skipped for a name with a separator, so a count left from an earlier
    // choice would pass for a match.
    choice.Present.Count = 0;
    // A separator makes the name a DOS path, which names no entry of the
    // current directory: it is resolved as such.
    if (character.find_first_of("/\\") == std::string_view::npos)
        FindSpellings("", generatorName.View(), SpellingLookup{preferred, 2}, choice.Present);
    choice.Exists = choice.Present.Count > 0;
    if (!choice.Exists) {
        // A new file is made in the setup editor's spelling.
        ResolveDosPath(setupName.View(), choice.Path);
        return;
    }
    // A name found in the directory is taken as it is.
    const std::string_view found = choice.Present.Names[0];
    std::memcpy(choice.Path.Chars, found.data(), found.size());
    choice.Path.Chars[found.size()] = 0;
    choice.Path.Length = found.size();
    choice.Path.Valid = true;
    choice.Path.LookupError = 0;
}

std::string ConfigChoiceNotice(std::string_view program, const ConfigFileChoice& choice) {
    const Spellings& present = choice.Present;
    if (present.Count < 2) return {};
    std::string line(program);
    line += ": using ";
    line += present.Names[0];
    line += " and ignoring ";
    // Count may exceed the names kept: with 7 spellings, Names[0] is used, four are listed as
    // ignored and "and 2 more" follows.
    const int named = present.Count < kSpellingsKept ? present.Count : kSpellingsKept;
    for (int i = 1; i < named; ++i) {
        if (i > 1) line += ", ";
        line += present.Names[i];
    }
    if (present.Count > named) line += " and " + std::to_string(present.Count - named) + " more";
    line += present.Count == 2 ? " (the same configuration in another letter case)"
                               : " (the same configuration in other letter cases)";
    return line;
}
