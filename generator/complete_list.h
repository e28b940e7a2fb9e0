// The complete file list: every counted file of every listed area under a
// boxed heading, the area totals, the grand total and the footer. Its file
// line and area heading line are built once by the run and handed to both
// lists; the new-files list shares its rules and footer too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "file_base.h"
#include "list_writer.h"

// A file's line: the name left-aligned in 12 columns, the kilobytes
// right-aligned in 5 with "Kb" and a space, the date, and the description
// from column 30.
constexpr std::size_t kFileNameWidth = 12;
constexpr std::size_t kKilobyteWidth = kKbColumnWidth;
constexpr std::size_t kDescriptionColumn = 30;

// The longest file line: the name's 12 columns, the longest kilobyte text
// of a 32-bit size, "Kb ", the longest date text of a packed date and the
// whole description field.
constexpr std::size_t kFileLineRoom =
    kFileNameWidth + kFileSizeKbTextLongest + 3 + kPackedDateTextLongest + kFileDescriptionCapacity;
static_assert(kFileLineRoom >= kDescriptionColumn - 1 + kFileDescriptionCapacity);

// An area's heading line: "Sec. level: " from column 63, "│" in column 80.
constexpr std::size_t kSecurityColumn = 63;

// A counted file's line, built once by the run for every list that shows it.
struct FileLine {
    char Chars[kFileLineRoom] = {};
    std::size_t Length = 0;
    std::string_view View() const { return {Chars, Length}; }
};

struct CompleteList {
    OutputFile List;
    Text<50> Name;  // OutputList; empty: standard output
};

// Creates the complete list; an empty name sends it to standard output.
void CreateCompleteList(CompleteList& list, Console& screen);

// The heading line of a listed area, between its rules in both lists.
Text<kListWidth> AreaHeadingLine(const AreaRecord& area, int areaNumber);

// Writes the heading box of a listed area around its heading line.
void WriteAreaHeading(OutputFile& list, std::string_view headingLine);

// Builds a counted file's line. A file without a date shows blanks in the
// date column.
void BuildFileLine(const FileRecord& file, FileLine& line);

// Writes a file's line to a list: one copy of the line's whole room, inline,
// as this runs for every file.
inline void WriteFileLine(OutputFile& list, const FileLine& line) {
    const int error = WriteTextLineFrom(list.File, line.Chars, line.Length);
    if (error != kDosOk) EndWithOutputError(list, error, "write");
}

void WriteAreaTotals(CompleteList& list, std::int64_t fileCount, std::int64_t byteCount);

// The grand total box and the footer.
void FinishCompleteList(CompleteList& list, std::int64_t totalFiles, std::int64_t totalBytes);

// The three-space line and the footer of the complete and the new-files list.
void WriteListFooter(OutputFile& list);
