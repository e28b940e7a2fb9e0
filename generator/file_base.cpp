// Record layouts, dates, paths and the number texts of the file base.
#include "file_base.h"

#include <array>
#include <cstring>
#include <string>

#include "generator_state.h"
#include "program_end.h"

void DecodeAreaRecord(const std::uint8_t* bytes, AreaRecord& area) {
    GetText(bytes, 0, area.AreaName);
    area.AreaFlags = bytes[31];
    area.AreaGroup = bytes[33];
    area.AreaSecurity = GetU16(bytes, 42);
}

void DecodeFileRecord(std::uint8_t* bytes, FileRecord& file) {
    file.Bytes = bytes;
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

// The date text of any day, month and year.
constexpr std::size_t PutDateText(const FileDay& day, char* out) {
    std::size_t length = PutTwoDigits(day.Day, out);
    out[length++] = '-';
    length += PutTwoDigits(day.Month, out + length);
    out[length++] = '-';
    return length + PutDecimal(static_cast<std::uint64_t>(day.Year < 1900 ? 0 : day.Year - 1900), out + length);
}

// The date text of every packed date, made by PutDateText at compile time in
// two pieces, each copied whole into the line: "DD-MM" by the low 9 bits
// (day and month), in eight bytes of which the year overwrites the last
// three, and "-YY " or "-YYY" by the high 7, a blank after two digits.
constexpr std::size_t kDayMonthLength = 5;
constexpr std::size_t kDayMonthCopy = 8;
constexpr std::size_t kYearCopy = 4;
struct PackedDateTexts {
    char DayMonth[512][kDayMonthCopy];
    char Year[128][kYearCopy];
    std::uint8_t Length[128];  // the whole text's, by the year
};

constexpr PackedDateTexts kPackedDateTexts = [] {
    PackedDateTexts texts{};
    char text[kDateTextRoom] = {};
    for (unsigned low = 0; low < 512; ++low) {
        FileDay day;
        DecodeFileDate(static_cast<std::uint16_t>(low), day);
        PutDateText(day, text);
        for (std::size_t i = 0; i < kDayMonthCopy; ++i) texts.DayMonth[low][i] = text[i];
    }
    for (unsigned high = 0; high < 128; ++high) {
        FileDay day;
        DecodeFileDate(static_cast<std::uint16_t>(high << 9), day);
        const std::size_t length = PutDateText(day, text);
        for (std::size_t i = 0; i < kYearCopy; ++i)
            texts.Year[high][i] = kDayMonthLength + i < length ? text[kDayMonthLength + i] : ' ';
        texts.Length[high] = static_cast<std::uint8_t>(length);
    }
    return texts;
}();

// The figures below 10,000 KB right-aligned in four places, blanks in
// front: "   0" to "9999", made at compile time, so that the column of nearly
// every file is one copy.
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

std::uint64_t Magnitude(std::int64_t bytes) {
    return bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
}

}  // namespace

std::size_t PutFileDateText(std::uint16_t packed, char* out) {
    static_assert(kDayMonthCopy <= kPackedDateTextLongest && kDayMonthLength + kYearCopy == kPackedDateTextLongest);
    std::memcpy(out, kPackedDateTexts.DayMonth[packed & 511], kDayMonthCopy);
    std::memcpy(out + kDayMonthLength, kPackedDateTexts.Year[packed >> 9], kYearCopy);
    return kPackedDateTexts.Length[packed >> 9];
}

char* PutKbTextBefore(std::int64_t bytes, char* end) {
    // Nearest whole kilobyte, an exact half going up: the remainder is at
    // least 512 exactly when bit 9 is set. No overflow for any 64-bit count.
    const std::uint64_t magnitude = Magnitude(bytes);
    char* start = PutDecimalBefore((magnitude >> 10) + ((magnitude >> 9) & 1), end);
    if (bytes < 0) *--start = '-';
    return start;
}

std::size_t PutKbColumn(std::int64_t bytes, char* out) {
    static_assert(kKbColumnWidth == 5 && kFileSizeKbTextLongest >= kKbColumnWidth);
    // Below 10,000 KB, nearly every file: a blank and the figure's four
    // places, copied whole from the table.
    if (bytes >= 0) {
        const auto magnitude = static_cast<std::uint64_t>(bytes);
        const std::uint64_t kilobytes = (magnitude >> 10) + ((magnitude >> 9) & 1);
        if (kilobytes < kNarrowKbCount) {
            out[0] = ' ';
            std::memcpy(out + 1, kNarrowKbTexts[kilobytes].data(), kNarrowKbPlaces);
            return kKbColumnWidth;
        }
    }
    char figure[kFileSizeKbTextLongest];
    std::memset(figure, ' ', sizeof figure);
    char* const figureEnd = figure + sizeof figure;
    const auto length = static_cast<std::size_t>(figureEnd - PutKbTextBefore(bytes, figureEnd));
    const std::size_t shown = length > kKbColumnWidth ? length : kKbColumnWidth;
    std::memcpy(out, figureEnd - shown, shown);
    return shown;
}

Text<12> FileDateText(const FileDay& day) {
    char chars[kDateTextRoom];
    Text<12> text;
    Assign(text, std::string_view(chars, PutDateText(day, chars)));
    return text;
}

Text<24> KbText(std::int64_t bytes) {
    char chars[kKbTextRoom];
    char* const end = chars + sizeof chars;
    const char* start = PutKbTextBefore(bytes, end);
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

void EndWithMissingAreaDefinitions(GeneratorState& state) {
    Console& screen = state.Screen;
    WriteLine(screen, "");
    WriteLine(screen, "Veldorin can not locate your FILES.EZY file anywhere.");
    // Six spaces after "the" put "filename" at the start of the next screen row.
    WriteText(screen, "According to the information taken from your EZY environment variable, the      filename should be: ");
    WriteText(screen, state.EzyPath.View());
    WriteLine(screen, "FILES.EZY, but it obviously isn't.");
    WriteLine(screen, "");
    EndProgram(screen, 1);
}

// After a file-base message: the file as it was resolved and why it could
// not be opened, on one line, since the message itself names no cause.
void WriteCauseLine(Console& screen, std::string_view name, const char* reason) {
    std::string line = "(";
    line.append(name);
    line += ": ";
    line += reason != nullptr ? reason : "cannot be opened";
    line += ')';
    WriteWholeLine(screen, line);
}

void EndWithLockedAreaDefinitions(GeneratorState& state) {
    Console& screen = state.Screen;
    WriteLine(screen, "");
    WriteLine(screen, "FILES.EZY seems to be locked (if you are running Multitask/Network)");
    WriteLine(screen, "Veldorin can not be runned while FILES.EZY is in use by some other program.");
    WriteCauseLine(screen, state.AreaDefinitions.Name, FailureReason(state.AreaDefinitions));
    EndProgram(screen, 1);
}

void EndWithUnreadableArea(GeneratorState& state) {
    Console& screen = state.Screen;
    GotoXY(screen, 10, 7);
    WriteLine(screen, "One or more of the fileareas could not be read, probably because they");
    WriteLine(screen, "were in use by another program.");
    WriteLine(screen, "");
    WriteLine(screen, "The filelist generated by this program, will most likely be uncomplete right");
    WriteLine(screen, "now. Please re-run Veldorin to generate a valid filelist.");
    WriteLine(screen, "");
    if (state.AreaNumber > kHighestAreaWithPath) {
        WriteCauseLine(screen, "FileBase", "no record file above area 400");
    } else {
        WriteCauseLine(screen, state.AreaFileRecords.Name, FailureReason(state.AreaFileRecords));
    }
    EndProgram(screen, 1);
}

}  // namespace

void OpenAreaDefinitions(GeneratorState& state) {
    HostPath path;
    ResolveEzyFile(state.EzyPath, "FILES.EZY", path);
    // The BBS's files are only read, so they are opened for reading only: a
    // stray write can never reach them, and a base this user may read but
    // not write is listed all the same. A file that cannot be opened (no
    // permission to read it, not a regular file, a directory on the way that
    // does not exist) is reported as locked at the first read instead.
    if (OpenRegularFile(state.AreaDefinitions, path) == kFileNotFound) EndWithMissingAreaDefinitions(state);
}

bool ReadAreaRecord(GeneratorState& state) {
    std::uint8_t bytes[kAreaRecordSize];
    std::size_t got = 0;
    const int error = ReadRecord(state.AreaDefinitions, bytes, sizeof bytes, got);
    if (error == kFileNotOpen) EndWithLockedAreaDefinitions(state);
    // A read that fails is no end of the file: the lists would miss every
    // later area and the run would look successful.
    if (error != kDosOk) EndWithFileError(state.Screen, error, "read", state.AreaDefinitions);
    // A short last record ends the scan where it is: the buffer never holds
    // a previous area's record under a new number.
    if (got < sizeof bytes) return false;
    DecodeAreaRecord(bytes, state.Area);
    return true;
}

void OpenAreaFileRecords(GeneratorState& state) {
    // The scan processes only areas that have a path; one without is as unreadable as a missing file.
    HostPath path;
    PathLook look;
    if (state.AreaNumber > kHighestAreaWithPath ||
        !AreaFilePath(state.EzyPath, static_cast<int>(state.AreaNumber), ".BBS", path, &look))
        EndWithUnreadableArea(state);
    if (OpenRegularFile(state.AreaFileRecords, path, &look) != kDosOk) EndWithUnreadableArea(state);
}

bool ReadFileRecord(GeneratorState& state, FileCursor& cursor) {
    for (;;) {
        if (cursor.Left == 0) {
            const int error = ReadRecordsInPlace(state.AreaFileRecords, kFileRecordSize, state.FileBytes,
                                                 cursor.Next, cursor.Left);
            // A read that fails is reported as an area that could not be
            // read, so no list misses the rest of the area unsaid; a short
            // last record is dropped.
            if (error != kDosOk) EndWithUnreadableArea(state);
            if (cursor.Left == 0) return false;
        }
        std::uint8_t* bytes = cursor.Next;
        cursor.Next += kFileRecordSize;
        --cursor.Left;
        DecodeFileRecord(bytes, state.File);
        if ((state.File.FileFlags & kFileHiddenFlag) == 0) return true;
    }
}

// Both files are only read, so a failed close loses nothing.
void CloseAreaFileRecords(GeneratorState& state) {
    if (IsOpen(state.AreaFileRecords)) CloseFile(state.AreaFileRecords);
}

void CloseAreaDefinitions(GeneratorState& state) {
    if (IsOpen(state.AreaDefinitions)) CloseFile(state.AreaDefinitions);
}
