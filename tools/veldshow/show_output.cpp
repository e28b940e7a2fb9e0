// Standard output and standard error of the preview tool, written through the platform layer.
#include "show_output.h"

#include <cstring>
#include <unistd.h>

#include "dos_file.h"
#include "shown_text.h"
#include "system.h"

void EmitOutput(ShowOutput& output, std::string_view bytes) {
    while (!bytes.empty()) {
        if (output.OutLength == sizeof output.Out) FlushOutput(output);
        std::size_t part = sizeof output.Out - output.OutLength;
        if (part > bytes.size()) part = bytes.size();
        std::memcpy(output.Out + output.OutLength, bytes.data(), part);
        output.OutLength += part;
        bytes.remove_prefix(part);
    }
}

bool FlushOutput(ShowOutput& output) {
    if (output.OutLength > 0 && !output.OutputFailed) {
        if (output.File != nullptr) {
            output.FileError = WriteBytes(*output.File, std::string_view(output.Out, output.OutLength));
            output.OutputFailed = output.FileError != kDosOk;
        } else if (output.Capture != nullptr) {
            output.Capture->append(output.Out, output.OutLength);
        } else {
            output.OutputFailed = !WriteAll(STDOUT_FILENO, output.Out, output.OutLength);
        }
    }
    // Once a write failed, later text is dropped: the run reports the failure.
    output.OutLength = 0;
    return !output.OutputFailed;
}

void WriteMessage(ShowOutput& output, std::string_view message, std::string_view detail) {
    // Names and arguments in it reach the terminal as text, never as commands.
    std::string line = ShownText(std::string(message) + std::string(detail), TextCoding::Utf8, TextCoding::Utf8);
    line += '\n';
    if (output.ErrorCapture != nullptr) {
        output.ErrorCapture->append(line);
        return;
    }
    // Nothing is left to tell if standard error itself fails.
    (void)WriteAll(STDERR_FILENO, line.data(), line.size());
}

bool OutputTakesColours(const ShowOutput& output) {
    if (output.Capture != nullptr || output.File != nullptr || !IsTerminal(STDOUT_FILENO)) return false;
    const char* noColour = ReadEnvironment("NO_COLOR");
    if (noColour != nullptr && *noColour != 0) return false;
    const char* term = ReadEnvironment("TERM");
    return term != nullptr && std::string_view(term) != "dumb";
}
