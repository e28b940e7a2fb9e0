// Start-up and command line: banner, EZY, help, the run options.
#pragma once

#include <string_view>
#include <vector>

#include "generator_state.h"

// The options the Linux way, taken out of the arguments before the start-up
// sees them: the first of --help, --version or an unknown option decides the
// run there; --quiet only marks it.
enum class OptionAnswer { Run, Help, Version, Refused };
struct LinuxOptions {
    OptionAnswer Answer = OptionAnswer::Run;
    bool Quiet = false;
    std::string_view Refused;  // the unknown option
    // The other arguments, in their order, for the start-up.
    std::vector<const char*> Arguments;
};

void TakeLinuxOptions(int argumentCount, const char* const* arguments, LinuxOptions& options);

// Answers --help, --version or an unknown option, without the screen: the
// text on standard output, the refusal on standard error. Returns the exit
// code: 0, or kWrongCommandLine for a refusal.
int AnswerLinuxOption(const LinuxOptions& options);

// Shows the banner, checks EZY, answers the help request, reads the
// arguments into the run options, refuses a run with nothing to do, and then
// an EZY that names no directory. Ends the program itself where the run stops here.
// The arguments are those the options the Linux way left; `commandLineEmpty`
// tells a command line without any argument, the one that asks for help,
// from one that held only such options.
void StartUp(GeneratorState& state, int argumentCount, const char* const* arguments, bool commandLineEmpty);
