// The rules of the fields that take only what the generator reads as meant.
#include "field_rules.h"

#include "setup_state.h"
#include "text.h"

namespace {

template <std::size_t N>
void AssignDecimal(Text<N>& text, std::int16_t value) {
    text.Length = 0;
    AppendDecimal(text, value);
}


constexpr long kHighestNumber = 32767;
constexpr long kMostTopEntries = 100;  // the generator's ranking holds 100

// A number of an area range: an optional "+", then decimal digits or "$"
// and hexadecimal digits, nothing else. Its value, held just above 32767
// however long the text; -1 when the text is no such number.
long ReadRangeNumber(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const bool hex = !text.empty() && text[0] == '$';
    if (hex) text.remove_prefix(1);
    if (text.empty()) return -1;
    long value = 0;
    for (char c : text) {
        const char upper = UpperAscii(c);
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && upper >= 'A' && upper <= 'F') digit = upper - 'A' + 10;
        if (digit < 0) return -1;
        value = value * (hex ? 16 : 10) + digit;
        if (value > kHighestNumber) value = kHighestNumber + 1;
    }
    return value;
}

bool Refuse(FieldRefusal& refusal, std::string_view problem, std::string_view allowed) {
    refusal = FieldRefusal{problem, allowed};
    return true;
}

bool RefuseAreaNumbers(std::string_view text, FieldRefusal& refusal) {
    constexpr std::string_view kAllowed = "5, 1-150, -150 or empty";
    if (text.empty()) return false;
    // Split as the generator splits the record's field, which holds no more
    // than the field takes.
    Text<kAreaNumbersCapacity> numbers;
    Assign(numbers, text);
    AreaRange range;
    ReadAreaRange(numbers, range);
    // One "-" at most: the generator drops any later one, so 1-2-3 reads as 1 to 23.
    if (range.LaterSeparatorDropped) return Refuse(refusal, "not a number, low-high or -high", kAllowed);
    // A missing low bound, as in -150, is the generator's 0; a missing high one is no number.
    const long low = range.LowText.Empty() ? 0 : ReadRangeNumber(range.LowText.View());
    const long high = ReadRangeNumber(range.HighText.View());
    if (low < 0 || high < 0) return Refuse(refusal, "not a number, low-high or -high", kAllowed);
    if (low > kHighestNumber || high > kHighestNumber) return Refuse(refusal, "a number is above 32767", kAllowed);
    if (high < 1) return Refuse(refusal, "the range ends below 1: it lists no area", kAllowed);
    if (low > high) return Refuse(refusal, "the first number is above the second", kAllowed);
    return false;
}

}  // namespace

bool RefuseFieldText(int field, std::string_view text, FieldRefusal& refusal) {
    const long value = ParseNumber(text);
    switch (field) {
        case kNewFilesDaysField:
            if (value < 0) return Refuse(refusal, "a negative day count lists no file", "0 to 32767");
            if (value > kHighestNumber) return Refuse(refusal, "a number is above 32767", "0 to 32767");
            return false;
        case kTopEntriesField:
            if (value < 0) return Refuse(refusal, "a negative entry count ranks no file", "0 to 100");
            if (value > kMostTopEntries) return Refuse(refusal, "the top list ranks at most 100 files", "0 to 100");
            return false;
        case kAreaNumbersField: return RefuseAreaNumbers(text, refusal);
        default: return false;
    }
}

void FieldTextOf(const ListConfig& config, int field, Text<kFieldCapacity>& text) {
    switch (field) {
        case kBannerField: Assign(text, config.BannerFile.View()); break;
        case kOutputListField: Assign(text, config.OutputList.View()); break;
        case kNewFilesListField: Assign(text, config.NewFilesList.View()); break;
        case kNewFilesDaysField: AssignDecimal(text, config.NewFilesDays); break;
        case kTopListField: Assign(text, config.TopList.View()); break;
        case kTopEntriesField: AssignDecimal(text, config.TopEntries); break;
        case kMinSecurityField: AssignDecimal(text, config.MinSecurity); break;
        case kFileGroupsField: Assign(text, config.FileGroups.View()); break;
        case kAreaNumbersField: Assign(text, config.AreaNumbers.View()); break;
    }
}
