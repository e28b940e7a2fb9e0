// The area scan and the area selection.
#include "area_scan.h"

namespace {

constexpr std::string_view kDefaultGroups = "ABCDEFGHIJKLMNOPQRSTUVWXY*";
constexpr std::uint8_t kAreaListFlag = 0x10;
constexpr std::string_view kNoDescription = "Not Described Yet";

bool InGroupSet(const GeneratorState& state, std::uint8_t group) {
    for (char entry : state.GroupSet.View())
        if (static_cast<std::uint8_t>(entry) == group) return true;
    return false;
}

// AreaSecurity unsigned, MinSecurity signed, compared as whole numbers: a
// negative ceiling admits no area.
bool IsAboveSecurityCeiling(const GeneratorState& state, const AreaRecord& area) {
    return static_cast<int>(area.AreaSecurity) > static_cast<int>(state.Config.MinSecurity);
}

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
    WriteText(screen, state.Area.AreaName.View());
    if (headerOnly) {
        GotoXY(screen, kHeaderOnlyColumn, kProgressRow);
        WriteLine(screen, "Header-generation only");
    }
    // On a terminal the line stands while the area's records are read.
    EndFrame(screen);
}

// ---- The outputs' steps, called for the enabled outputs in their order ----

// Before the scan: the lists are created, the banner copied into both, and
// the new-files list's head written.
void StartOutputs(GeneratorState& state) {
    const ListConfig& config = state.Config;
    for (int i = 0; i < state.EnabledCount; ++i) {
        switch (state.Enabled[i]) {
            case OutputKind::CompleteList: CreateCompleteList(state.Complete, state.Screen, config.OutputList); break;
            case OutputKind::NewFilesList: CreateListOutput(state.NewFiles.List, state.Screen, config.NewFilesList); break;
            case OutputKind::AreaHeaders:
            case OutputKind::TopList: break;
        }
    }
    if (!IsOutputEnabled(state, OutputKind::CompleteList)) return;
    const bool newFiles = IsOutputEnabled(state, OutputKind::NewFilesList);
    CopyBanner(state.Complete, newFiles ? &state.NewFiles.List : nullptr, config.BannerFile);
    if (newFiles) WriteNewFilesHead(state.NewFiles);
}

// An area begins, its record file open. What each of its counted files
// goes to is decided here, once for the area's records.
void BeginAreaInOutputs(GeneratorState& state, int areaNumber) {
    FileSteps& steps = state.Steps;
    steps = FileSteps{};
    for (int i = 0; i < state.EnabledCount; ++i) {
        switch (state.Enabled[i]) {
            case OutputKind::AreaHeaders:
                ClearAreaBest(state.Headers);
                steps.TrackAreaBest = true;
                break;
            case OutputKind::CompleteList:
                if (state.AreaListed) WriteAreaHeading(state.Complete, state.Area, areaNumber);
                steps.WriteFileLine = state.AreaListed;
                break;
            // A day count of 0 lists no file: nothing is offered.
            case OutputKind::NewFilesList: steps.OfferNewFile = state.AreaListed && state.NewFiles.Days != 0; break;
            // Nor does a ranking of no entries take any. The top list, which
            // every caller may fetch, never names a file of an area above the
            // security ceiling, header-only under /HEADER as it may be.
            case OutputKind::TopList:
                steps.RankFile = state.Top.Entries > 0 && !IsAboveSecurityCeiling(state, state.Area);
                break;
        }
    }
}

// A file is counted: it goes to the outputs in the order of a file's steps.
// This runs for every record, so each step is one test and a plain call.
void CountFileInOutputs(GeneratorState& state) {
    const FileRecord& file = state.File;
    const FileSteps& steps = state.Steps;
    if (steps.WriteFileLine) WriteFileLine(state.Complete, file);
    if (steps.OfferNewFile)
        OfferNewFile(state.NewFiles, file.FileDate, state.Complete.FileLine, state.Complete.AreaHeadingLine);
    if (steps.RankFile) RankFile(state.Top, file);
    if (steps.TrackAreaBest) TrackAreaBest(state.Headers, file);
}

// An area ends, its record file closed: the header, then the area's totals.
void EndAreaInOutputs(GeneratorState& state, int areaNumber) {
    for (int i = 0; i < state.EnabledCount; ++i) {
        switch (state.Enabled[i]) {
            case OutputKind::AreaHeaders:
                WriteAreaHeader(state.Headers, state.Screen, state.Area, areaNumber, state.AreaFileCount,
                                state.AreaByteCount);
                break;
            case OutputKind::CompleteList:
                if (state.AreaListed) WriteAreaTotals(state.Complete, state.AreaFileCount, state.AreaByteCount);
                break;
            case OutputKind::NewFilesList: EndNewFilesArea(state.NewFiles); break;
            case OutputKind::TopList: break;
        }
    }
}

// The run ends: each list gets its end and takes its target's place, the
// top list last.
void EndRunInOutputs(GeneratorState& state) {
    for (int i = 0; i < state.EnabledCount; ++i) {
        switch (state.Enabled[i]) {
            case OutputKind::AreaHeaders: break;
            case OutputKind::CompleteList:
                FinishCompleteList(state.Complete, state.TotalFileCount, state.TotalByteCount);
                CommitOutput(state.Complete.List);
                break;
            case OutputKind::NewFilesList:
                FinishNewFilesList(state.NewFiles);
                CommitOutput(state.NewFiles.List);
                break;
            case OutputKind::TopList: WriteTopList(state.Top, state.Screen); break;
        }
    }
}

// Step by step what one counted file goes through before the outputs see it.
void HandOnFile(GeneratorState& state) {
    FileRecord& file = state.File;
    ++state.AreaFileCount;
    state.AreaByteCount += file.FileSize;
    if (state.AreaListed) {
        ++state.TotalFileCount;
        state.TotalByteCount += file.FileSize;
    }
    // The date is decoded where it is used: by the file's line and the new-files list's age test.
    // Written into the record's bytes, so that every output, the ranking and
    // the area header included, shows the replacement.
    if (GetFileDescription(file).empty())
        PutTextView<kFileDescriptionCapacity>(file.Bytes, kFileDescriptionOffset, kNoDescription);
    CountFileInOutputs(state);
}

void ProcessArea(GeneratorState& state) {
    const int areaNumber = static_cast<int>(state.AreaNumber);
    ShowProgress(state, !state.AreaListed);
    state.AreaFileCount = 0;
    state.AreaByteCount = 0;
    OpenAreaFileRecords(state);
    BeginAreaInOutputs(state, areaNumber);
    FileCursor cursor;
    while (ReadFileRecord(state, cursor)) HandOnFile(state);
    CloseAreaFileRecords(state);
    EndAreaInOutputs(state, areaNumber);
}

}  // namespace

void EnableOutputs(GeneratorState& state) {
    const ListConfig& config = state.Config;
    state.EnabledCount = 0;
    if (state.HeaderMode) {
        state.Enabled[state.EnabledCount++] = OutputKind::AreaHeaders;
        state.Headers.EzyPath = state.EzyPath;
        state.Headers.CreditUploader = state.CreditUploader;
    }
    // Without a configuration every name is empty: header files only.
    if (state.HeadersOnly) return;
    state.Enabled[state.EnabledCount++] = OutputKind::CompleteList;
    if (!config.NewFilesList.Empty()) {
        state.Enabled[state.EnabledCount++] = OutputKind::NewFilesList;
        state.NewFiles.Days = config.NewFilesDays;
    }
    if (!config.TopList.Empty()) {
        state.Enabled[state.EnabledCount++] = OutputKind::TopList;
        state.Top.Name = config.TopList;
        state.Top.Entries = config.TopEntries > kMostRankedEntries ? kMostRankedEntries : config.TopEntries;
    }
}

bool IsOutputEnabled(const GeneratorState& state, OutputKind kind) {
    for (int i = 0; i < state.EnabledCount; ++i)
        if (state.Enabled[i] == kind) return true;
    return false;
}

void AbandonOutputs(GeneratorState& state) {
    AbandonOutput(state.Headers.File);
    AbandonOutput(state.Complete.List);
    AbandonOutput(state.NewFiles.List);
    AbandonOutput(state.Top.List);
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
           !IsAboveSecurityCeiling(state, area) &&
           InGroupSet(state, area.AreaGroup) && !state.HeadersOnly && (area.AreaFlags & kAreaListFlag) != 0 &&
           areaNumber <= kHighestAreaWithPath;
}

void TallySelection(GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber, bool listed) {
    SelectionTally& tally = state.Tally;
    ++tally.Named;
    if (listed) {
        ++tally.Listed;
        return;
    }
    // An area above 400 is never listed, whatever the range says of it.
    const bool hasPath = areaNumber <= kHighestAreaWithPath;
    if (hasPath && (areaNumber < state.AreaLow || areaNumber > state.AreaHigh)) ++tally.OutsideRange;
    if (IsAboveSecurityCeiling(state, area)) ++tally.AboveSecurity;
    if (!InGroupSet(state, area.AreaGroup)) ++tally.OutsideGroups;
    if ((area.AreaFlags & kAreaListFlag) == 0) ++tally.NotFlagged;
    if (!hasPath) ++tally.WithoutPath;
}

bool IsAreaProcessed(const GeneratorState& state, const AreaRecord& area, std::int64_t areaNumber, bool listed) {
    // An area above 400 has no record file and no header file: it is passed
    // over like an area that is not chosen, never given another area's files.
    return !area.AreaName.Empty() && (listed || state.HeaderMode) && areaNumber <= kHighestAreaWithPath;
}

void RunAreaScan(GeneratorState& state) {
    DeriveGroupSet(state);
    DeriveAreaRange(state);
    OpenAreaDefinitions(state);
    StartOutputs(state);
    // A run that passes midnight measures every file against the day it started.
    state.Today = ReadSystemDate();
    SetNewFilesToday(state.NewFiles, state.Today);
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
        TallySelection(state, state.Area, state.AreaNumber, state.AreaListed);
        if (!IsAreaProcessed(state, state.Area, state.AreaNumber, state.AreaListed)) continue;
        ProcessArea(state);
    } while (!AtEndOfFile(state.AreaDefinitions));
    CloseAreaDefinitions(state);
    EndRunInOutputs(state);
}
