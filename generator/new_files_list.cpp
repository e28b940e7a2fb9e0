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

void SetNewFilesToday(NewFilesList& list, const DosDate& today) {
    list.TodayNumber = DayNumber(today);
}

bool IsNewFile(const NewFilesList& list, std::uint16_t fileDate) {
    // A record without a date has no age; it is never taken for a new file.
    if (fileDate == kNoFileDate) return false;
    // DayNumber of the packed fields: the year minus 1900 is the year field plus 80.
    const unsigned number = 365u * ((fileDate >> 9) + 80u) + 30u * (((fileDate >> 5) & 15u) + 1) + (fileDate & 31u) + 1;
    const auto age = static_cast<std::uint16_t>(list.TodayNumber - number);
    // A day count of 0 or below admits nothing: an age is never below it.
    return static_cast<int>(age) < list.Days;
}

void OfferNewFile(NewFilesList& list, std::uint16_t fileDate, std::string_view fileLine,
                  std::string_view headingLine) {
    if (!IsNewFile(list, fileDate)) return;
    if (!list.HeadingWritten) {
        WriteAreaHeading(list.List, headingLine);
        list.HeadingWritten = true;
    }
    WriteOutputLine(list.List, fileLine);
}

void EndNewFilesArea(NewFilesList& list) { list.HeadingWritten = false; }

void FinishNewFilesList(NewFilesList& list) { WriteListFooter(list.List); }
