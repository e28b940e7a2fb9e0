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
    // A year's 512 dates are 8 words of bits; each bit is one test without a
    // branch, so the 65,536 cost about what the scan spends on 5,000 files.
    constexpr unsigned kWordsPerYear = 512 / 64;
    for (unsigned high = 0; high < 128; ++high) {
        const auto yearAge = static_cast<std::uint16_t>(list.TodayNumber - kPackedDayNumbers.Year[high]);
        for (unsigned word = 0; word < kWordsPerYear; ++word) {
            std::uint64_t bits = 0;
            for (unsigned bit = 0; bit < 64; ++bit) {
                const auto age = static_cast<std::uint16_t>(yearAge - kPackedDayNumbers.MonthDay[word * 64 + bit]);
                // A day count of 0 or below admits nothing: an age is never below it.
                bits |= static_cast<std::uint64_t>(static_cast<int>(age) < list.Days) << bit;
            }
            list.NewDates[high * kWordsPerYear + word] = bits;
        }
    }
    // A record without a date has no age; it is never taken for a new file.
    list.NewDates[kNoFileDate >> 6] &= ~(std::uint64_t{1} << (kNoFileDate & 63));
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
