// The area scan and the area selection.
#include "area_scan.h"

#include "complete_list.h"
#include "new_files_list.h"

namespace {

constexpr std::string_view kDefaultGroups = "ABCDEFGHIJKLMNOPQRSTUVWXY*";
constexpr std::uint8_t kAreaListFlag = 0x10;
constexpr std::string_view kNoDescription = "Not Described Yet";

bool InGroupSet(const GeneratorState& state, std::uint8_t group) {
    for (char entry : state.GroupSet.View())
        if (static_cast<std::uint8_t>(entry) == group) return true;
    return false;
}

// Row 5 shows the area being read; each area's text erases the previous one.
void ShowProgress(GeneratorState& state, bool headerOnly) {
    Console& screen = state.Screen;
    GotoXY(screen, 5, 5);
    WriteText(screen, "Processing:                                                          ");
    GotoXY(screen, 17, 5);
    WriteText(screen, state.Area.AreaName.View());
    if (headerOnly) {
        GotoXY(screen, 50, 5);
        WriteLine(screen, "Header-generation only");
    }
    // On a terminal the line stands while the area's records are read.
    EndFrame(screen);
}

// Step by step what one counted file goes through, in the order the outputs expect.
void HandOnFile(GeneratorState& state) {
    FileRecord& file = state.File;
    const ListConfig& config = state.Config;
    ++state.AreaFileCount;
    state.AreaByteCount += file.FileSize;
    if (state.AreaListed) {
        ++state.TotalFileCount;
        state.TotalByteCount += file.FileSize;
    }
    FileDay day;
    std::optional<FileDay> date;
    if (DecodeFileDate(file.FileDate, day)) date = day;
    // Every output, the ranking and the area header included, shows the replacement.
    if (file.FileDescription.Empty()) Assign(file.FileDescription, kNoDescription);
    if (state.AreaListed) {
        WriteFileLine(state, file, date);
        if (!config.NewFilesList.Empty() && config.NewFilesDays != 0)
            OfferNewFile(state, date, state.FileLine, state.AreaHeadingLine);
    }
    if (!config.TopList.Empty() && config.TopEntries != 0) RankFile(state, file);
    if (state.HeaderMode) TrackAreaBest(state, file);
}

void ProcessArea(GeneratorState& state) {
    const AreaRecord& area = state.Area;
    const int areaNumber = static_cast<int>(state.AreaNumber);
    ShowProgress(state, !state.AreaListed);
    state.AreaFileCount = 0;
    state.AreaByteCount = 0;
    ClearAreaBest(state);
    OpenAreaFileRecords(state);
    if (state.AreaListed) WriteAreaHeading(state, area, areaNumber);
    while (ReadFileRecord(state)) HandOnFile(state);
    CloseAreaFileRecords(state);
    Text<24> fileCount;
    AppendDecimal(fileCount, state.AreaFileCount);
    Text<24> byteCount;
    AppendDecimal(byteCount, state.AreaByteCount);
    if (state.HeaderMode) WriteAreaHeader(state, area, areaNumber, state.AreaFileCount, state.AreaByteCount);
    if (state.AreaListed) WriteAreaTotals(state, fileCount.View(), byteCount.View());
    EndNewFilesArea(state);
}

}  // namespace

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
    // Only the first "-" separates the bounds; later ones are dropped.
    Text<7> collected;
    bool separatorSeen = false;
    for (char c : numbers.View()) {
        if (c != '-') {
            Append(collected, c);
        } else if (!separatorSeen) {
            state.AreaLow = ParseNumber16(collected.View());
            collected.Length = 0;
            separatorSeen = true;
        }
    }
    if (!separatorSeen) state.AreaLow = ParseNumber16(collected.View());
    state.AreaHigh = ParseNumber16(collected.View());
}

bool SelectArea(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber) {
    return !area.AreaName.Empty() && state.AreaLow <= areaNumber && areaNumber <= state.AreaHigh &&
           static_cast<int>(area.AreaSecurity) <= static_cast<int>(state.Config.MinSecurity) &&
           InGroupSet(state, area.AreaGroup) && !state.HeadersOnly && (area.AreaFlags & kAreaListFlag) != 0 &&
           areaNumber <= kHighestAreaWithPath;
}

bool IsAreaProcessed(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber, bool listed) {
    // An area above 400 has no record file and no header file: it is passed
    // over like an area that is not chosen, never given another area's files.
    return !area.AreaName.Empty() && (listed || state.HeaderMode) && areaNumber <= kHighestAreaWithPath;
}

void RunAreaScan(GeneratorState& state) {
    const ListConfig& config = state.Config;
    DeriveGroupSet(state);
    DeriveAreaRange(state);
    OpenAreaDefinitions(state);
    if (!state.HeadersOnly) {
        StartLists(state);
        if (!config.NewFilesList.Empty()) WriteNewFilesHead(state);
    }
    // A run that passes midnight measures every file against the day it started.
    if (!state.TodayFixed) state.Today = ReadSystemDate();
    state.AreaNumber = 0;
    state.TotalFileCount = 0;
    state.TotalByteCount = 0;
    // The end is tested after each record, so an empty FILES.EZY makes one
    // pass whose read delivers nothing.
    do {
        ++state.AreaNumber;
        state.AreaListed = false;
        if (!ReadAreaRecord(state)) break;
        if (state.Area.AreaName.Empty()) continue;
        state.AreaListed = SelectArea(state, state.Area, state.AreaNumber);
        if (!IsAreaProcessed(state, state.Area, state.AreaNumber, state.AreaListed)) continue;
        ProcessArea(state);
    } while (!AtEndOfFile(state.AreaDefinitions));

    if (!state.HeadersOnly) {
        FinishCompleteList(state, state.TotalFileCount, state.TotalByteCount);
        if (!config.NewFilesList.Empty()) FinishNewFilesList(state);
        CloseList(state, state.CompleteList);
        if (!config.NewFilesList.Empty()) CloseList(state, state.NewFilesList);
    }
    CloseAreaDefinitions(state);
    if (!config.TopList.Empty()) WriteTopList(state);
}
