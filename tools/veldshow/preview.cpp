// Header and list preview: code page 437 and colour codes to a UTF-8 terminal.
#include "preview.h"

#include <memory>

#include "cp437.h"
#include "dos_file.h"
#include "dos_path.h"

namespace {

constexpr std::uint8_t kColourIntroducer = 0x0B;
constexpr std::uint8_t kCtrlZ = 0x1A;

// PC colour numbers in the order of the terminal's ANSI colours.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int LowerHexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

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
    const int foreground = attr & 0x0F;
    const int background = (attr >> 4) & 0x07;
    EmitOutput(output, "\x1b[0;");
    EmitNumber(output, foreground >= 8 ? 90 + kAnsiColour[foreground - 8] : 30 + kAnsiColour[foreground]);
    EmitOutput(output, ";");
    EmitNumber(output, 40 + kAnsiColour[background]);
    EmitOutput(output, "m");
}

void ResetColour(Preview& preview, ShowOutput& output) {
    if (preview.TerminalColoured) EmitOutput(output, "\x1b[0m");
    preview.TerminalColoured = false;
    preview.AttrShown = false;
}

void ShowGlyph(Preview& preview, ShowOutput& output, std::uint8_t byte) {
    if (!preview.Plain && preview.Attr >= 0 && !preview.AttrShown) {
        EmitColour(output, preview.Attr);
        preview.TerminalColoured = true;
        preview.AttrShown = true;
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
    const CodeStage stage = preview.Stage;
    preview.Stage = CodeStage::None;
    if (stage == CodeStage::None) return;
    ShowGlyph(preview, output, kColourIntroducer);
    if (stage == CodeStage::Introducer) return;
    ShowGlyph(preview, output, 'b');
    if (stage == CodeStage::Letter) return;
    ShowGlyph(preview, output, preview.FirstDigit);
}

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

constexpr std::string_view kUsage = "Usage: veldshow [--plain] FILE";

const char* DosErrorText(int error) {
    switch (error) {
        case kFileNotFound: return "file not found";
        case kPathNotFound: return "path not found";
        case kTooManyOpenFiles: return "too many open files";
        case kAccessDenied: return "access denied";
        default: return "read error";
    }
}

void ReportFileError(ShowOutput& output, const char* name, const char* what, int error) {
    std::string message = "veldshow: ";
    message += what;
    message += ' ';
    message += name;
    message += ": ";
    message += DosErrorText(error);
    WriteMessage(output, message);
}

}  // namespace

void PreviewBytes(Preview& preview, ShowOutput& output, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count && !preview.Ended; ++i) PreviewByte(preview, output, bytes[i]);
}

void FinishPreview(Preview& preview, ShowOutput& output) {
    ShowUnfinishedCode(preview, output);
    ResetColour(preview, output);
}

std::string RenderPreview(std::string_view bytes, bool plain) {
    std::string text;
    auto output = std::make_unique<ShowOutput>();
    output->Capture = &text;
    Preview preview;
    preview.Plain = plain;
    PreviewBytes(preview, *output, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    FinishPreview(preview, *output);
    FlushOutput(*output);
    return text;
}

int RunVeldshow(int argumentCount, const char* const* arguments, ShowOutput& output) {
    bool plain = false;
    bool optionsEnded = false;
    const char* name = nullptr;
    for (int i = 0; i < argumentCount; ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && argument == "--help") {
            EmitOutput(output, kUsage);
            EmitOutput(output,
                       "\nShows a header .ASC file or a list file on a UTF-8 terminal as the BBS shows it.\n"
                       "  --plain  without colours\n");
            return FlushOutput(output) ? 0 : 1;
        }
        if (!optionsEnded && argument == "--plain") {
            plain = true;
        } else if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            WriteMessage(output, "veldshow: unknown option ", argument);
            WriteMessage(output, kUsage);
            return 2;
        } else if (name == nullptr) {
            name = arguments[i];
        } else {
            WriteMessage(output, "veldshow: only one file can be shown");
            WriteMessage(output, kUsage);
            return 2;
        }
    }
    if (name == nullptr) {
        WriteMessage(output, kUsage);
        return 2;
    }

    // The name may be a DOS path as the BBS's files use it, found in any letter case.
    HostPath path;
    ResolveDosPath(name, path);
    auto file = std::make_unique<DosFile>();
    const int openError = OpenTextFile(*file, path);
    if (openError != kDosOk) {
        ReportFileError(output, name, "cannot open", openError);
        return 1;
    }
    Preview preview;
    preview.Plain = plain;
    std::uint8_t chunk[4096];
    int readError = kDosOk;
    for (;;) {
        std::size_t got = 0;
        readError = ReadRecord(*file, chunk, sizeof chunk, got);
        if (got > 0) PreviewBytes(preview, output, chunk, got);
        if (readError != kDosOk || got < sizeof chunk) break;
    }
    // What was shown stays shown, and the terminal gets its colours back either way.
    FinishPreview(preview, output);
    CloseFile(*file);
    const bool written = FlushOutput(output);
    if (readError != kDosOk) {
        ReportFileError(output, name, "cannot read", readError);
        return 1;
    }
    if (!written) {
        WriteMessage(output, "veldshow: cannot write to standard output");
        return 1;
    }
    return 0;
}
