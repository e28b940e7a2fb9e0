// The new-files list: its head, the lazily headed areas with their new
// files, and the footer.
#include "new_files_list.h"

#include <array>

#include "complete_list.h"

void WriteNewFilesHead(NewFilesList& list) {
    WriteOutputLine(list.List, "");
    Text<80> line;
    Assign(line, "                  New files on this system for the last ");
    AppendDecimal(line, list.Days);
    Append(line, " days");
    WriteOutputLine(list.List, line.View());
}

namespace {

// The DayNumber of day 0 of each year and month a packed date can hold,
// indexed by the date's upper 11 bits; made at compile time, so that a
// record's age is a look-up and two subtractions.
constexpr auto kMonthDayNumbers = [] {
    std::array<std::uint16_t, 2048> numbers{};
    for (unsigned yearAndMonth = 0; yearAndMonth < numbers.size(); ++yearAndMonth) {
        FileDay day;
        DecodeFileDate(static_cast<std::uint16_t>(yearAndMonth << 5), day);
        numbers[yearAndMonth] = DayNumber(day.Year, day.Month, 0);
    }
    return numbers;
}();

}  // namespace

std::uint16_t FileAge(const DosDate& today, const FileDay& date) {
    return static_cast<std::uint16_t>(DayNumber(today.Year, today.Month, today.Day) -
                                      DayNumber(date.Year, date.Month, date.Day));
}

void SetNewFilesToday(NewFilesList& list, const DosDate& today) {
    list.TodayNumber = DayNumber(today.Year, today.Month, today.Day);
}

bool IsNewFile(const NewFilesList& list, std::uint16_t fileDate) {
    // A record without a date has no age; it is never taken for a new file.
    if (fileDate == kNoFileDate) return false;
    const unsigned day = (fileDate & 31u) + 1;
    const auto age = static_cast<std::uint16_t>(list.TodayNumber - kMonthDayNumbers[fileDate >> 5] - day);
    // A day count of 0 or below admits nothing: an age is never below it.
    return static_cast<int>(age) < list.Days;
}

void OfferNewFile(NewFilesList& list, std::uint16_t fileDate, std::string_view fileLine,
                  const Text<kListWidth>& headingLine) {
    if (!IsNewFile(list, fileDate)) return;
    if (!list.HeadingWritten) {
        WriteTopRule(list.List);
        WriteOutputLine(list.List, headingLine.View());
        WriteBottomRule(list.List);
        list.HeadingWritten = true;
    }
    WriteOutputLine(list.List, fileLine);
}

void EndNewFilesArea(NewFilesList& list) { list.HeadingWritten = false; }

void FinishNewFilesList(NewFilesList& list) { WriteListFooter(list.List); }
