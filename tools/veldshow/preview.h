// The preview: shows a header file or a list file as the BBS shows it to a
// caller, on a UTF-8 terminal or as the text of a web page.
//
// Bytes are code page 437 and become UTF-8. A colour code, the byte 0x0B, the
// letter "b" and two lowercase hexadecimal digits (background, foreground),
// sets the PC colour of the text after it; it becomes the terminal's colour
// sequence, a span of the page's colour classes, or nothing in plain text.
// The colour stays in effect across lines, and from one file to the next, as
// on the BBS, but the terminal's colours (or the span) end before every line
// end and at the end of each file, so no colour bleeds into the rest of the
// line or into the shell.
//
// What is not a complete colour code is text: a 0x0B that is not followed by
// "b" and two lowercase hexadecimal digits (cut by the end of the file, by a
// line end, or by any other byte) is shown as the PC's glyph for 0x0B, and
// the bytes after it are read again as they come. CR LF, a lone CR and a lone
// LF each end a line (LF on the terminal and in the page); a Ctrl-Z ends the
// file's text, as the programs read text files. Every other control byte is
// shown as its PC glyph, so no byte of the file reaches the terminal as a
// control character, and in the page every character that is markup is
// escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "show_output.h"

enum class CodeStage : std::uint8_t { None, Introducer, Letter, FirstDigit };

// How the text is shown: with the terminal's colours, without colours, or as the page's text.
enum class ShowStyle : std::uint8_t { Colour, Plain, Html };

struct Preview {
    ShowStyle Style = ShowStyle::Colour;
    CodeStage Stage = CodeStage::None;
    std::uint8_t FirstDigit = 0;  // the background digit's byte while the code is unfinished
    int Attr = -1;                // the colour in effect; -1 before the first colour code
    bool ColourOpen = false;        // a colour was sent on the current line (a span is open)
    bool AttrShown = false;         // the terminal shows Attr now
    bool AfterCr = false;           // the last byte was a CR: an LF now belongs to it
    bool Ended = false;             // a Ctrl-Z was read: the rest of the file is not text
};

// Shows `count` bytes; a colour code may be split over two calls.
void PreviewBytes(Preview& preview, ShowOutput& output, const std::uint8_t* bytes, std::size_t count);

// Ends a file: an unfinished colour code is shown as text and the colours
// are closed. The colour in effect stays for the next file.
void FinishPreview(Preview& preview, ShowOutput& output);

// The whole preview of `bytes` as one string: UTF-8 with colour sequences,
// plain, or the text of a page section.
std::string RenderPreview(std::string_view bytes, ShowStyle style);
