// The new-files list: its head, the lazily headed areas with their new
// files, and the footer.
#include "new_files_list.h"

#include "complete_list.h"

namespace {

// The DayNumber of a packed date as the sum of two parts, looked up for the
// date of every file: the year's (the year minus 1900 is the year field plus
// 80) and the month and day's.
struct PackedDayNumbers {
    std::uint16_t OfYear[128] = {};
    std::uint16_t OfMonthDay[512] = {};
};

constexpr PackedDayNumbers MakePackedDayNumbers() {
    PackedDayNumbers numbers;
    for (unsigned year = 0; year < 128; ++year) numbers.OfYear[year] = static_cast<std::uint16_t>(365u * (year + 80u));
    for (unsigned monthDay = 0; monthDay < 512; ++monthDay)
        numbers.OfMonthDay[monthDay] = static_cast<std::uint16_t>(30u * ((monthDay >> 5) + 1) + (monthDay & 31u) + 1);
    return numbers;
}

constexpr PackedDayNumbers kPackedDayNumbers = MakePackedDayNumbers();

}  // namespace

void WriteNewFilesHead(NewFilesList& list) {
    WriteOutputLine(list.List, "");
    Text<80> line;
    Assign(line, "                  New files on this system for the last ");
    AppendDecimal(line, list.Days);
    Append(line, " days");
    WriteOutputLine(list.List, line.View());
}

void SetNewFilesToday(NewFilesList& list, const DosDate& today) {
    list.TodayNumber = DayNumber(today);
}

bool IsNewFile(const NewFilesList& list, std::uint16_t fileDate) {
    // A record without a date has no age; it is never taken for a new file.
    if (fileDate == kNoFileDate) return false;
    const unsigned number = kPackedDayNumbers.OfYear[fileDate >> 9] + kPackedDayNumbers.OfMonthDay[fileDate & 511];
    const auto age = static_cast<std::uint16_t>(list.TodayNumber - number);
    // A day count of 0 or below admits nothing: an age is never below it.
    return static_cast<int>(age) < list.Days;
}

void OfferNewFile(NewFilesList& list, std::uint16_t fileDate, const FileLine& fileLine,
                  std::string_view headingLine) {
    if (!IsNewFile(list, fileDate)) return;
    if (!list.HeadingWritten) {
        WriteAreaHeading(list.List, headingLine);
        list.HeadingWritten = true;
    }
    WriteFileLine(list.List, fileLine);
}

void EndNewFilesArea(NewFilesList& list) { list.HeadingWritten = false; }

void FinishNewFilesList(NewFilesList& list) { WriteListFooter(list.List); }
