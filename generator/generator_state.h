// The list generator's run state: what the program keeps for a whole run.
// Each run creates one zeroed GeneratorState, so tests run the logic in-process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "dos_file.h"
#include "file_base.h"
#include "list_config.h"
#include "outputs.h"
#include "run_inputs.h"
#include "system.h"
#include "text.h"

// How many named areas each condition of the selection kept out of the
// lists (an area may fail several), for the warning of a run that lists nothing.
struct SelectionTally {
    std::int64_t Named = 0;
    std::int64_t Listed = 0;
    std::int64_t OutsideRange = 0;
    std::int64_t AboveSecurity = 0;
    std::int64_t OutsideGroups = 0;
    std::int64_t NotFlagged = 0;
    std::int64_t WithoutPath = 0;  // numbered above 400
};

struct GeneratorState {
    Console Screen;
    // The directories the run's lookups have read, for this run alone. Its
    // tables are touched only as they are used, not zeroed with the state.
    std::unique_ptr<DirectoryCache> Directories{new DirectoryCache};

    // Run options, fixed by the start-up and only read afterwards.
    Text<255> EzyPath;
    Text<12> ConfigFileName;
    bool HeaderMode = false;
    bool CreditUploader = false;
    bool HeadersOnly = false;

    // The configuration; all empty and zero when none is loaded.
    ListConfig Config;
    ConfigFileChoice ConfigChoice;
    DosFile ConfigFile;

    // The selection derived from the configuration before the scan.
    Text<50> GroupSet;  // admitted AreaGroup bytes
    std::int16_t AreaLow = 0;
    std::int16_t AreaHigh = 0;

    // The system date the new-files list measures against; read once when the scan starts.
    DosDate Today;

    // FILES.EZY and the record file of the area being processed, and the
    // area record read last.
    FileBase Base;
    AreaRecord Area;

    // The scan's position and counters. The counts are exact whatever the
    // size of the file base, so they are kept in 64 bits.
    std::int64_t AreaNumber = 0;
    bool AreaListed = false;
    std::int64_t TotalFileCount = 0;
    std::int64_t TotalByteCount = 0;

    // The outputs, each with its own state, and which of them this run writes.
    RunOutputs Outputs;
    // What the run has read, which no output may replace.
    RunInputs Inputs;

    SelectionTally Tally;
    // Lines for standard error once the screen is done: the arguments the
    // run does not use.
    std::vector<std::string> Notices;
};

// Runs the whole program on the given arguments (without the program name)
// and returns its exit code.
int RunGenerator(GeneratorState& state, int argumentCount, const char* const* arguments);
