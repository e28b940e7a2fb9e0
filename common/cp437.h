// Code page 437: the character set of every file the programs read or write.
// The screen of a Linux terminal speaks UTF-8, so the console converts.
#pragma once

#include <cstddef>
#include <cstdint>

// The Unicode code point the PC screen shows for a CP437 byte, control
// characters included (0x01 is a smiling face, 0x7F a house); 0 shows as blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// Writes the UTF-8 form of a CP437 byte to `out` (room for 4 bytes); returns its length.
std::size_t Cp437ToUtf8(std::uint8_t byte, char* out);

// The CP437 byte for a typed character, or -1 when the code page has none.
// Only printable characters are mapped: ASCII 32-126 and the upper half.
int UnicodeToCp437(char32_t codePoint);
