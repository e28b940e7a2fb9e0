// Header and list preview: code page 437 and colour codes to a UTF-8 terminal or a page.
#include "preview.h"

#include <memory>

#include "cp437.h"
#include "html_page.h"

namespace {

constexpr std::uint8_t kColourIntroducer = 0x0B;
constexpr std::uint8_t kCtrlZ = 0x1A;

// PC colour numbers in the order of the terminal's ANSI colours.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Uppercase A to F give -1 like any other byte that is no digit, so 0x0B, "b", "1", "E" is shown
// as text. Callers test for >= 0, since 0 is a valid digit.
int LowerHexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Digits come out lowest first and are sent in reverse: 97 is stored as '7', '9' and sent as "97".
// The do loop lets 0 give one digit. The number must not be negative and may have at most four
// digits.
void EmitNumber(ShowOutput& output, int number) {
    char digits[4];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && length < 4);
    while (length > 0) {
        const char digit = digits[--length];
        EmitOutput(output, std::string_view(&digit, 1));
    }
}

// The PC attribute as a terminal colour sequence: foreground 0-7 as SGR 30-37,
// 8-15 as the bright 90-97; background 40-47, its blink bit not shown.
void EmitColour(ShowOutput& output, int attr) {
    // Attribute 0x1E has foreground 14 and background 1: 90 + kAnsiColour[6] is 93 and 40 +
    // kAnsiColour[1] is 44, so "0;93;44" is sent between the escape and the "m".
    const int foreground = attr & 0x0F;
    const int background = (attr >> 4) & 0x07;
    EmitOutput(output, "\x1b[0;");
    EmitNumber(output, foreground >= 8 ? 90 + kAnsiColour[foreground - 8] : 30 + kAnsiColour[foreground]);
    EmitOutput(output, ";");
    EmitNumber(output, 40 + kAnsiColour[background]);
    EmitOutput(output, "m");
}

// Attr is left alone: clearing AttrShown is what makes ShowGlyph send the same colour again before
// the next glyph.
void ResetColour(Preview& preview, ShowOutput& output) {
    if (preview.ColourOpen) {
        if (preview.Style == ShowStyle::Html) {
            EndHtmlColour(output);
        } else {
            EmitOutput(output, "\x1b[0m");
        }
    }
    preview.ColourOpen = false;
    preview.AttrShown = false;
}

// A colour is sent only when a glyph needs it, so of several codes in a row only the last reaches
// the output, and an empty line carries none.
void ShowGlyph(Preview& preview, ShowOutput& output, std::uint8_t byte) {
    if (preview.Style != ShowStyle::Plain && preview.Attr >= 0 && !preview.AttrShown) {
        if (preview.Style == ShowStyle::Html) {
            // Spans do not nest here: the colour before ends where the next begins.
            if (preview.ColourOpen) EndHtmlColour(output);
            EmitHtmlColour(output, preview.Attr);
        } else {
            EmitColour(output, preview.Attr);
        }
        preview.ColourOpen = true;
        preview.AttrShown = true;
    }
    if (preview.Style == ShowStyle::Html) {
        EmitHtmlGlyph(output, byte);
        return;
    }
    char utf8[4];
    const std::size_t length = Cp437ToUtf8(byte, utf8);
    EmitOutput(output, std::string_view(utf8, length));
}

void EndLine(Preview& preview, ShowOutput& output) {
    ResetColour(preview, output);
    EmitOutput(output, "\n");
}

// The bytes of an unfinished colour code turn out to be text.
void ShowUnfinishedCode(Preview& preview, ShowOutput& output) {
    // The held bytes go straight to ShowGlyph, not back through PreviewByte, where the 0x0B would
    // start a new code.
    const CodeStage stage = preview.Stage;
    preview.Stage = CodeStage::None;
    if (stage == CodeStage::None) return;
    ShowGlyph(preview, output, kColourIntroducer);
    if (stage == CodeStage::Introducer) return;
    ShowGlyph(preview, output, 'b');
    if (stage == CodeStage::Letter) return;
    ShowGlyph(preview, output, preview.FirstDigit);
}

// Bytes that continue a code are held in Stage and FirstDigit and return early. After 0x0B, "b",
// "1", "x" the first three are shown as glyphs, then "x" is handled by the switch below; a second
// 0x0B there starts a new code.
void PreviewByte(Preview& preview, ShowOutput& output, std::uint8_t c) {
    switch (preview.Stage) {
        case CodeStage::Introducer:
            if (c == 'b') {
                preview.Stage = CodeStage::Letter;
                return;
            }
            break;
        case CodeStage::Letter:
            if (LowerHexValue(c) >= 0) {
                preview.FirstDigit = c;
                preview.Stage = CodeStage::FirstDigit;
                return;
            }
            break;
        case CodeStage::FirstDigit:
            if (LowerHexValue(c) >= 0) {
                const int attr = LowerHexValue(preview.FirstDigit) << 4 | LowerHexValue(c);
                // Repeating the colour in effect sends nothing new. Digits "1" and "e" give 0x1E.
                if (attr != preview.Attr) preview.AttrShown = false;
                preview.Attr = attr;
                preview.Stage = CodeStage::None;
                return;
            }
            break;
        case CodeStage::None:
            break;
    }
    // Not (or no longer) inside a colour code: what was held is text, and
    // this byte is read on its own.
    ShowUnfinishedCode(preview, output);

    // The flag is cleared by the very next byte, so CR LF LF ends two lines, not one.
    const bool afterCr = preview.AfterCr;
    preview.AfterCr = false;
    if (c == '\n' && afterCr) return;  // the LF of CR LF
    switch (c) {
        case kColourIntroducer:
            preview.Stage = CodeStage::Introducer;
            break;
        case '\r':
            EndLine(preview, output);
            preview.AfterCr = true;
            break;
        case '\n':
            EndLine(preview, output);
            break;
        case kCtrlZ:
            preview.Ended = true;
            break;
        default:
            ShowGlyph(preview, output, c);
            break;
    }
}

}  // namespace

void PreviewBytes(Preview& preview, ShowOutput& output, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count && !preview.Ended; ++i) PreviewByte(preview, output, bytes[i]);
}

void FinishPreview(Preview& preview, ShowOutput& output) {
    // This must come before ResetColour, because showing the held bytes can itself open a colour.
    ShowUnfinishedCode(preview, output);
    ResetColour(preview, output);
    // Without this, an LF at the start of the next file would be swallowed as part of this file's
    // last CR.
    preview.AfterCr = false;
    preview.Ended = false;
}

std::string RenderPreview(std::string_view bytes, ShowStyle style) {
    std::string text;
    auto output = std::make_unique<ShowOutput>();
    output->Capture = &text;
    Preview preview;
    preview.Style = style;
    PreviewBytes(preview, *output, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    FinishPreview(preview, *output);
    // The string receives text only when the buffer is written out, so it would lack its tail
    // without this.
    FlushOutput(*output);
    return text;
}
