// How a run ends: the normal end and a message's exit code, and the run-time
// error report; each throws ProgramEnd (program_exit.h) with the exit code.
#pragma once

#include <string_view>

#include "program_exit.h"

struct Console;
struct DosFile;

// The exit code of a wrong command line: EX_USAGE of sysexits.h, since 2
// already means run-time error 2 (file not found).
constexpr int kWrongCommandLine = 64;

// Flushes the screen and ends the run with `code`.
[[noreturn]] void EndProgram(Console& console, int code);

// The run-time error report: "Runtime error " + three digits + " at " +
// location + "." on one line of standard output, never wrapped; the exit
// code is the number. The location names the operation and the file, and
// the system's reason when there is one: "create ALLFILES.LST: Permission denied".
// A `cause`, when given, follows the report on a line of its own.
[[noreturn]] void EndWithRunTimeError(Console& console, int code, std::string_view operation,
                                      std::string_view fileName, std::string_view reason = {},
                                      std::string_view cause = {});

// The report for a failed operation on `file`: its name and the reason the
// file layer kept for the failure.
[[noreturn]] void EndWithFileError(Console& console, int code, std::string_view operation, const DosFile& file);
