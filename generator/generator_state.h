// The list generator's run state: what the program keeps for a whole run.
// Each run creates one zeroed GeneratorState, so tests run the logic in-process.
#pragma once

#include <cstdint>

#include "area_header.h"
#include "console.h"
#include "dos_file.h"
#include "list_config.h"
#include "system.h"
#include "text.h"
#include "top_list.h"

constexpr std::string_view kVersionText = "1.20";

struct GeneratorState {
    Console Screen;

    // Run options, fixed by the start-up and only read afterwards.
    Text<255> EzyPath;
    Text<12> ConfigFileName;
    bool HeaderMode = false;
    bool CreditUploader = false;
    bool HeadersOnly = false;

    // The configuration; all empty and zero when none is loaded.
    ListConfig Config;
    DosFile ConfigFile;

    // The system date the new-files list measures against; read once when the
    // scan starts unless a test has set it beforehand.
    DosDate Today;
    bool TodayFixed = false;

    // The top downloads ranking (whole run) and the area's best file (per area).
    TopTable Top;
    DosFile TopListFile;
    AreaBest Best;
    DosFile HeaderFile;
};

// Runs the whole program on the given arguments (without the program name)
// and returns its exit code.
int RunGenerator(GeneratorState& state, int argumentCount, const char* const* arguments);
