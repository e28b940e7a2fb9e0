// Start-up and command line: banner, EZY, help, the run options.
#pragma once

#include "option_table.h"
#include "generator_state.h"

// The options the Linux way (--help, --version, --quiet), read from the
// generator's option table before the start-up sees the other arguments.
void ReadGeneratorCommandLine(int argumentCount, const char* const* arguments, CommandLine& line);

// Answers --help, --version or a refused command line, without the screen:
// the text on standard output, the refusal on standard error. Returns the
// exit code, or -1 when the run goes on.
int AnswerGeneratorCommandLine(const CommandLine& line);

// Whether --quiet was given.
bool IsQuietRun(const CommandLine& line);

// Shows the banner, checks EZY, answers the help request, reads the
// arguments into the run options, refuses a run with nothing to do, and then
// an EZY that names no directory. Ends the program itself where the run stops here.
// The arguments are those the options the Linux way left; `commandLineEmpty`
// tells a command line without any argument, the one that asks for help,
// from one that held only such options.
void StartUp(GeneratorState& state, int argumentCount, const char* const* arguments, bool commandLineEmpty);
