// The ways a run ends: the exit code with the screen flushed, and the
// run-time error report.
#include "program_end.h"

#include <string>
#include <unistd.h>

#include "console.h"
#include "dos_file.h"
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
    line.append(fileName);
    if (!reason.empty()) {
        line += ": ";
        line.append(reason);
    }
    line += '.';
    // One line, also after a progress line and however long the path, so
    // that a log search for the report or the file finds it.
    WriteWholeLine(console, line);
    if (!cause.empty()) WriteWholeLine(console, cause);
    if (!FlushConsole(console, true)) {
        // Standard output itself failed (a full disk behind a redirection):
        // the report still has to reach the operator.
        line += '\n';
        if (!cause.empty()) line.append(cause).append("\n");
        (void)WriteAll(STDERR_FILENO, line.data(), line.size());
    }
    throw ProgramEnd{code};
}

[[noreturn]] void EndWithFileError(Console& console, int code, std::string_view operation, const DosFile& file) {
    const char* reason = FailureReason(file);
    EndWithRunTimeError(console, code, operation, file.Name, reason != nullptr ? reason : "");
}
