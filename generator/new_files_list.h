// The new-files list: the files of the listed areas that are younger than
// NewFilesDays, under the same area headings as the complete list, with the
// same banner and footer and a head naming the day count.
#pragma once

#include <cstdint>
#include <string_view>

#include "complete_list.h"
#include "file_base.h"
#include "list_writer.h"
#include "system.h"

struct NewFilesList {
    OutputFile List;
    Text<50> Name;                  // NewFilesList
    std::int16_t Days = 0;         // NewFilesDays
    std::uint16_t TodayNumber = 0;  // the DayNumber of the day the run started
    bool HeadingWritten = false;    // the current area's heading is in the list
    // A bit for each of the 65,536 packed dates, set where a file of that
    // date is new: the test of every file is one bit, its age worked out
    // once per date instead of once per file.
    std::uint64_t NewDates[65536 / 64] = {};
};

// The empty line and the head line after the banner.
void WriteNewFilesHead(NewFilesList& list);

// 365 × (year − 1900) + 30 × month + day, modulo 65536: a measure of age, not a calendar.
constexpr std::uint16_t DayNumber(const DosDate& date) {
    // Unsigned arithmetic wraps modulo 65536 as the 16-bit count does.
    return static_cast<std::uint16_t>(365u * static_cast<unsigned>(date.Year - 1900) +
                                      30u * static_cast<unsigned>(date.Month) + static_cast<unsigned>(date.Day));
}

// The day the ages are measured against, Days already set: marks the new dates.
void SetNewFilesToday(NewFilesList& list, const DosDate& today);

// A file, by its packed FileDate, is new when its age (today's DayNumber
// minus the file's, modulo 65536) is below Days; a file without a date never is.
inline bool IsNewFile(const NewFilesList& list, std::uint16_t fileDate) {
    return ((list.NewDates[fileDate >> 6] >> (fileDate & 63)) & 1) != 0;
}

// Writes the file's line when the file is new, after the area's heading the
// first time the area has a new file.
// Both lines are the ones the run built for the complete list.
void OfferNewFile(NewFilesList& list, std::uint16_t fileDate, const FileLine& fileLine, std::string_view headingLine);

// The next area starts without a heading in the new-files list.
void EndNewFilesArea(NewFilesList& list);

void FinishNewFilesList(NewFilesList& list);
