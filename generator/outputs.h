// The generator's outputs as one table: each output is a row with its name,
// whether this run writes it (decided once the configuration is loaded) and
// its steps, plain functions over its own state. The scan calls a step of
// every output that is on, in the step's own order, and hands each the same
// Handover: the area, the counted file, and the lines built once for both lists.
#pragma once

#include <cstdint>
#include <string_view>

#include "area_header.h"
#include "complete_list.h"
#include "dos_file.h"
#include "list_config.h"
#include "new_files_list.h"
#include "run_inputs.h"
#include "top_list.h"

// What decides which outputs a run writes, and their settings.
struct OutputSettings {
    const ListConfig& Config;
    const Text<255>& EzyPath;
    bool HeaderMode = false;      // /HEADER
    bool HeadersOnly = false;     // no configuration: header files only
    bool CreditUploader = false;  // not /NOUPL
};

// What the run hands to the outputs' steps; each step reads the fields of its moment.
struct Handover {
    Console* Screen = nullptr;
    RunInputs* Inputs = nullptr;  // what the run has read, which no output may replace
    DosDate Today;                // the day the new files are measured against
    std::string_view BannerLine;  // a banner line

    // The area being processed, its heading line when it is listed, and its
    // counts once it ends.
    const AreaRecord* Area = nullptr;
    int AreaNumber = 0;
    bool AreaListed = false;
    Text<kListWidth> AreaHeadingLine;
    std::int64_t AreaFileCount = 0;
    std::int64_t AreaByteCount = 0;

    // The counted file and, in a listed area, its line.
    const FileRecord* File = nullptr;
    FileLine Line;

    // The listed areas' totals, at the run's end.
    std::int64_t TotalFileCount = 0;
    std::int64_t TotalByteCount = 0;
};

constexpr int kOutputCount = 4;

// Each output's own state, the run's banner file, and which outputs are on.
struct RunOutputs {
    AreaHeaders Headers;
    CompleteList Complete;
    NewFilesList NewFiles;
    TopList Top;
    DosFile Banner;
    // The file the run's commit goes through, naming the output that failed.
    OutputFile Commit;
    bool On[kOutputCount] = {};
    // The outputs that take the current area's counted files, decided when it begins.
    bool TakesFiles[kOutputCount] = {};
};

// Decides once which outputs the run writes and gives each its settings.
void EnableOutputs(RunOutputs& outputs, const OutputSettings& settings);

// The output of that name is on; false for a name no row has.
bool IsOutputOn(const RunOutputs& outputs, std::string_view name);

// The targets of the lists the configuration names, known to the run's
// inputs before any list is created; a target that is an input ends the run.
void NoteListTargets(const RunOutputs& outputs, RunInputs& inputs, Console& screen);

// The run begins: the lists are created, the banner named by `bannerName`
// copied into those that take it ("N" or an empty name: no banner), and
// their heads written.
void BeginOutputs(RunOutputs& outputs, const Handover& handed, const Text<50>& bannerName);

// An area begins, its record file open; each output decides whether it
// takes the area's counted files.
void BeginAreaInOutputs(RunOutputs& outputs, const Handover& handed);

// A file is counted.
void CountFileInOutputs(RunOutputs& outputs, const Handover& handed);

// An area ends, its record file closed.
void EndAreaInOutputs(RunOutputs& outputs, const Handover& handed);

// The run ends: each list gets its end, and then every output finished in
// the run takes its target's place.
void EndOutputs(RunOutputs& outputs, const Handover& handed);

// Drops every output that was not committed: its target stays as it was
// before the run. Every way a run ends other than success passes here.
void AbandonOutputs(RunOutputs& outputs);
