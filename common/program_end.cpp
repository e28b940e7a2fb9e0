// The ways a run ends: the exit code with the screen flushed, and the
// run-time error report.
#include "program_end.h"

#include <string>
#include <unistd.h>

#include "console.h"
#include "dos_file.h"
#include "shown_text.h"
#include "system.h"

[[noreturn]] void EndProgram(Console& console, int code) {
    FlushConsole(console, true);
    throw ProgramEnd{code};
}

[[noreturn]] void EndWithRunTimeError(Console& console, int code, std::string_view operation,
                                      std::string_view fileName, std::string_view reason, std::string_view cause) {
    std::string line = "Runtime error ";
    line += static_cast<char>('0' + code / 100 % 10);
    line += static_cast<char>('0' + code / 10 % 10);
    line += static_cast<char>('0' + code % 10);
    line += " at ";
    line.append(operation);
    line += ' ';
    // A name, and a reason that may hold one, in the screen's code page with
    // their control characters shown.
    line += ShownText(fileName, TextCoding::Utf8, TextCoding::Cp437);
    if (!reason.empty()) {
        line += ": ";
        line += ShownText(reason, TextCoding::Utf8, TextCoding::Cp437);
    }
    line += '.';
    // One line, also after a progress line and however long the path, so
    // that a log search for the report or the file finds it.
    WriteWholeLine(console, line);
    // The cause line may name files too.
    const std::string shownCause = ShownText(cause, TextCoding::Utf8, TextCoding::Cp437);
    if (!cause.empty()) WriteWholeLine(console, shownCause);
    if (!FlushConsole(console, true)) {
        // Standard output itself failed (a full disk behind a redirection):
        // the report still has to reach the operator.
        std::string text = ShownText(line, TextCoding::Cp437, TextCoding::Utf8);
        text += '\n';
        if (!cause.empty()) text.append(ShownText(shownCause, TextCoding::Cp437, TextCoding::Utf8)).append("\n");
        (void)WriteAll(STDERR_FILENO, text.data(), text.size());
    }
    throw ProgramEnd{code};
}

[[noreturn]] void EndWithFileError(Console& console, int code, std::string_view operation, const DosFile& file) {
    const char* reason = FailureReason(file);
    EndWithRunTimeError(console, code, operation, file.Name, reason != nullptr ? reason : "");
}
