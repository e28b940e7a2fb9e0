// Keeping every output of a run off its inputs.
#include "run_inputs.h"

#include <string>

#include "program_end.h"

namespace {

// The report names the output; the cause line after it names both, and
// what the other file is: one the run reads, or the record file of an area
// (`area`, 0: none), which the run may not even read.
[[noreturn]] void RefuseInputAsOutput(Console& screen, std::string_view output, std::string_view input, int area = 0) {
    std::string cause(output);
    cause += " is the same file as ";
    cause.append(input);
    cause += area == 0 ? ", which the run reads." : ", the record file of area " + std::to_string(area) + ".";
    EndWithRunTimeError(screen, kAccessDenied, "create", output, "one of the run's inputs", cause);
}

// Ends the run when `identity`, an input's (the record file of `area`, or
// 0), is a list's target.
void CheckAgainstLists(const RunInputs& inputs, Console& screen, const FileIdentity& identity, std::string_view name,
                       int area = 0) {
    for (int i = 0; i < inputs.ListCount; ++i)
        if (SameFile(inputs.List[i], identity)) RefuseInputAsOutput(screen, inputs.ListName[i], name, area);
}

std::size_t RecordSlotOf(const FileIdentity& identity) {
    const std::uint64_t mixed = (identity.Inode ^ (identity.Device * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(mixed >> 32) & (RunInputs::kRecordSlots - 1);
}

std::size_t NextRecordSlot(std::size_t slot) { return (slot + 1) & (RunInputs::kRecordSlots - 1); }

// Notes the record file of `area`, which it has, in the slots.
void IndexRecordFile(RunInputs& inputs, int area) {
    std::size_t slot = RecordSlotOf(inputs.Records[area - 1]);
    while (inputs.RecordSlot[slot] != 0) slot = NextRecordSlot(slot);
    inputs.RecordSlot[slot] = static_cast<std::int16_t>(area);
}

// The lowest area whose record file `identity` is, or 0.
int FindRecordFile(const RunInputs& inputs, const FileIdentity& identity) {
    int found = 0;
    for (std::size_t slot = RecordSlotOf(identity); inputs.RecordSlot[slot] != 0; slot = NextRecordSlot(slot)) {
        const int area = inputs.RecordSlot[slot];
        if (inputs.HasRecord[area - 1] && SameFile(inputs.Records[area - 1], identity) && (found == 0 || area < found))
            found = area;
    }
    return found;
}

// The record file of every area 1 to 400 that has one, once per run. A
// target's own name cannot tell: a second name (a hard link) or a symbolic
// link on either side makes any file the record file of any area, so the
// record files themselves are looked at. A hundred without its directory
// has none, and is passed over whole instead of looked up area by area.
void LookAtRecordFiles(RunInputs& inputs) {
    if (inputs.RecordsLookedAt || inputs.EzyPath == nullptr) return;
    inputs.RecordsLookedAt = true;
    for (int first = 1; first <= kHighestAreaWithPath; first += kAreasPerDirectory) {
        HostPath directory;
        if (!AreaDirectoryPath(*inputs.EzyPath, first, directory) || !IsDirectory(directory)) continue;
        for (int area = first; area < first + kAreasPerDirectory && area <= kHighestAreaWithPath; ++area) {
            if (inputs.HasRecord[area - 1]) continue;
            HostPath record;
            PathLook look;
            AreaFilePath(*inputs.EzyPath, area, ".BBS", record, &look);
            // Followed through a symbolic link, as the BBS reads it; a plain
            // file is known from its lookup already.
            FileIdentity& identity = inputs.Records[area - 1];
            inputs.HasRecord[area - 1] = (look.Examined && ReadRegularEntryIdentity(record, identity, &look)) ||
                                         ReadRegularFileIdentity(record, identity);
            if (inputs.HasRecord[area - 1]) IndexRecordFile(inputs, area);
        }
    }
}

// Ends the run when `identity`, an output's target, is an input opened so
// far or a record file.
void CheckAgainstInputs(RunInputs& inputs, Console& screen, const FileIdentity& identity, std::string_view output) {
    for (int i = 0; i < inputs.FixedCount; ++i)
        if (SameFile(inputs.Fixed[i], identity)) RefuseInputAsOutput(screen, output, inputs.FixedName[i]);
    LookAtRecordFiles(inputs);
    if (const int area = FindRecordFile(inputs, identity); area != 0) {
        HostPath record;
        AreaFilePath(*inputs.EzyPath, area, ".BBS", record);
        RefuseInputAsOutput(screen, output, record.View(), area);
    }
}

}  // namespace

void NoteInput(RunInputs& inputs, Console& screen, const DosFile& file) {
    FileIdentity identity;
    if (inputs.FixedCount == RunInputs::kMostFixed || !ReadOpenFileIdentity(file, identity)) return;
    CheckAgainstLists(inputs, screen, identity, file.Name);
    inputs.Fixed[inputs.FixedCount] = identity;
    inputs.FixedName[inputs.FixedCount] = file.Name;
    ++inputs.FixedCount;
}

void NoteRecordFile(RunInputs& inputs, Console& screen, const DosFile& file, int areaNumber) {
    FileIdentity identity;
    if (areaNumber < 1 || areaNumber > kHighestAreaWithPath || !ReadOpenFileIdentity(file, identity)) return;
    // Also after the record files were looked at: the file opened may be
    // another than the one found under its name then.
    CheckAgainstLists(inputs, screen, identity, file.Name, areaNumber);
    inputs.Records[areaNumber - 1] = identity;
    inputs.HasRecord[areaNumber - 1] = true;
    IndexRecordFile(inputs, areaNumber);
}

void NoteListTarget(RunInputs& inputs, Console& screen, const HostPath& target) {
    // A target not there yet is a new file, which no input can be.
    FileIdentity identity;
    if (inputs.ListCount == RunInputs::kMostLists || !ReadRegularFileIdentity(target, identity)) return;
    CheckAgainstInputs(inputs, screen, identity, target.View());
    inputs.List[inputs.ListCount] = identity;
    const std::size_t length = target.Length < kHostPathCapacity ? target.Length : kHostPathCapacity - 1;
    target.View().copy(inputs.ListName[inputs.ListCount], length);
    inputs.ListName[inputs.ListCount][length] = 0;
    ++inputs.ListCount;
}

void CheckHeaderTarget(RunInputs& inputs, Console& screen, const HostPath& target, const PathLook* look) {
    FileIdentity identity;
    if (ReadRegularEntryIdentity(target, identity, look)) CheckAgainstInputs(inputs, screen, identity, target.View());
}
