// veldshow's three ways of showing a file, over any bytes. The page's text is
// well-formed: valid UTF-8 without control characters other than LF, no
// markup but the colour spans (never nested, each closed before the line
// end), and every '&' an entity; decoded and its spans taken out, it is the
// plain text. The terminal's text holds only the colour sequences, its last
// colour reset, and without them it is the plain text too. The input split
// in two anywhere (at the place its first byte picks) gives the same output.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cp437.h"
#include "fuzz_check.h"
#include "preview.h"

namespace {

std::string Render(std::string_view bytes, ShowStyle style, std::size_t split) {
    std::string shown;
    auto output = std::make_unique<ShowOutput>();
    output->Capture = &shown;
    Preview preview;
    preview.Style = style;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    PreviewBytes(preview, *output, data, split);
    PreviewBytes(preview, *output, data + split, bytes.size() - split);
    FinishPreview(preview, *output);
    FlushOutput(*output);
    return shown;
}

bool IsValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const int length = Utf8Length(bytes[at]);
        if (length == 0 || at + static_cast<std::size_t>(length) > text.size() || DecodeUtf8(bytes + at, length) < 0)
            return false;
        at += static_cast<std::size_t>(length);
    }
    return true;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The page's text with its spans checked and taken out and its entities decoded.
std::string PageText(std::string_view html) {
    static constexpr std::string_view kEntities[][2] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
    std::string text;
    bool inSpan = false;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::string_view rest = html.substr(at);
        const char c = html[at];
        if (rest.starts_with("<span class=\"f")) {
            FUZZ_CHECK(!inSpan);
            FUZZ_CHECK(rest.size() >= 20 && IsHexDigit(rest[14]) && rest.substr(15, 2) == " b" && rest[17] >= '0' &&
                       rest[17] <= '7' && rest.substr(18, 2) == "\">");
            inSpan = true;
            at += 20;
        } else if (rest.starts_with("</span>")) {
            FUZZ_CHECK(inSpan);
            inSpan = false;
            at += 7;
        } else if (c == '&') {
            bool known = false;
            for (const auto& entity : kEntities) {
                if (rest.starts_with(entity[0])) {
                    text += entity[1];
                    at += entity[0].size();
                    known = true;
                    break;
                }
            }
            FUZZ_CHECK(known);
        } else {
            FUZZ_CHECK(c != '<' && c != '>' && c != '"' && c != '\'');
            FUZZ_CHECK(static_cast<std::uint8_t>(c) >= 0x20 || c == '\n');
            FUZZ_CHECK(c != 0x7F);
            FUZZ_CHECK(!(c == '\n' && inSpan));
            text += c;
            ++at;
        }
    }
    FUZZ_CHECK(!inSpan);
    return text;
}

// The terminal's text without its colour sequences, which must be the tool's own.
std::string TerminalText(std::string_view shown) {
    std::string text;
    bool coloured = false;
    std::size_t at = 0;
    while (at < shown.size()) {
        const std::string_view rest = shown.substr(at);
        if (rest.starts_with("\x1b[0m")) {
            coloured = false;
            at += 4;
        } else if (rest.starts_with("\x1b[0;")) {
            const std::size_t end = rest.find('m');
            FUZZ_CHECK(end != std::string_view::npos && end <= 9);
            coloured = true;
            at += end + 1;
        } else {
            FUZZ_CHECK(rest[0] != '\x1b' && (static_cast<std::uint8_t>(rest[0]) >= 0x20 || rest[0] == '\n'));
            FUZZ_CHECK(!(rest[0] == '\n' && coloured));
            text += rest[0];
            ++at;
        }
    }
    FUZZ_CHECK(!coloured);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);

    const std::string plain = RenderPreview(bytes, ShowStyle::Plain);
    FUZZ_CHECK(IsValidUtf8(plain));
    FUZZ_CHECK(Render(bytes, ShowStyle::Plain, split) == plain);

    const std::string html = RenderPreview(bytes, ShowStyle::Html);
    FUZZ_CHECK(IsValidUtf8(html));
    FUZZ_CHECK(Render(bytes, ShowStyle::Html, split) == html);
    FUZZ_CHECK(PageText(html) == plain);

    const std::string colour = RenderPreview(bytes, ShowStyle::Colour);
    FUZZ_CHECK(Render(bytes, ShowStyle::Colour, split) == colour);
    FUZZ_CHECK(TerminalText(colour) == plain);
    return 0;
}
