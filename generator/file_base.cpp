// Record layouts, dates, paths and the number texts of the file base.
#include "file_base.h"

#include <string>

#include "generator_state.h"
#include "program_end.h"
#include "record.h"

void DecodeAreaRecord(const std::uint8_t* bytes, AreaRecord& area) {
    GetText(bytes, 0, area.AreaName);
    area.AreaFlags = bytes[31];
    area.AreaGroup = bytes[33];
    area.AreaSecurity = GetU16(bytes, 42);
}

void DecodeFileRecord(const std::uint8_t* bytes, FileRecord& file) {
    GetText(bytes, 0, file.FileName);
    GetText(bytes, 13, file.FileDescription);
    file.FileSize = GetI32(bytes, 64);
    file.FileDate = GetU16(bytes, 68);
    file.FileFlags = bytes[70];
    GetText(bytes, 72, file.FileUploader);
    file.FileDownloads = GetU16(bytes, 108);
}

bool DecodeFileDate(std::uint16_t packed, FileDay& day) {
    if (packed == kNoFileDate) return false;
    day.Day = (packed & 31) + 1;
    day.Month = ((packed >> 5) & 15) + 1;
    day.Year = ((packed >> 9) & 127) + 1980;
    return true;
}

namespace {

// The decimal digits of `value`, no leading zeros; returns their count.
std::size_t PutDecimal(std::uint64_t value, char* out) {
    if (value <= 0xFFFFFFFFu) {
        // Every count of a 32-bit record field: the cheaper 32-bit arithmetic.
        std::uint32_t small = static_cast<std::uint32_t>(value);
        std::size_t count = 1;
        for (std::uint32_t rest = small; rest >= 10; rest /= 10) ++count;
        for (std::size_t i = count; i-- > 0; small /= 10) out[i] = static_cast<char>('0' + small % 10);
        return count;
    }
    std::size_t count = 1;
    for (std::uint64_t power = 10; count < 20 && value >= power; power *= 10) ++count;
    for (std::size_t i = count; i-- > 0; value /= 10) out[i] = static_cast<char>('0' + value % 10);
    return count;
}

// A "0" in front of a one-digit number.
std::size_t PutTwoDigits(int value, char* out) {
    if (value >= 0 && value < 100) {
        out[0] = static_cast<char>('0' + value / 10);
        out[1] = static_cast<char>('0' + value % 10);
        return 2;
    }
    return PutDecimal(static_cast<std::uint64_t>(value < 0 ? 0 : value), out);
}

}  // namespace

std::size_t PutFileDateText(const FileDay& day, char* out) {
    // From a packed date: day 1 to 32, month 1 to 16, year 1980 to 2107.
    std::size_t length = PutTwoDigits(day.Day, out);
    out[length++] = '-';
    length += PutTwoDigits(day.Month, out + length);
    out[length++] = '-';
    const int year = day.Year < 1900 ? 0 : day.Year - 1900;
    if (year >= 10 && year < 1000) {
        if (year >= 100) out[length++] = static_cast<char>('0' + year / 100);
        return length + PutTwoDigits(year % 100, out + length);
    }
    return length + PutDecimal(static_cast<std::uint64_t>(year), out + length);
}

std::size_t PutKbText(std::int64_t bytes, char* out) {
    const std::uint64_t magnitude =
        bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    // Nearest whole kilobyte, an exact half going up; no overflow for any 64-bit count.
    const std::uint64_t kilobytes = magnitude / 1024 + (magnitude % 1024 >= 512 ? 1 : 0);
    std::size_t length = 0;
    if (bytes < 0) out[length++] = '-';
    return length + PutDecimal(kilobytes, out + length);
}

Text<12> FileDateText(const FileDay& day) {
    char chars[kDateTextRoom];
    Text<12> text;
    Assign(text, std::string_view(chars, PutFileDateText(day, chars)));
    return text;
}

Text<24> KbText(std::int64_t bytes) {
    char chars[kKbTextRoom];
    Text<24> text;
    Assign(text, std::string_view(chars, PutKbText(bytes, chars)));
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

void ResolveEzyFile(const Text<255>& ezyPath, std::string_view relative, HostPath& out) {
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
    ResolveDosPath(std::string_view(joined, length), out);
}

bool AreaFilePath(const Text<255>& ezyPath, int areaNumber, std::string_view extension, HostPath& out) {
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
    ResolveEzyFile(ezyPath, relative.View(), out);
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
    // Any other failure, like a short last record, ends the scan where it
    // happens: the buffer never holds a previous area's record under a new number.
    if (error != kDosOk || got < sizeof bytes) return false;
    DecodeAreaRecord(bytes, state.Area);
    return true;
}

void OpenAreaFileRecords(GeneratorState& state) {
    // The scan processes only areas that have a path; one without is as unreadable as a missing file.
    HostPath path;
    if (state.AreaNumber > kHighestAreaWithPath ||
        !AreaFilePath(state.EzyPath, static_cast<int>(state.AreaNumber), ".BBS", path))
        EndWithUnreadableArea(state);
    if (OpenRegularFile(state.AreaFileRecords, path) != kDosOk) EndWithUnreadableArea(state);
}

bool ReadFileRecord(GeneratorState& state) {
    std::uint8_t bytes[kFileRecordSize];
    for (;;) {
        std::size_t got = 0;
        const int error = ReadRecord(state.AreaFileRecords, bytes, sizeof bytes, got);
        // A failed read ends the area's records like its end does; a short last record is dropped.
        if (error != kDosOk || got < sizeof bytes) return false;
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
