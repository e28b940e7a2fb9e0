// ParseNumber and ParseNumber16 against a reference written from the rules
// alone: leading blanks, one optional sign, then decimal digits or "$" and
// hexadecimal digits to the end of the text; 0 for anything else and for a
// value outside 32 bits; a 16-bit field keeps the low 16 bits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text.h"

namespace {

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The reference decides the range on the digit text itself, not by arithmetic.
std::int32_t ReferenceParse(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) return 0;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
    const bool hexadecimal = at < text.size() && text[at] == '$';
    if (hexadecimal) ++at;
    std::string_view digits = text.substr(at);
    if (digits.empty()) return 0;
    for (char c : digits) {
        if (!(hexadecimal ? IsHex(c) : IsDecimal(c))) return 0;
    }
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);

    std::uint32_t bits = 0;
    if (hexadecimal) {
        if (digits.size() > 8) return 0;  // more than 32 significant bits
        bits = static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16));
    } else {
        // The magnitude may reach 2147483647, or 2147483648 with a "-".
        const std::string_view limit = negative ? "2147483648" : "2147483647";
        if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) return 0;
        bits = static_cast<std::uint32_t>(std::stoull(std::string(digits)));
    }
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::int32_t want = ReferenceParse(text);
    const std::int32_t got = ParseNumber(text);
    if (got != want) {
        std::fprintf(stderr, "ParseNumber(\"%.*s\") gave %d, want %d\n", static_cast<int>(size),
                     reinterpret_cast<const char*>(data), got, want);
    }
    FUZZ_CHECK(got == want);
    FUZZ_CHECK(ParseNumber16(text) == static_cast<std::int16_t>(static_cast<std::uint16_t>(want)));
    return 0;
}
