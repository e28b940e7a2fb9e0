// The complete file list: every counted file of every listed area under a
// boxed heading, the area totals, the grand total and the footer. The
// new-files list shares its banner, heading line, file line, rules and footer.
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

struct CompleteList {
    OutputFile List;
    DosFile Banner;
    // The lines of the current area and file, which the new-files list writes
    // too. The file's line is built where it is written, in the list's buffer
    // (or in LineRoom for the terminal), and stays there until the list's
    // next line.
    Text<kListWidth> AreaHeadingLine;
    std::string_view FileLine;
    char LineRoom[kFileLineRoom] = {};
};

// Creates the complete list; an empty name sends it to standard output.
void CreateCompleteList(CompleteList& list, Console& screen, const Text<50>& name);

// Copies the banner file into the complete list and, when given, the
// new-files list, each line cut at 90 characters. "N" or an empty name: no banner.
void CopyBanner(CompleteList& list, OutputFile* newFilesList, const Text<50>& bannerName);

// Builds AreaHeadingLine and writes the heading box of a listed area.
void WriteAreaHeading(CompleteList& list, const AreaRecord& area, int areaNumber);

// Builds a counted file's line into `out`, which has room for
// kFileLineRoom bytes, and returns its length. A file without a date shows
// blanks in the date column.
std::size_t PutFileLine(const FileRecord& file, char* out);

// Writes a counted file's line and keeps it as FileLine.
void WriteFileLine(CompleteList& list, const FileRecord& file);

void WriteAreaTotals(CompleteList& list, std::int64_t fileCount, std::int64_t byteCount);

// The grand total box and the footer.
void FinishCompleteList(CompleteList& list, std::int64_t totalFiles, std::int64_t totalBytes);

// The three-space line and the footer of the complete and the new-files list.
void WriteListFooter(OutputFile& list);
