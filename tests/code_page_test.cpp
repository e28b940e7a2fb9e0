// The programs' code page 437 against the tests' own, written out apart from
// it: every byte's glyph both ways. Every expected output of the other tests
// is built through the tests' table, so a wrong entry of the programs' table
// fails here, by its byte, instead of cancelling out there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "code_page_437.h"
#include "cp437.h"

TEST(CodePage437, EveryByteShowsAndIsTypedAsTheCodePageSays) {
    for (int byte = 0; byte < 256; ++byte) {
        char shown[4];
        const std::size_t length = Cp437ToUtf8(static_cast<std::uint8_t>(byte), shown);
        EXPECT_EQ(std::string(shown, length), Utf8OfByte(static_cast<std::uint8_t>(byte)))
            << "the glyph of byte 0x" << std::hex << byte;
        // Only printable characters are typed: ASCII and the upper half. The
        // glyphs of the control bytes and the house type nothing; the blank
        // of 0 types a space.
        const bool control = byte < 0x20 || byte == 0x7F;
        const int typed = byte == 0 ? 0x20 : control ? -1 : byte;
        EXPECT_EQ(UnicodeToCp437(kCodePage437[byte]), typed) << "the byte typed for the glyph of byte 0x" << std::hex << byte;
    }
}
