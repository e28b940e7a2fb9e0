// What a run tells the operator on standard error beside its screen: a
// setting that made the lists empty.
#pragma once

#include <string>

#include "generator_state.h"

// The warning of a run whose lists were written with no area or no file in
// them, naming what kept the areas out; empty when the run listed a file,
// wrote no lists (no configuration), or admitted nothing on purpose (a
// negative MinSecurity).
std::string NothingListedWarning(const GeneratorState& state);
