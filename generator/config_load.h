// Loading the configuration named on the command line.
#pragma once

#include "generator_state.h"

// Reads the first 269 bytes of the configuration file into state.Config.
// A missing file ends the run with its message and exit code 0; a short file
// or one that cannot be opened for reading ends it with the run-time error
// report.
void LoadConfiguration(GeneratorState& state);
