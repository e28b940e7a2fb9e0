// Start-up and command line: banner, EZY, help, the run options.
#pragma once

#include "generator_state.h"

// Shows the banner, checks EZY, answers the help request, reads the
// arguments into the run options and refuses a run with nothing to do.
// Ends the program itself where the run stops here.
void StartUp(GeneratorState& state, int argumentCount, const char* const* arguments);
