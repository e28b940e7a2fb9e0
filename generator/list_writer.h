// The one way every output of the generator is written: an output file is
// created as a replacement of its target, written line by line, and then
// committed (it takes the target's place whole) or abandoned (the target
// stays as it was). Also the rules, boxes and footer the outputs share.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "console.h"
#include "cp437.h"
#include "dos_file.h"
#include "text.h"

// The file of one output and the screen its failures are reported on.
struct OutputFile {
    DosFile File;
    Console* Screen = nullptr;
};

// The width of the complete and the new-files list's rules and heading box.
constexpr int kListWidth = 80;

// Creates the output `path` names, to be written whole or not at all; a
// failure ends the run with the run-time error report.
// `look`, from the lookup of `path` just before, spares looking at it again.
void CreateOutput(OutputFile& output, Console& screen, const HostPath& path, LinkRule links,
                  const PathLook* look = nullptr);

// As CreateOutput, but a name held by a file that this user may not replace
// is no failure: nothing is created, and whose file it is comes back
// (NameHolder::None: the output is created).
NameHolder CreateOutputUnlessHeld(OutputFile& output, Console& screen, const HostPath& path, LinkRule links,
                                  DeviceRule devices, const PathLook* look = nullptr);

// A list named in the configuration: a DOS path, through symbolic links,
// since the list directory is the operator's.
void CreateListOutput(OutputFile& output, Console& screen, const Text<50>& name);

// The complete list without a file name: standard output.
void CreateStandardOutput(OutputFile& output, Console& screen);

// Ends the run with the run-time error report of the output's failed
// `operation`, its temporary file removed first.
[[noreturn]] void EndWithOutputError(OutputFile& output, int error, std::string_view operation);

// Writes one line ended by CR LF where it does not fit the buffer's room; a
// failure ends the run with the run-time error report.
void WriteOutputLineThroughBuffer(OutputFile& output, std::string_view line);

// Writes one line ended by CR LF; a failure ends the run with the run-time
// error report. Inline, as the line of every file passes here.
inline void WriteOutputLine(OutputFile& output, std::string_view line) {
    if (!BufferTextLine(output.File, line)) WriteOutputLineThroughBuffer(output, line);
}

// The footer every list ends with: `generatedBy` and the version, the credit
// line and a rule of 80 "─".
void WriteFooter(OutputFile& output, std::string_view generatedBy);

// Closes the output: complete now, it waits for the run's commit (a
// device, a pipe or standard output has nothing to wait for). A failure
// ends the run with the run-time error report, every target as it was.
void FinishOutput(OutputFile& output);

// The run's commit, once its last output is finished: every finished output
// is flushed to the disk and then takes its target's place, in the order
// they were finished. A failure before the first takes its place leaves
// every target as it was; one that fails to take its place stops none of
// the others. Either ends the run with the run-time error report of the
// first failure, named through `through`, an output file not open.
void CommitFinishedOutputs(OutputFile& through, Console& screen);

// Drops an output that is not complete; its target stays as it was.
void AbandonOutput(OutputFile& output);

// Drops every finished output not yet committed; their targets stay as
// they were.
void AbandonFinishedOutputs();

// Appends a box edge: `left`, then runs of `widths` "─" with `tee` between
// them, then `right`; a corner given as 0 is left out.
template <std::size_t N>
void AppendEdge(Text<N>& line, char left, std::initializer_list<int> widths, char tee, char right) {
    if (left != 0) Append(line, left);
    bool first = true;
    for (int width : widths) {
        if (!first) Append(line, tee);
        first = false;
        AppendRepeated(line, kHorizontal, width < 0 ? 0 : static_cast<std::size_t>(width));
    }
    if (right != 0) Append(line, right);
}

// The complete and the new-files list's rules: "┌", 78 × "─", "┐" and "└", 78 × "─", "┘".
void WriteTopRule(OutputFile& output);
void WriteBottomRule(OutputFile& output);
