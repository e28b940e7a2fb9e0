// The new-files list: its head, the lazily headed areas with their new
// files, and the footer.
#include "new_files_list.h"

#include "complete_list.h"

void WriteNewFilesHead(GeneratorState& state) {
    WriteListLine(state, state.NewFilesList, "");
    Text<80> line;
    Assign(line, "                  New files on this system for the last ");
    AppendDecimal(line, state.Config.NewFilesDays);
    Append(line, " days");
    WriteListLine(state, state.NewFilesList, line.View());
}

std::uint16_t DayNumber(int year, int month, int day) {
    // Unsigned arithmetic wraps modulo 65536 as the 16-bit count does.
    return static_cast<std::uint16_t>(365u * static_cast<unsigned>(year - 1900) + 30u * static_cast<unsigned>(month) +
                                      static_cast<unsigned>(day));
}

std::uint16_t FileAge(const DosDate& today, const FileDay& date) {
    return static_cast<std::uint16_t>(DayNumber(today.Year, today.Month, today.Day) -
                                      DayNumber(date.Year, date.Month, date.Day));
}

bool IsNewFile(const GeneratorState& state, const std::optional<FileDay>& date) {
    // A record without a date has no age; it is never taken for a new file.
    if (!date) return false;
    // A negative day count admits nothing: an age is never below it.
    return static_cast<int>(FileAge(state.Today, *date)) < state.Config.NewFilesDays;
}

void OfferNewFile(GeneratorState& state, const std::optional<FileDay>& date, const Text<90>& fileLine,
                  const Text<80>& headingLine) {
    if (!IsNewFile(state, date)) return;
    DosFile& list = state.NewFilesList;
    if (!state.NewFilesHeadingWritten) {
        WriteTopRule(state, list);
        WriteListLine(state, list, headingLine.View());
        WriteBottomRule(state, list);
        state.NewFilesHeadingWritten = true;
    }
    WriteListLine(state, list, fileLine.View());
}

void EndNewFilesArea(GeneratorState& state) { state.NewFilesHeadingWritten = false; }

void FinishNewFilesList(GeneratorState& state) { WriteListFooter(state, state.NewFilesList); }
