// Code page 437: the character set of every file the programs read or write.
// The screen of a Linux terminal speaks UTF-8, so the console converts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The single-line box characters of the code page, as the outputs write them.
constexpr char kHorizontal = '\xC4';   // ─
constexpr char kVertical = '\xB3';     // │
constexpr char kTopLeft = '\xDA';      // ┌
constexpr char kTopRight = '\xBF';     // ┐
constexpr char kBottomLeft = '\xC0';   // └
constexpr char kBottomRight = '\xD9';  // ┘
constexpr char kTeeDown = '\xC2';      // ┬
constexpr char kTeeUp = '\xC1';        // ┴
constexpr char kTeeRight = '\xC3';     // ├
constexpr char kTeeLeft = '\xB4';      // ┤

// Writes the UTF-8 form of the character the PC screen shows for a CP437
// byte to `out` (room for 4 bytes), control characters included (0x01 is a
// smiling face, 0x7F a house, 0 a blank); returns its length.
std::size_t Cp437ToUtf8(std::uint8_t byte, char* out);

// The CP437 byte for a typed character, or -1 when the code page has none.
// Only printable characters are mapped: ASCII 32-126 and the upper half.
int UnicodeToCp437(char32_t codePoint);

// UTF-8 input. The length of the character a byte starts: 1 for ASCII, 2 to
// 4 for a lead byte, 0 for a byte that cannot start a character.
int Utf8Length(std::uint8_t lead);

// The code point of one UTF-8 character of `length` bytes, or -1 when it is
// malformed (a bad continuation byte, an overlong form, a surrogate).
long DecodeUtf8(const std::uint8_t* bytes, int length);

// The code point of the UTF-8 character at `at` of `text`, or -1 where no
// whole character starts; `size` is its length in bytes, 1 after such a byte.
long ReadUtf8CodePoint(std::string_view text, std::size_t at, std::size_t& size);

// UTF-8 text as CP437 bytes; characters the code page lacks are dropped.
// Returns the number of bytes written to `out`, at most `capacity`.
std::size_t Utf8ToCp437(const char* utf8, std::size_t length, char* out, std::size_t capacity);
