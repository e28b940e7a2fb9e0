// The preview tool: shows a header file or a list file on a UTF-8 terminal
// as the BBS shows it to a caller.
//
// Bytes are code page 437 and become UTF-8. A colour code, the byte 0x0B, the
// letter "b" and two lowercase hexadecimal digits (background, foreground),
// sets the PC colour of the text after it; it becomes the terminal's colour
// sequence, or nothing with `plain`. The colour stays in effect across lines
// as on the BBS, but the terminal's colours are reset before every line end
// and at the end of the output, so no colour bleeds into the rest of the line
// or into the shell.
//
// What is not a complete colour code is text: a 0x0B that is not followed by
// "b" and two lowercase hexadecimal digits (cut by the end of the file, by a
// line end, or by any other byte) is shown as the PC's glyph for 0x0B, and
// the bytes after it are read again as they come. CR LF, a lone CR and a lone
// LF each end a line (LF on the terminal); a Ctrl-Z ends the text, as the
// programs read text files. Every other control byte is shown as its PC glyph,
// so no byte of the file reaches the terminal as a control character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "show_output.h"

enum class CodeStage : std::uint8_t { None, Introducer, Letter, FirstDigit };

struct Preview {
    bool Plain = false;
    CodeStage Stage = CodeStage::None;
    std::uint8_t FirstDigit = 0;  // the background digit's byte while the code is unfinished
    int Attr = -1;                // the colour in effect; -1 before the first colour code
    bool TerminalColoured = false;  // a colour sequence was sent on the current line
    bool AttrShown = false;         // the terminal shows Attr now
    bool AfterCr = false;           // the last byte was a CR: an LF now belongs to it
    bool Ended = false;             // a Ctrl-Z was read
};

// Shows `count` bytes; a colour code may be split over two calls.
void PreviewBytes(Preview& preview, ShowOutput& output, const std::uint8_t* bytes, std::size_t count);

// Ends the preview: an unfinished colour code is shown as text and the terminal's colours are reset.
void FinishPreview(Preview& preview, ShowOutput& output);

// The whole preview of `bytes` as one string (UTF-8 with colour sequences, or plain).
std::string RenderPreview(std::string_view bytes, bool plain);

// The command line: veldshow [--plain] FILE. Returns the exit code:
// 0 shown, 1 the file could not be opened or read or the output could not be
// written, 2 a wrong command line. --help shows the usage and returns 0.
int RunVeldshow(int argumentCount, const char* const* arguments, ShowOutput& output);
