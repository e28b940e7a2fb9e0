// Creating, writing, committing and abandoning the generator's outputs.
#include "list_writer.h"

#include "credits.h"
#include "program_end.h"

// The failed output goes first, so that its temporary file is gone before
// the report is on the screen.
void EndWithOutputError(OutputFile& output, int error, std::string_view operation) {
    AbandonFile(output.File);
    // Reports through output.Screen, so each function that creates or attaches an output sets that
    // pointer before its first step that can fail.
    EndWithFileError(*output.Screen, error, operation, output.File);
}

// Returns only after a successful write; a failure abandons the output and ends the run, so
// callers have no error to check.
void WriteOutputLineThroughBuffer(OutputFile& output, std::string_view line) {
    const int error = WriteTextLineThroughBuffer(output.File, line);
    if (error != kDosOk) EndWithOutputError(output, error, "write");
}

void CreateOutput(OutputFile& output, Console& screen, const HostPath& path, LinkRule links,
                  const PathLook* look) {
    output.Screen = &screen;
    const int error = CreateReplacement(output.File, path, links, DeviceRule::WriteInPlace, look);
    // A name that is already held ends the run here like any other failure; CreateOutputUnlessHeld
    // hands that case back instead.
    if (error != kDosOk) EndWithOutputError(output, error, "create");
}

NameHolder CreateOutputUnlessHeld(OutputFile& output, Console& screen, const HostPath& path, LinkRule links,
                                  DeviceRule devices, const PathLook* look) {
    output.Screen = &screen;
    const int error = CreateReplacement(output.File, path, links, devices, look);
    // Both conditions are needed: access denied with no holder recorded falls through to the next
    // line and ends the run. On any result but None the output was not created and must not be
    // written to.
    if (error == kAccessDenied && output.File.Holder != NameHolder::None) return output.File.Holder;
    if (error != kDosOk) EndWithOutputError(output, error, "create");
    return NameHolder::None;
}

void CreateListOutput(OutputFile& output, Console& screen, const Text<50>& name) {
    HostPath path;
    ResolveDosPath(name.View(), path);
    CreateOutput(output, screen, path, LinkRule::Follow);
}

void CreateStandardOutput(OutputFile& output, Console& screen) {
    output.Screen = &screen;
    const int error = AttachStandardOutput(output.File, screen);
    if (error != kDosOk) EndWithOutputError(output, error, "open");
}

void WriteFooter(OutputFile& output, std::string_view generatedBy) {
    Text<100> version;
    Assign(version, generatedBy);
    // Nothing is put between the two texts, so generatedBy has to bring its own trailing blank.
    Append(version, kVersionText);
    WriteOutputLine(output, version.View());
    WriteOutputLine(output, kFooterCredit);
    Text<kListWidth> rule;
    // Zeros stand in for the corners, so the run takes the full kListWidth; the top and bottom
    // rules give two columns to theirs.
    AppendEdge(rule, 0, {kListWidth}, 0, 0);
    WriteOutputLine(output, rule.View());
}

void FinishOutput(OutputFile& output) {
    // What is still buffered is written here: a full disk may show only now.
    const int error = FinishReplacement(output.File);
    if (error != kDosOk) EndWithOutputError(output, error, "write");
}

// `through` carries the error report for the whole commit, so its Screen is set here, whether or
// not it was created before.
void CommitFinishedOutputs(OutputFile& through, Console& screen) {
    through.Screen = &screen;
    const int error = CommitFinishedReplacements(through.File);
    if (error != kDosOk) EndWithOutputError(through, error, "write");
}

void AbandonOutput(OutputFile& output) { AbandonFile(output.File); }

// Takes no output because it concerns the finished ones together; AbandonOutput drops a single
// one.
void AbandonFinishedOutputs() { AbandonFinishedReplacements(); }

void WriteTopRule(OutputFile& output) {
    Text<kListWidth> rule;
    AppendEdge(rule, kTopLeft, {kListWidth - 2}, 0, kTopRight);
    WriteOutputLine(output, rule.View());
}

void WriteBottomRule(OutputFile& output) {
    Text<kListWidth> rule;
    AppendEdge(rule, kBottomLeft, {kListWidth - 2}, 0, kBottomRight);
    WriteOutputLine(output, rule.View());
}
