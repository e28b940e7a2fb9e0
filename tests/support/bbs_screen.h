// How the BBS shows a header file: its in-text colour codes (Ctrl-K, "b", two
// lowercase hexadecimal digits) set the colour and take no screen column;
// every other byte of a line takes one column.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct ScreenCell {
    unsigned char Char = ' ';
    std::uint8_t Attr = 0x07;
};

// The screen row a line gives, starting in colour `attr`; `attr` is left at
// the colour the line ends in, as the BBS carries it into the next line.
// A malformed colour code is a test failure.
inline std::vector<ScreenCell> RenderBbsLine(const std::string& line, std::uint8_t& attr) {
    auto hexDigit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<ScreenCell> row;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\x0B') {
            row.push_back({static_cast<unsigned char>(line[i]), attr});
            continue;
        }
        if (i + 3 >= line.size() || line[i + 1] != 'b' || hexDigit(line[i + 2]) < 0 || hexDigit(line[i + 3]) < 0) {
            ADD_FAILURE() << "malformed colour code at byte " << i << " of: " << line;
            return row;
        }
        attr = static_cast<std::uint8_t>(hexDigit(line[i + 2]) * 16 + hexDigit(line[i + 3]));
        i += 3;
    }
    return row;
}

// The lines of a text file ended by CR LF each; a stray CR or LF, or an
// unended last line, is a test failure.
inline std::vector<std::string> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line not ended by CR LF";
            break;
        }
        const std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << "stray CR or LF in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}
