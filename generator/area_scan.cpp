// The area scan: the selection of areas from the configuration, the
// progress line, and the loop over the areas and their records that hands
// each counted file to the outputs.
#include "area_scan.h"

#include "shown_text.h"

namespace {

constexpr std::string_view kDefaultGroups = "ABCDEFGHIJKLMNOPQRSTUVWXY*";
constexpr std::uint8_t kAreaListFlag = 0x10;

// The conditions of the selection, each a question of the area and the run.
bool IsNamed(const GeneratorState&, const AreaRecord& area, std::int64_t) { return !area.AreaName.Empty(); }

// An area above 400 has no record file: it is never listed, whatever the
// other conditions say of it, nor read for a header.
bool HasRecordFile(const GeneratorState&, const AreaRecord&, std::int64_t areaNumber) {
    return areaNumber <= kHighestAreaWithPath;
}

// An area without a record file is kept out by that alone, not counted
// outside the range as well.
bool IsInAreaRange(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber) {
    return !HasRecordFile(state, area, areaNumber) || (state.AreaLow <= areaNumber && areaNumber <= state.AreaHigh);
}

bool IsWithinSecurity(const GeneratorState& state, const AreaRecord& area, std::int64_t) {
    return !IsAboveSecurityCeiling(area, state.Config.MinSecurity);
}

bool IsInGroupSet(const GeneratorState& state, const AreaRecord& area, std::int64_t) {
    for (char entry : state.GroupSet.View())
        if (static_cast<std::uint8_t>(entry) == area.AreaGroup) return true;
    return false;
}

bool AreListsWritten(const GeneratorState& state, const AreaRecord&, std::int64_t) { return !state.HeadersOnly; }

bool IsMarkedForLists(const GeneratorState&, const AreaRecord& area, std::int64_t) {
    return (area.AreaFlags & kAreaListFlag) != 0;
}

// An area is listed when every condition holds. Each one that fails counts
// the area under its tally, where it has one, for the warning of a run that
// lists nothing, which names them in this order. A new condition is a row
// here, and if tallied a count of SelectionTally and its reason in the warning.
struct SelectionCondition {
    bool (*Holds)(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber);
    std::int64_t SelectionTally::*KeptOut;  // nullptr: not tallied
};
constexpr SelectionCondition kSelectionConditions[] = {
    {IsNamed, nullptr},  // an unnamed area is passed over before the tally
    {IsInAreaRange, &SelectionTally::OutsideRange},
    {IsWithinSecurity, &SelectionTally::AboveSecurity},
    {IsInGroupSet, &SelectionTally::OutsideGroups},
    {AreListsWritten, nullptr},  // a run of headers only lists nothing, and warns of nothing
    {IsMarkedForLists, &SelectionTally::NotFlagged},
    {HasRecordFile, &SelectionTally::WithoutPath},
};

// The progress line: "Processing:" and blanks up to column 73 from column
// 5, which erase the previous area's text, the name from column 17 and, for
// a header-only area, "Header-generation only" from column 50.
constexpr int kProgressRow = 5, kProgressColumn = 5, kProgressNameColumn = 17, kHeaderOnlyColumn = 50;
constexpr std::string_view kProgressText = "Processing:                                                          ";

// One row shows the area being read; each area's text erases the previous one.
void ShowProgress(GeneratorState& state, bool headerOnly) {
    Console& screen = state.Screen;
    GotoXY(screen, kProgressColumn, kProgressRow);
    WriteText(screen, kProgressText);
    GotoXY(screen, kProgressNameColumn, kProgressRow);
    WriteText(screen, ShownText(state.Area.AreaName.View(), TextCoding::Cp437, TextCoding::Cp437));
    if (headerOnly) {
        GotoXY(screen, kHeaderOnlyColumn, kProgressRow);
        WriteLine(screen, "Header-generation only");
    }
    // On a terminal the line stands while the area's records are read.
    EndFrame(screen);
}

// A counted file: the scan's own decoded record, with the description the
// lists show for one that has none, and in a listed area its line, built
// once for both lists.
void HandOnFile(GeneratorState& state, FileRecord& file, Handover& handed) {
    file.FileDescription = ShownDescription(file.FileDescription);
    if (handed.AreaListed) BuildFileLine(file, handed.Line);
    CountFileInOutputs(state.Outputs, handed);
}

void ProcessArea(GeneratorState& state, Handover& handed) {
    const int areaNumber = static_cast<int>(state.AreaNumber);
    ShowProgress(state, !state.AreaListed);
    OpenAreaFileRecords(state.Base, state.Screen, state.EzyPath, state.AreaNumber);
    NoteRecordFile(state.Inputs, state.Screen, state.Base.AreaFileRecords, areaNumber);
    handed.Area = &state.Area;
    handed.AreaNumber = areaNumber;
    handed.AreaListed = state.AreaListed;
    if (state.AreaListed) handed.AreaHeadingLine = AreaHeadingLine(state.Area, areaNumber);
    BeginAreaInOutputs(state.Outputs, handed);
    FileRecord file;
    handed.File = &file;
    RecordCursor cursor;
    // The counts stay in locals while the records are read.
    std::int64_t fileCount = 0, byteCount = 0;
    while (ReadFileRecord(state.Base, cursor, file, state.Screen, state.AreaNumber)) {
        ++fileCount;
        byteCount += file.FileSize;
        HandOnFile(state, file, handed);
    }
    handed.File = nullptr;
    CloseAreaFileRecords(state.Base);
    handed.AreaFileCount = fileCount;
    handed.AreaByteCount = byteCount;
    EndAreaInOutputs(state.Outputs, handed);
    // Only the listed areas' files count in the lists' totals.
    if (state.AreaListed) {
        state.TotalFileCount += fileCount;
        state.TotalByteCount += byteCount;
    }
}

}  // namespace

void EnableRunOutputs(GeneratorState& state) {
    EnableOutputs(state.Outputs, OutputSettings{state.Config, state.EzyPath, state.HeaderMode, state.HeadersOnly,
                                                state.CreditUploader});
}

void DeriveGroupSet(GeneratorState& state) {
    const Text<50>& groups = state.Config.FileGroups;
    if (groups.Empty()) {
        Assign(state.GroupSet, kDefaultGroups);
        return;
    }
    // Every character of the setting counts, all 50 if need be, so a set that
    // names every letter and "*" is taken whole.
    state.GroupSet = groups;
    UpperAsciiInPlace(state.GroupSet);
}

void DeriveAreaRange(GeneratorState& state) {
    const Text<7>& numbers = state.Config.AreaNumbers;
    if (numbers.Empty()) {
        state.AreaLow = 0;
        state.AreaHigh = kHighestAreaWithPath;
        return;
    }
    AreaRange range;
    ReadAreaRange(numbers, range);
    state.AreaLow = range.Low;
    state.AreaHigh = range.High;
}

bool SelectArea(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber) {
    for (const SelectionCondition& condition : kSelectionConditions)
        if (!condition.Holds(state, area, areaNumber)) return false;
    return true;
}

void TallySelection(GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber, bool listed) {
    SelectionTally& tally = state.Tally;
    ++tally.Named;
    if (listed) {
        ++tally.Listed;
        return;
    }
    for (const SelectionCondition& condition : kSelectionConditions)
        if (condition.KeptOut != nullptr && !condition.Holds(state, area, areaNumber)) ++(tally.*condition.KeptOut);
}

bool IsAreaProcessed(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber, bool listed) {
    // An area without a record file has no header file either: it is passed
    // over like an area that is not chosen, never given another area's files.
    return IsNamed(state, area, areaNumber) && (listed || state.HeaderMode) && HasRecordFile(state, area, areaNumber);
}

void RunAreaScan(GeneratorState& state) {
    DeriveGroupSet(state);
    DeriveAreaRange(state);
    OpenAreaDefinitions(state.Base, state.Screen, state.EzyPath);
    // Before any output is created: a list named like FILES.EZY or the
    // configuration, or a second name of either, ends the run here.
    state.Inputs.EzyPath = &state.EzyPath;
    NoteInput(state.Inputs, state.Screen, state.Base.AreaDefinitions);
    NoteListTargets(state.Outputs, state.Inputs, state.Screen);
    Handover handed;
    handed.Screen = &state.Screen;
    handed.Inputs = &state.Inputs;
    // A run that passes midnight measures every file against the day it started.
    state.Today = ReadSystemDate();
    handed.Today = state.Today;
    BeginOutputs(state.Outputs, handed, state.Config.BannerFile);
    state.AreaNumber = 0;
    state.TotalFileCount = 0;
    state.TotalByteCount = 0;
    // The end is tested after each record, so an empty FILES.EZY makes one
    // pass whose read delivers nothing.
    do {
        ++state.AreaNumber;
        state.AreaListed = false;
        if (!ReadAreaRecord(state.Base, state.Screen, state.Area)) break;
        if (state.Area.AreaName.Empty()) continue;
        state.AreaListed = SelectArea(state, state.Area, state.AreaNumber);
        TallySelection(state, state.Area, state.AreaNumber, state.AreaListed);
        if (!IsAreaProcessed(state, state.Area, state.AreaNumber, state.AreaListed)) continue;
        ProcessArea(state, handed);
    } while (!AtEndOfAreaDefinitions(state.Base));
    CloseAreaDefinitions(state.Base);
    handed.Area = nullptr;
    handed.TotalFileCount = state.TotalFileCount;
    handed.TotalByteCount = state.TotalByteCount;
    EndOutputs(state.Outputs, handed);
}
