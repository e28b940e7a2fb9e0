// Pieces of the expected output files, written out once for the tests that
// compare whole lists and header files byte for byte.
#pragma once

#include <string>

#include "test_support.h"

inline std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// The rules of the complete list and the new-files list, in CP437.
inline const std::string kTopRule = Cp437("┌" + Repeat("─", 78) + "┐");
inline const std::string kBottomRule = Cp437("└" + Repeat("─", 78) + "┘");
inline const std::string kRule = Cp437(Repeat("─", 80));

// A colour code of the header files as the BBS reads it; kept apart from the
// text that follows so that no hexadecimal escape runs on into it.
inline std::string Code(const char* attribute) { return std::string("\x0B") + "b" + attribute; }

inline const std::string C03 = Code("03"), C05 = Code("05"), C09 = Code("09"), C0a = Code("0a"), C0b = Code("0b"),
                         C0d = Code("0d"), C0e = Code("0e"), C0f = Code("0f"), C1a = Code("1a");

// Fixed lines of every header file, in UTF-8 (the tests turn them into CP437).
inline const std::string kProduced =
    C0f + " ---> This header was produced by: Veldorin v1.20 by the Veldorin team <---";
inline const std::string kBoxTop = C09 + "┌" + Repeat("─", 46) + "┬" + Repeat("─", 30) + "┐";
inline const std::string kDivider = C09 + "├" + Repeat("─", 46) + "┴" + Repeat("─", 30) + "┤";
inline const std::string kBlockEnd = C09 + "├" + Repeat("─", 77) + "┤";
inline const std::string kBottom = C09 + "└" + Repeat("─", 77) + "┘";
