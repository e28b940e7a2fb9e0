// Decoding the file base's records, the date and kilobyte texts of the
// lists, the area's paths, and reading FILES.EZY and the record files.
#include "file_base.h"

#include <array>
#include <cstring>
#include <string>

#include "program_end.h"
#include "shown_text.h"

void DecodeAreaRecord(const std::uint8_t* bytes, AreaRecord& area) {
    GetText(bytes, 0, area.AreaName);
    area.AreaFlags = bytes[31];
    area.AreaGroup = bytes[33];
    area.AreaSecurity = GetU16(bytes, 42);
}

void DecodeFileRecord(const std::uint8_t* bytes, FileRecord& file) {
    file.Bytes = bytes;
    file.FileName = GetTextView<kFileNameCapacity>(bytes, 0);
    file.FileDescription = GetTextView<kFileDescriptionCapacity>(bytes, 13);
    file.FileSize = GetI32(bytes, 64);
    file.FileDate = GetU16(bytes, 68);
    file.FileFlags = bytes[70];
    file.FileDownloads = GetU16(bytes, 108);
}

namespace {

constexpr std::size_t kDateTextRoom = 40;  // three ints with two separators
constexpr std::size_t kKbTextRoom = 24;

// "00" to "99": numbers are written two digits at a time, which halves the
// divisions of every kilobyte and date text.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

constexpr void PutDigitPair(unsigned value, char* out) {
    out[0] = kDigitPairs[2 * value];
    out[1] = kDigitPairs[2 * value + 1];
}

// The decimal digits of `value`, no leading zeros, written leftwards so that
// they end at `end`; returns where they begin.
constexpr char* PutDecimalBefore(std::uint64_t value, char* end) {
    for (; value >= 100; value /= 100) {
        end -= 2;
        PutDigitPair(static_cast<unsigned>(value % 100), end);
    }
    if (value >= 10) {
        end -= 2;
        PutDigitPair(static_cast<unsigned>(value), end);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// The decimal digits of `value`, no leading zeros; returns their count.
constexpr std::size_t PutDecimal(std::uint64_t value, char* out) {
    char digits[20];
    const char* start = PutDecimalBefore(value, digits + sizeof digits);
    const std::size_t count = static_cast<std::size_t>(digits + sizeof digits - start);
    for (std::size_t i = 0; i < count; ++i) out[i] = start[i];
    return count;
}

// A "0" in front of a one-digit number.
constexpr std::size_t PutTwoDigits(int value, char* out) {
    if (value >= 0 && value < 100) {
        PutDigitPair(static_cast<unsigned>(value), out);
        return 2;
    }
    return PutDecimal(static_cast<std::uint64_t>(value < 0 ? 0 : value), out);
}

// The date text of any day, month and year: the one way a date is written.
constexpr std::size_t PutDateText(const DosDate& date, char* out) {
    std::size_t length = PutTwoDigits(date.Day, out);
    out[length++] = '-';
    length += PutTwoDigits(date.Month, out + length);
    out[length++] = '-';
    return length + PutDecimal(static_cast<std::uint64_t>(date.Year < 1900 ? 0 : date.Year - 1900), out + length);
}

// The date text of every packed date, made by PutDateText at compile time in
// two pieces that the file line copies side by side: "DD-MM" by the low 9
// bits (day and month) and "-YY " or "-YYY" by the high 7, a blank after two
// digits. The line of every file takes its date from here.
constexpr std::size_t kDayMonthLength = 5;
constexpr std::size_t kYearLength = kPackedDateTextLongest - kDayMonthLength;
struct PackedDateTexts {
    char DayMonth[512][kDayMonthLength];
    char Year[128][kYearLength];
    std::uint8_t Length[128];  // the whole text's, by the year
};

constexpr PackedDateTexts kPackedDateTexts = [] {
    PackedDateTexts texts{};
    char text[kDateTextRoom] = {};
    for (unsigned low = 0; low < 512; ++low) {
        DosDate date;
        DecodeFileDate(static_cast<std::uint16_t>(low), date);
        PutDateText(date, text);
        for (std::size_t i = 0; i < kDayMonthLength; ++i) texts.DayMonth[low][i] = text[i];
    }
    for (unsigned high = 0; high < 128; ++high) {
        DosDate date;
        DecodeFileDate(static_cast<std::uint16_t>(high << 9), date);
        const std::size_t length = PutDateText(date, text);
        for (std::size_t i = 0; i < kYearLength; ++i)
            texts.Year[high][i] = kDayMonthLength + i < length ? text[kDayMonthLength + i] : ' ';
        texts.Length[high] = static_cast<std::uint8_t>(length);
    }
    return texts;
}();

// The figures below 10,000 KB right-aligned in four places, blanks in
// front: "   0" to "9999", made at compile time. Kept for the line of every
// file: computing the four places from two pairs of digits costs 17
// instructions a record more.
constexpr std::size_t kNarrowKbPlaces = 4;
constexpr std::size_t kNarrowKbCount = 10000;
constexpr auto kNarrowKbTexts = [] {
    std::array<std::array<char, kNarrowKbPlaces>, kNarrowKbCount> texts{};
    for (std::size_t value = 0; value < kNarrowKbCount; ++value) {
        char* const end = texts[value].data() + kNarrowKbPlaces;
        char* start = PutDecimalBefore(value, end);
        while (start != texts[value].data()) *--start = ' ';
    }
    return texts;
}();

// The size of `bytes` in whole kilobytes, the nearest, an exact half going
// up: the remainder is at least 512 exactly when bit 9 is set. No overflow
// for any 64-bit count; a negative count's magnitude.
constexpr std::uint64_t Kilobytes(std::int64_t bytes) {
    const std::uint64_t magnitude =
        bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    return (magnitude >> 10) + ((magnitude >> 9) & 1);
}

// The kilobyte text of a count of `kilobytes`, "-" in front when the count
// was `negative`, written leftwards so that it ends at `end`, which has room
// before it for 21 characters; returns where it begins.
char* PutKbTextBefore(std::uint64_t kilobytes, bool negative, char* end) {
    char* start = PutDecimalBefore(kilobytes, end);
    if (negative) *--start = '-';
    return start;
}

}  // namespace

std::size_t PutFileDateText(std::uint16_t packed, char* out) {
    std::memcpy(out, kPackedDateTexts.DayMonth[packed & 511], kDayMonthLength);
    std::memcpy(out + kDayMonthLength, kPackedDateTexts.Year[packed >> 9], kYearLength);
    return kPackedDateTexts.Length[packed >> 9];
}

std::size_t PutKbColumn(std::int64_t bytes, char* out) {
    static_assert(kKbColumnWidth == 5);
    const std::uint64_t kilobytes = Kilobytes(bytes);
    // Below 10,000 KB, nearly every file: a blank and the figure's four
    // places, copied whole from the table.
    if (bytes >= 0 && kilobytes < kNarrowKbCount) {
        out[0] = ' ';
        std::memcpy(out + 1, kNarrowKbTexts[kilobytes].data(), kNarrowKbPlaces);
        return kKbColumnWidth;
    }
    // The text is written at the end of `figure`, blanks in front of a
    // narrow one, and copied from as far in front of the end as it is wide.
    char figure[kKbTextRoom];
    char* const figureEnd = figure + sizeof figure;
    const auto length = static_cast<std::size_t>(figureEnd - PutKbTextBefore(kilobytes, bytes < 0, figureEnd));
    const std::size_t shown = length > kKbColumnWidth ? length : kKbColumnWidth;
    if (length < kKbColumnWidth) std::memset(figureEnd - kKbColumnWidth, ' ', kKbColumnWidth - length);
    std::memcpy(out, figureEnd - shown, shown);
    return shown;
}

Text<12> FileDateText(const DosDate& date) {
    char chars[kDateTextRoom];
    Text<12> text;
    Assign(text, std::string_view(chars, PutDateText(date, chars)));
    return text;
}

Text<24> KbText(std::int64_t bytes) {
    char chars[kKbTextRoom];
    char* const end = chars + sizeof chars;
    const char* start = PutKbTextBefore(Kilobytes(bytes), bytes < 0, end);
    Text<24> text;
    Assign(text, std::string_view(start, static_cast<std::size_t>(end - start)));
    return text;
}

Text<12> AreaNumberText(int areaNumber) {
    Text<12> digits;
    AppendDecimal(digits, areaNumber);
    Text<12> text;
    for (std::size_t length = digits.Length; length < 3; ++length) Append(text, '0');
    Append(text, digits.View());
    return text;
}

void ResolveEzyFile(const Text<255>& ezyPath, std::string_view relative, HostPath& out, PathLook* look) {
    // EzyPath holds up to 255 characters: join in a buffer that takes both whole.
    char joined[255 + 64];
    const std::string_view prefix = ezyPath.View();
    if (relative.size() > sizeof joined - prefix.size()) {
        out.Valid = false;
        out.Length = 0;
        out.Chars[0] = 0;
        return;
    }
    std::size_t length = 0;
    for (char c : prefix) joined[length++] = c;
    for (char c : relative) joined[length++] = c;
    ResolveDosPath(std::string_view(joined, length), out, look);
}

// Areas 1 to 400: AREA1 to AREA4, FILE001 to FILE400.
static_assert((kHighestAreaWithPath - 1) / 100 + 1 <= 9 && kHighestAreaWithPath <= 999);
const std::string_view kFileBaseNames[] = {"FILES.EZY", "FILEBASE", "AREA#", "FILE###.BBS", "FILE###.ASC"};
const int kFileBaseNameCount = sizeof kFileBaseNames / sizeof kFileBaseNames[0];

bool AreaFilePath(const Text<255>& ezyPath, int areaNumber, std::string_view extension, HostPath& out,
                  PathLook* look) {
    if (areaNumber < 1 || areaNumber > kHighestAreaWithPath || extension.size() > 8) {
        out.Valid = false;
        out.Length = 0;
        out.Chars[0] = 0;
        return false;
    }
    Text<40> relative;
    Assign(relative, "FileBase\\Area");
    AppendDecimal(relative, (areaNumber - 1) / 100 + 1);
    Append(relative, "\\File");
    Append(relative, AreaNumberText(areaNumber).View());
    Append(relative, extension);
    ResolveEzyFile(ezyPath, relative.View(), out, look);
    return true;
}

// ---- Reading the file base -------------------------------------------------

namespace {

[[noreturn]] void EndWithMissingAreaDefinitions(Console& screen, const Text<255>& ezyPath) {
    WriteLine(screen, "");
    WriteLine(screen, "Veldorin can not locate your FILES.EZY file anywhere.");
    // Six spaces after "the" put "filename" at the start of the next screen row.
    WriteText(screen, "According to the information taken from your EZY environment variable, the      filename should be: ");
    WriteText(screen, ShownText(ezyPath.View(), TextCoding::Utf8, TextCoding::Cp437));
    WriteLine(screen, "FILES.EZY, but it obviously isn't.");
    WriteLine(screen, "");
    EndProgram(screen, 1);
}

// After a file-base message: the file as it was resolved and why it could
// not be opened, on one line, since the message itself names no cause.
void WriteCauseLine(Console& screen, std::string_view name, const char* reason) {
    std::string line = "(";
    line += ShownText(name, TextCoding::Utf8, TextCoding::Cp437);
    line += ": ";
    line += ShownText(reason != nullptr ? reason : "cannot be opened", TextCoding::Utf8, TextCoding::Cp437);
    line += ')';
    WriteWholeLine(screen, line);
}

[[noreturn]] void EndWithLockedAreaDefinitions(FileBase& base, Console& screen) {
    WriteLine(screen, "");
    WriteLine(screen, "FILES.EZY seems to be locked (if you are running Multitask/Network)");
    WriteLine(screen, "Veldorin can not be runned while FILES.EZY is in use by some other program.");
    WriteCauseLine(screen, base.AreaDefinitions.Name, FailureReason(base.AreaDefinitions));
    EndProgram(screen, 1);
}

[[noreturn]] void EndWithUnreadableArea(FileBase& base, Console& screen, std::int64_t areaNumber) {
    GotoXY(screen, 10, 7);
    WriteLine(screen, "One or more of the fileareas could not be read, probably because they");
    WriteLine(screen, "were in use by another program.");
    WriteLine(screen, "");
    WriteLine(screen, "The filelist generated by this program, will most likely be uncomplete right");
    WriteLine(screen, "now. Please re-run Veldorin to generate a valid filelist.");
    WriteLine(screen, "");
    if (areaNumber > kHighestAreaWithPath) {
        WriteCauseLine(screen, "FileBase", "no record file above area 400");
    } else {
        WriteCauseLine(screen, base.AreaFileRecords.Name, FailureReason(base.AreaFileRecords));
    }
    EndProgram(screen, 1);
}

}  // namespace

void OpenAreaDefinitions(FileBase& base, Console& screen, const Text<255>& ezyPath) {
    HostPath path;
    ResolveEzyFile(ezyPath, "FILES.EZY", path);
    base.AreaCursor = RecordCursor{};
    // The BBS's files are only read, so they are opened for reading only: a
    // stray write can never reach them, and a base this user may read but
    // not write is listed all the same. A file that cannot be opened (no
    // permission to read it, not a regular file, a directory on the way that
    // does not exist) is reported as locked at the first read instead.
    if (OpenRegularFile(base.AreaDefinitions, path) == kFileNotFound) EndWithMissingAreaDefinitions(screen, ezyPath);
}

bool ReadAreaRecord(FileBase& base, Console& screen, AreaRecord& area) {
    int error = kDosOk;
    const std::uint8_t* bytes = NextRecord(base.AreaDefinitions, kAreaRecordSize, base.AreaSpare, base.AreaCursor, error);
    if (error == kFileNotOpen) EndWithLockedAreaDefinitions(base, screen);
    // A read that fails is no end of the file: the lists would miss every
    // later area and the run would look successful.
    if (error != kDosOk) EndWithFileError(screen, error, "read", base.AreaDefinitions);
    // A short last record ends the scan where it is: no previous area's
    // record is ever taken under a new number.
    if (bytes == nullptr) return false;
    DecodeAreaRecord(bytes, area);
    return true;
}

bool AtEndOfAreaDefinitions(FileBase& base) {
    return base.AreaCursor.Left == 0 && AtEndOfFile(base.AreaDefinitions);
}

void OpenAreaFileRecords(FileBase& base, Console& screen, const Text<255>& ezyPath, std::int64_t areaNumber) {
    // The scan processes only areas that have a path; one without is as unreadable as a missing file.
    HostPath path;
    PathLook look;
    if (areaNumber > kHighestAreaWithPath || !AreaFilePath(ezyPath, static_cast<int>(areaNumber), ".BBS", path, &look))
        EndWithUnreadableArea(base, screen, areaNumber);
    if (OpenRegularFile(base.AreaFileRecords, path, &look) != kDosOk) EndWithUnreadableArea(base, screen, areaNumber);
}

bool ReadFileRecord(FileBase& base, RecordCursor& cursor, FileRecord& file, Console& screen, std::int64_t areaNumber) {
    int error = kDosOk;
    while (const std::uint8_t* bytes = NextRecord(base.AreaFileRecords, kFileRecordSize, base.FileSpare, cursor, error)) {
        // Only the flags first: a hidden record is never decoded.
        if ((bytes[70] & kFileHiddenFlag) != 0) continue;
        DecodeFileRecord(bytes, file);
        return true;
    }
    // A read that fails is reported as an area that could not be read, so
    // no list misses the rest of the area unsaid; a short last record is dropped.
    if (error != kDosOk) EndWithUnreadableArea(base, screen, areaNumber);
    return false;
}

// Both files are only read, so a failed close loses nothing.
void CloseAreaFileRecords(FileBase& base) {
    if (IsOpen(base.AreaFileRecords)) CloseFile(base.AreaFileRecords);
}

void CloseAreaDefinitions(FileBase& base) {
    if (IsOpen(base.AreaDefinitions)) CloseFile(base.AreaDefinitions);
}
