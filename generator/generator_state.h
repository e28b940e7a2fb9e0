// The list generator's run state: what the program keeps for a whole run.
// Each run creates one zeroed GeneratorState, so tests run the logic in-process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "area_header.h"
#include "complete_list.h"
#include "console.h"
#include "dos_file.h"
#include "file_base.h"
#include "list_config.h"
#include "new_files_list.h"
#include "system.h"
#include "text.h"
#include "top_list.h"

// The outputs, in the order the scan calls them: a header is written before
// its area's totals in the complete list, the new-files list takes its lines
// from the complete list, and the top list comes last.
enum class OutputKind : std::uint8_t { AreaHeaders, CompleteList, NewFilesList, TopList };
constexpr int kOutputKinds = 4;

// What a counted file of the current area goes to, in this order; decided
// when the area begins.
struct FileSteps {
    bool WriteFileLine = false;  // a listed area: the complete list
    bool OfferNewFile = false;   // and the new-files list, when it lists any day
    bool RankFile = false;       // the top list's ranking, when it ranks any entry
    bool TrackAreaBest = false;  // the area header's best file
};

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
    // The directories the run's lookups have read, for this run alone.
    DirectoryCache Directories;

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

    // The file base: FILES.EZY, open for the whole scan, and the record file
    // of the area being processed, with one buffer for each kind of record.
    // A file record is read where it lies in the file's buffer; FileBytes
    // takes one that straddles two reads.
    DosFile AreaDefinitions;
    DosFile AreaFileRecords;
    AreaRecord Area;
    FileRecord File;
    std::uint8_t FileBytes[kFileRecordSize] = {};

    // The scan's position and counters. The counts are exact whatever the
    // size of the file base, so they are kept in 64 bits.
    std::int64_t AreaNumber = 0;
    bool AreaListed = false;
    std::int64_t AreaFileCount = 0;
    std::int64_t AreaByteCount = 0;
    std::int64_t TotalFileCount = 0;
    std::int64_t TotalByteCount = 0;

    // The outputs, each with its own state, and those this run writes, in
    // the order of OutputKind; decided once the configuration is loaded.
    AreaHeaders Headers;
    CompleteList Complete;
    NewFilesList NewFiles;
    TopList Top;
    OutputKind Enabled[kOutputKinds] = {};
    int EnabledCount = 0;
    FileSteps Steps;

    SelectionTally Tally;
    // Lines for standard error once the screen is done: the arguments the
    // run does not use.
    std::vector<std::string> Notices;
};

// Runs the whole program on the given arguments (without the program name)
// and returns its exit code.
int RunGenerator(GeneratorState& state, int argumentCount, const char* const* arguments);
