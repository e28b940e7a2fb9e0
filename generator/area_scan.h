// The area scan: the one loop over FILES.EZY that chooses the areas, shows
// the progress, reads each chosen area's file records and hands every
// counted file to the outputs.
#pragma once

#include <cstdint>

#include "generator_state.h"

// Decides which outputs the run writes, once the configuration is loaded.
void EnableRunOutputs(GeneratorState& state);

// The admitted group letters: FileGroups upper-cased, or "A" to "Y" and "*"
// when it is empty.
void DeriveGroupSet(GeneratorState& state);

// AreaLow and AreaHigh from AreaNumbers ("1-150", "5", "-150", ...); 0 to 400 when it is empty.
void DeriveAreaRange(GeneratorState& state);

// Whether the area's files go into the lists.
bool SelectArea(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber);

// Counts the named area in state.Tally under each condition that keeps it
// out of the lists.
void TallySelection(GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber, bool listed);

// Whether the area is read at all: listed, or named under /HEADER. Only
// areas that have a record file can be.
bool IsAreaProcessed(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber, bool listed);

// The rest of the run after the configuration load: selection values,
// FILES.EZY, the lists, the scan, the footers and the top list.
void RunAreaScan(GeneratorState& state);
