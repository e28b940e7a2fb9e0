// Fixed-capacity texts and the small text helpers both programs share.
//
// A Text<N> is stored as in the files: one length byte and N character bytes
// in code page 437. Assigning a longer text keeps the first N characters, and
// the bytes behind the length stay as they were, so a record read from a file
// is written back byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <std::size_t N>
struct Text {
    static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
    static constexpr std::size_t Capacity = N;

    std::uint8_t Length = 0;
    char Chars[N] = {};

    std::string_view View() const { return {Chars, Length}; }
    bool Empty() const { return Length == 0; }
};

// Replaces the text; characters beyond the capacity are dropped without a word.
template <std::size_t N>
void Assign(Text<N>& text, std::string_view value) {
    const std::size_t length = value.size() < N ? value.size() : N;
    if (length != 0) std::memcpy(text.Chars, value.data(), length);
    text.Length = static_cast<std::uint8_t>(length);
}

template <std::size_t N>
void Append(Text<N>& text, std::string_view value) {
    const std::size_t room = N - text.Length;
    const std::size_t length = value.size() < room ? value.size() : room;
    if (length != 0) std::memcpy(text.Chars + text.Length, value.data(), length);
    text.Length = static_cast<std::uint8_t>(text.Length + length);
}

template <std::size_t N>
void Append(Text<N>& text, char c) {
    if (text.Length < N) text.Chars[text.Length++] = c;
}

// Appends `count` copies of `c`, as many as fit.
template <std::size_t N>
void AppendRepeated(Text<N>& text, char c, std::size_t count) {
    const std::size_t room = N - text.Length;
    const std::size_t length = count < room ? count : room;
    std::memset(text.Chars + text.Length, c, length);
    text.Length = static_cast<std::uint8_t>(text.Length + length);
}

// Appends spaces until the text is `width` characters long; a text that is
// already that long or longer stays unchanged.
template <std::size_t N>
void FillTo(Text<N>& text, std::size_t width) {
    if (text.Length < width) AppendRepeated(text, ' ', width - text.Length);
}

// Appends the decimal form of `value`: no leading zeros or blanks, "-" when negative.
template <std::size_t N>
void AppendDecimal(Text<N>& text, std::int64_t value) {
    // Digits from the right end of the buffer leftwards, the sign in front.
    char digits[24];
    std::size_t start = sizeof digits;
    // Work on the magnitude as unsigned so that the most negative value is safe.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[--start] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[--start] = '-';
    Append(text, std::string_view(digits + start, sizeof digits - start));
}

// Bytes "a" to "z" become capitals; every other byte, accented letters of the
// code page included, stays as it is.
char UpperAscii(char c);

template <std::size_t N>
void UpperAsciiInPlace(Text<N>& text) {
    for (std::size_t i = 0; i < text.Length; ++i) text.Chars[i] = UpperAscii(text.Chars[i]);
}

// True when the first literal.size() characters of `text`, upper-cased, equal
// `literal`. A shorter text never matches, so "/HEAD" fails against "/HEADER".
bool HasUpperPrefix(std::string_view text, std::string_view literal);

// The text-to-number conversion of both programs: leading blanks, an optional
// sign, then decimal digits or "$" and hexadecimal digits. Anything else, or a
// value that does not fit 32 bits, gives 0.
std::int32_t ParseNumber(std::string_view text);

// ParseNumber for a 16-bit field: the low 16 bits of the result, read as signed.
std::int16_t ParseNumber16(std::string_view text);
