// The ways a run ends: the exit code with the screen flushed, and the
// run-time error report.
#include "program_end.h"

#include <string>
#include <unistd.h>

#include "console.h"
#include "system.h"

[[noreturn]] void EndProgram(Console& console, int code) {
    FlushConsole(console, true);
    throw ProgramEnd{code};
}

[[noreturn]] void EndWithRunTimeError(Console& console, int code, std::string_view operation,
                                      std::string_view fileName) {
    char number[4] = {static_cast<char>('0' + code / 100 % 10), static_cast<char>('0' + code / 10 % 10),
                      static_cast<char>('0' + code % 10), 0};
    // The report stands on a line of its own, also after a progress line.
    if (console.Column != 1) LineBreak(console);
    WriteText(console, "Runtime error ");
    WriteText(console, number);
    WriteText(console, " at ");
    WriteText(console, operation);
    WriteText(console, " ");
    WriteText(console, fileName);
    WriteText(console, ".");
    LineBreak(console);
    if (!FlushConsole(console, true)) {
        // Standard output itself failed (a full disk behind a redirection):
        // the report still has to reach the operator.
        std::string line = "Runtime error ";
        line += number;
        line += " at ";
        line.append(operation);
        line += ' ';
        line.append(fileName);
        line += ".\n";
        (void)WriteAll(STDERR_FILENO, line.data(), line.size());
    }
    throw ProgramEnd{code};
}
