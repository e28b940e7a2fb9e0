// The new-files list: its head, the lazily headed areas with their new
// files, and the footer.
#include "new_files_list.h"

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

// The DayNumber of every packed date, in two parts that the test of every
// file adds (DayNumber is a sum, modulo 65536): by the high 7 bits, the year,
// and by the low 9, the month and the day. Made from the date's own decoding.
struct PackedDayNumbers {
    std::uint16_t Year[128];
    std::uint16_t MonthDay[512];
};

constexpr PackedDayNumbers kPackedDayNumbers = [] {
    PackedDayNumbers numbers{};
    for (unsigned high = 0; high < 128; ++high) {
        DosDate date;
        DecodeFileDate(static_cast<std::uint16_t>(high << 9), date);
        date.Month = 0;
        date.Day = 0;
        numbers.Year[high] = DayNumber(date);
    }
    for (unsigned low = 0; low < 512; ++low) {
        DosDate date;
        DecodeFileDate(static_cast<std::uint16_t>(low), date);
        date.Year = 1900;
        numbers.MonthDay[low] = DayNumber(date);
    }
    return numbers;
}();

}  // namespace

void SetNewFilesToday(NewFilesList& list, const DosDate& today) {
    list.TodayNumber = DayNumber(today);
    for (unsigned packed = 0; packed < 65536; ++packed) {
        const unsigned number = kPackedDayNumbers.Year[packed >> 9] + kPackedDayNumbers.MonthDay[packed & 511];
        const auto age = static_cast<std::uint16_t>(list.TodayNumber - number);
        // A record without a date has no age; it is never taken for a new
        // file. A day count of 0 or below admits nothing: an age is never below it.
        const bool isNew = packed != kNoFileDate && static_cast<int>(age) < list.Days;
        const std::uint64_t bit = std::uint64_t{1} << (packed & 63);
        if (isNew) {
            list.NewDates[packed >> 6] |= bit;
        } else {
            list.NewDates[packed >> 6] &= ~bit;
        }
    }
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
