// Code page 437 as the tests know it: the character the PC screen shows for
// each byte, written out here from the code page itself and apart from the
// programs' own table. Expected outputs are built through this one, so a
// wrong entry in the programs' table fails the test that compares the two
// instead of cancelling out in every byte-exact comparison.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point of the glyph of each byte: 0 shows blank, 0x01-0x1F
// and 0x7F their glyphs (a smiling face, ..., a house), 0x20-0x7E ASCII and
// 0x80-0xFF the upper half.
extern const char32_t kCodePage437[256];

// The byte whose glyph is `codePoint` (0x20 for a blank, never 0), or -1
// when the code page has none.
int CodePage437ByteOf(char32_t codePoint);

// The UTF-8 form of a code point.
std::string Utf8Of(char32_t codePoint);

// The glyph of a byte in UTF-8.
inline std::string Utf8OfByte(std::uint8_t byte) { return Utf8Of(kCodePage437[byte]); }
