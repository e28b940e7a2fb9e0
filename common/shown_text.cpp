// Outside texts with their control characters shown as escapes.
#include "shown_text.h"

#include "cp437.h"

namespace {

// Copies a text character by character, replacing control characters and whatever cannot be
// decoded or represented with printable escapes. ShownText picks the walker by the source coding,
// and each walker tests for controls before it looks at the target coding. Backslashes are not
// escaped, so showing a text again in the same coding changes nothing.
constexpr char kHex[] = "0123456789ABCDEF";

void AppendByteEscape(std::string& shown, std::uint8_t byte) {
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0x0F];
}

void AppendCodePointEscape(std::string& shown, long code) {
    shown += "\\u";
    int digits = 4;
    while (digits < 6 && (code >> (4 * digits)) != 0) ++digits;
    for (int digit = digits - 1; digit >= 0; --digit) shown += kHex[(code >> (4 * digit)) & 0x0F];
}

bool IsC0Control(long code) { return code < 0x20 || code == 0x7F; }

void ShowCp437(std::string& shown, std::string_view text, TextCoding to) {
    for (const char c : text) {
        // Unsigned first: where char is signed, letters from 0x80 up would be negative and pass
        // for controls.
        const auto byte = static_cast<std::uint8_t>(c);
        if (IsC0Control(byte)) {
            AppendByteEscape(shown, byte);
        } else if (to == TextCoding::Cp437) {
            shown += c;
        } else {
            char utf8[4];
            shown.append(utf8, Cp437ToUtf8(byte, utf8));
        }
    }
}

void ShowUtf8(std::string& shown, std::string_view text, TextCoding to) {
    for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
        const long code = ReadUtf8CodePoint(text, at, size);
        // A negative code means undecodable input, of which the byte at this position is shown.
        if (code < 0 || IsC0Control(code)) {
            AppendByteEscape(shown, static_cast<std::uint8_t>(text[at]));
        } else if (code >= 0x80 && code <= 0x9F) {
            AppendCodePointEscape(shown, code);
        } else if (to == TextCoding::Utf8) {
            shown.append(text.substr(at, size));
        } else {
            const int byte = UnicodeToCp437(static_cast<char32_t>(code));
            if (byte < 0) {
                AppendCodePointEscape(shown, code);
            } else {
                shown += static_cast<char>(byte);
            }
        }
    }
}

}  // namespace

std::string ShownText(std::string_view text, TextCoding from, TextCoding to) {
    std::string shown;
    shown.reserve(text.size());
    if (from == TextCoding::Cp437) {
        ShowCp437(shown, text, to);
    } else {
        ShowUtf8(shown, text, to);
    }
    return shown;
}
