// The web page: head, style sheet, headings and escaped text.
#include "html_page.h"

#include "cp437.h"
#include "dos_path.h"

namespace {

// The PC's 16 text colours, as the VGA palette shows them.
constexpr std::string_view kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};
constexpr char kHexDigits[] = "0123456789abcdef";

// Text that has no colour code before it is light gray on black, as on the PC's screen.
constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta name=\"generator\" content=\"veldshow " VELDSHOW_VERSION "\">\n"
    "<title>";
constexpr std::string_view kStyleStart =
    "</title>\n"
    "<style>\n"
    "body { margin: 1em; background: #000000; color: #aaaaaa; }\n"
    "body, pre { font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Menlo, Consolas, monospace; "
    "font-size: 16px; line-height: normal; }\n"
    "h1, h2 { color: #dddddd; margin: 1em 0 0.5em; }\n"
    "h1 { font-size: 1.5em; }\n"
    "h2 { font-size: 1.1em; }\n"
    "pre { margin: 0 0 1.5em; overflow-x: auto; }\n"
    "a { color: #55ffff; }\n";
constexpr std::string_view kStyleEnd =
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>";

// The replacement character, for what a name or title holds that is not text.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The escape of a character that would otherwise be markup; empty for the rest.
std::string_view EscapeOf(std::uint8_t c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&#39;";
        default: return {};
    }
}

void EmitColourRule(ShowOutput& output, char kind, int colour, std::string_view property) {
    const char name[2] = {kind, kHexDigits[colour]};
    EmitOutput(output, ".");
    EmitOutput(output, std::string_view(name, 2));
    EmitOutput(output, " { ");
    EmitOutput(output, property);
    EmitOutput(output, ": ");
    EmitOutput(output, kPalette[colour]);
    EmitOutput(output, "; }\n");
}

// UTF-8 from the command line: characters kept, markup escaped; a byte that
// is not part of a well-formed character, and a control character, become
// the replacement character, so the page stays well-formed UTF-8 text.
void EmitHtmlText(ShowOutput& output, std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t at = 0;
    while (at < utf8.size()) {
        int length = Utf8Length(bytes[at]);
        if (length == 0 || at + static_cast<std::size_t>(length) > utf8.size()) length = 1;
        const long code = DecodeUtf8(bytes + at, length);
        if (code < 0) length = 1;
        const std::string_view escape = EscapeOf(bytes[at]);
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
            EmitOutput(output, kReplacement);
        } else if (!escape.empty()) {
            EmitOutput(output, escape);
        } else {
            EmitOutput(output, utf8.substr(at, static_cast<std::size_t>(length)));
        }
        at += static_cast<std::size_t>(length);
    }
}

// An anchor keeps a heading's ASCII letters (in lower case, so that anchors
// that differ in case alone never meet), digits, dots and underscores; the
// rest, a blank or a character beyond ASCII, becomes a dash, so that the
// anchor stands unescaped in a link's address.
char AnchorCharacter(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    return kept ? c : '-';
}

}  // namespace

std::string_view PageFileName(std::string_view name) {
    const std::size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
    if (DriveLetterOf(name) != 0) name.remove_prefix(2);
    return name;
}

std::vector<PageSection> PlanPageSections(const std::vector<std::string>& headings) {
    std::vector<PageSection> sections;
    for (const std::string& heading : headings) {
        std::string base;
        for (char c : heading) base += AnchorCharacter(c);
        if (base.empty()) base = "file";
        std::string anchor = base;
        for (int number = 2;; ++number) {
            bool taken = false;
            for (const PageSection& earlier : sections) taken = taken || earlier.Anchor == anchor;
            if (!taken) break;
            anchor = base + "-" + std::to_string(number);
        }
        sections.push_back({heading, anchor});
    }
    return sections;
}

void BeginPage(ShowOutput& output, std::string_view title, const std::vector<PageSection>& sections) {
    EmitOutput(output, kPageStart);
    EmitHtmlText(output, title);
    EmitOutput(output, kStyleStart);
    for (int colour = 0; colour < 16; ++colour) EmitColourRule(output, 'f', colour, "color");
    for (int colour = 0; colour < 8; ++colour) EmitColourRule(output, 'b', colour, "background");
    EmitOutput(output, kStyleEnd);
    EmitHtmlText(output, title);
    EmitOutput(output, "</h1>\n");
    if (sections.size() < 2) return;
    EmitOutput(output, "<nav>\n<ul>\n");
    for (const PageSection& section : sections) {
        EmitOutput(output, "<li><a href=\"#");
        EmitOutput(output, section.Anchor);
        EmitOutput(output, "\">");
        EmitHtmlText(output, section.Heading);
        EmitOutput(output, "</a></li>\n");
    }
    EmitOutput(output, "</ul>\n</nav>\n");
}

void BeginPageSection(ShowOutput& output, const PageSection& section) {
    EmitOutput(output, "<h2 id=\"");
    EmitOutput(output, section.Anchor);
    EmitOutput(output, "\">");
    EmitHtmlText(output, section.Heading);
    // A parser drops the line end that follows <pre>: this one, so that a
    // file that starts with an empty line keeps it.
    EmitOutput(output, "</h2>\n<pre>\n");
}

void EndPageSection(ShowOutput& output) { EmitOutput(output, "</pre>\n"); }

void EndPage(ShowOutput& output) { EmitOutput(output, "</body>\n</html>\n"); }

void EmitHtmlGlyph(ShowOutput& output, std::uint8_t byte) {
    const std::string_view escape = EscapeOf(byte);
    if (!escape.empty()) {
        EmitOutput(output, escape);
        return;
    }
    char utf8[4];
    EmitOutput(output, std::string_view(utf8, Cp437ToUtf8(byte, utf8)));
}

void EmitHtmlColour(ShowOutput& output, int attr) {
    char span[] = "<span class=\"f0 b0\">";
    span[14] = kHexDigits[attr & 0x0F];
    span[17] = kHexDigits[(attr >> 4) & 0x07];
    EmitOutput(output, std::string_view(span, sizeof span - 1));
}

void EndHtmlColour(ShowOutput& output) { EmitOutput(output, "</span>"); }
