// The complete file list: every counted file of every listed area under a
// boxed heading, the area totals, the grand total and the footer. The
// new-files list shares its banner, heading line, file line, rules and footer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "generator_state.h"

// Creates the complete list (standard output when OutputList is empty) and,
// when named, the new-files list, and copies the banner into both.
void StartLists(GeneratorState& state);

// Builds AreaHeadingLine and writes the heading box of a listed area.
void WriteAreaHeading(GeneratorState& state, const AreaRecord& area, int areaNumber);

// Builds FileLine for a counted file and writes it. A file without a date
// shows blanks in the date column.
void WriteFileLine(GeneratorState& state, const FileRecord& file, const std::optional<FileDay>& date);

void WriteAreaTotals(GeneratorState& state, std::string_view fileCount, std::string_view byteCount);

// The grand total box and the footer.
void FinishCompleteList(GeneratorState& state, std::int64_t totalFiles, std::int64_t totalBytes);

// ---- Shared with the new-files list and the top list -----------------------

// Creates (or replaces) the list file named in the configuration; a failure
// ends the run with the run-time error report.
void CreateList(GeneratorState& state, DosFile& list, const Text<50>& name);

// Writes one line ended by CR LF; a failed write ends the run with the run-time error report.
void WriteListLine(GeneratorState& state, DosFile& list, std::string_view line);

// "┌", 78 × "─", "┐" and "└", 78 × "─", "┘".
void WriteTopRule(GeneratorState& state, DosFile& list);
void WriteBottomRule(GeneratorState& state, DosFile& list);

// The three-space line, the version line, the credit line and the closing rule.
void WriteListFooter(GeneratorState& state, DosFile& list);

// Writes what is buffered and closes; a failure ends the run with the run-time error report.
void CloseList(GeneratorState& state, DosFile& list);
