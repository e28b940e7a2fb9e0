// The new-files list: the files of the listed areas that are younger than
// NewFilesDays, under the same area headings as the complete list, with the
// same banner and footer and a head naming the day count.
#pragma once

#include <cstdint>
#include <string_view>

#include "file_base.h"
#include "list_writer.h"
#include "system.h"

struct NewFilesList {
    OutputFile List;
    std::int16_t Days = 0;         // NewFilesDays
    std::uint16_t TodayNumber = 0;  // the DayNumber of the day the run started
    bool HeadingWritten = false;    // the current area's heading is in the list
};

// The empty line and the head line after the banner.
void WriteNewFilesHead(NewFilesList& list);

// 365 × (year − 1900) + 30 × month + day, modulo 65536: a measure of age, not a calendar.
constexpr std::uint16_t DayNumber(int year, int month, int day) {
    // Unsigned arithmetic wraps modulo 65536 as the 16-bit count does.
    return static_cast<std::uint16_t>(365u * static_cast<unsigned>(year - 1900) + 30u * static_cast<unsigned>(month) +
                                      static_cast<unsigned>(day));
}

// Today's DayNumber minus the file's, modulo 65536.
std::uint16_t FileAge(const DosDate& today, const FileDay& date);

// The day the ages are measured against.
void SetNewFilesToday(NewFilesList& list, const DosDate& today);

// A file, by its packed FileDate, is new when its age is below Days; a file
// without a date never is.
bool IsNewFile(const NewFilesList& list, std::uint16_t fileDate);

// Writes the file's line when the file is new, after the area's heading the
// first time the area has a new file.
void OfferNewFile(NewFilesList& list, std::uint16_t fileDate, std::string_view fileLine,
                  const Text<kListWidth>& headingLine);

// The next area starts without a heading in the new-files list.
void EndNewFilesArea(NewFilesList& list);

void FinishNewFilesList(NewFilesList& list);
