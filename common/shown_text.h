// Texts from outside the program (file names, the configuration's and the
// records' texts, arguments) as the messages of the three programs show
// them: nothing in such a text reaches the terminal as a command, and a
// message stays one readable line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a text is coded: the code page of the BBS's files and the screen of
// the generator, or the UTF-8 of Linux's names and terminals.
enum class TextCoding : std::uint8_t { Cp437, Utf8 };

// `text`, coded as `from`, as a message shows it, coded as `to`. A control
// character (below 0x20, and 0x7F) is written \xNN, a byte that is no UTF-8
// in UTF-8 text \xNN too, and a C1 control of UTF-8 text (U+0080 to U+009F)
// \u00NN; the code page's letters 0x80 to 0x9F (Ç, ü, é ...) are letters and
// stay. From UTF-8 to the code page a character it lacks is written \uXXXX.
std::string ShownText(std::string_view text, TextCoding from, TextCoding to);
