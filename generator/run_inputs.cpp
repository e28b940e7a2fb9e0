// Keeping every output of a run off its inputs.
#include "run_inputs.h"

#include <string>

#include "program_end.h"

namespace {

// The report names the output; the cause line after it names both.
[[noreturn]] void RefuseInputAsOutput(Console& screen, std::string_view output, std::string_view input) {
    std::string cause(output);
    cause += " is the same file as ";
    cause.append(input);
    cause += ", which the run reads.";
    EndWithRunTimeError(screen, kAccessDenied, "create", output, "one of the run's inputs", cause);
}

// Ends the run when `identity`, an input's, is a list's target.
void CheckAgainstLists(const RunInputs& inputs, Console& screen, const FileIdentity& identity, std::string_view name) {
    for (int i = 0; i < inputs.ListCount; ++i)
        if (SameFile(inputs.List[i], identity)) RefuseInputAsOutput(screen, inputs.ListName[i], name);
}

// Ends the run when `identity`, an output's target, is an input opened so far.
void CheckAgainstInputs(const RunInputs& inputs, Console& screen, const FileIdentity& identity,
                        std::string_view output) {
    for (int i = 0; i < inputs.FixedCount; ++i)
        if (SameFile(inputs.Fixed[i], identity)) RefuseInputAsOutput(screen, output, inputs.FixedName[i]);
    for (int i = 0; i < inputs.RecordCount; ++i) {
        if (!SameFile(inputs.Records[i], identity)) continue;
        HostPath record;
        AreaFilePath(*inputs.EzyPath, inputs.RecordArea[i], ".BBS", record);
        RefuseInputAsOutput(screen, output, record.View());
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
    if (inputs.RecordCount == kHighestAreaWithPath || !ReadOpenFileIdentity(file, identity)) return;
    CheckAgainstLists(inputs, screen, identity, file.Name);
    inputs.Records[inputs.RecordCount] = identity;
    inputs.RecordArea[inputs.RecordCount] = areaNumber;
    ++inputs.RecordCount;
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

void CheckHeaderTarget(const RunInputs& inputs, Console& screen, const HostPath& target, const PathLook* look) {
    FileIdentity identity;
    if (ReadRegularEntryIdentity(target, identity, look)) CheckAgainstInputs(inputs, screen, identity, target.View());
}
