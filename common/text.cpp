// Upper-casing, the prefix test and the number conversion.
#include "text.h"

// Stateless helpers that fold ASCII case and turn text into integers; ParseNumber16 narrows what
// ParseNumber returns, and neither reports errors, so a caller cannot tell rejected text from a
// real 0.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only `text` is folded, so `literal` must be in capitals: a lower-case letter in it never
// matches. An empty literal matches any text.
bool HasUpperPrefix(std::string_view text, std::string_view literal) {
    if (text.size() < literal.size()) return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (UpperAscii(text[i]) != literal[i]) return false;
    }
    return true;
}

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::int32_t ParseNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    const bool hexadecimal = at < text.size() && text[at] == '$';
    if (hexadecimal) ++at;
    if (at == text.size()) return 0;

    // Accumulate the magnitude in 64 bits and give up as soon as it cannot fit.
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit = hexadecimal ? HexDigitValue(text[at])
                                      : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
        // One bad character voids the whole number, even a trailing blank: "12 " gives 0, not 12.
        if (digit < 0) return 0;
        magnitude = magnitude * (hexadecimal ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the magnitude fits 32 bits before the next multiplication
        // and cannot wrap, however long the text.
        if (magnitude > 0xFFFFFFFFull) return 0;
    }

    std::int64_t value;
    if (hexadecimal) {
        // Hexadecimal takes all 32 bits: $FFFFFFFF is -1.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        // Negated in 64 bits, since -$80000000 yields 2147483648; the final cast wraps that back
        // to -2147483648.
        if (negative) value = -value;
    } else {
        value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        if (value < INT32_MIN || value > INT32_MAX) return 0;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int16_t ParseNumber16(std::string_view text) {
    // Out-of-range values wrap instead of giving 0: "40000" becomes -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(ParseNumber(text))));
}
