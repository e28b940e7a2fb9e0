// The bytes of an uploaded text that the outputs write as a space.
#include "uploaded_text.h"

#include <initializer_list>

namespace {

struct BlankTable {
    bool Blank[256] = {};
};

// NUL, LF and CR end or break a line; Ctrl-Z ends the text for a DOS
// viewer; ESC starts a terminal sequence; Ctrl-K starts a header's colour code.
constexpr BlankTable MakeBlankTable(UploadedInto into) {
    BlankTable table;
    for (unsigned char byte : {0x00, 0x0A, 0x0D, 0x1A, 0x1B}) table.Blank[byte] = true;
    if (into == UploadedInto::Header) table.Blank[0x0B] = true;
    return table;
}

constexpr BlankTable kListBlanks = MakeBlankTable(UploadedInto::List);
constexpr BlankTable kHeaderBlanks = MakeBlankTable(UploadedInto::Header);

}  // namespace

void BlankReshapingBytes(char* bytes, std::size_t length, UploadedInto into) {
    const BlankTable& table = into == UploadedInto::Header ? kHeaderBlanks : kListBlanks;
    for (std::size_t i = 0; i < length; ++i)
        if (table.Blank[static_cast<unsigned char>(bytes[i])]) bytes[i] = ' ';
}
