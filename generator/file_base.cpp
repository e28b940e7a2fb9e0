// Record layouts, dates, paths and the number texts of the file base.
#include "file_base.h"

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

template <std::size_t N>
void AppendTwoDigits(Text<N>& text, int value) {
    if (value < 10) Append(text, '0');
    AppendDecimal(text, value);
}

}  // namespace

Text<12> FileDateText(const FileDay& day) {
    Text<12> text;
    AppendTwoDigits(text, day.Day);
    Append(text, '-');
    AppendTwoDigits(text, day.Month);
    Append(text, '-');
    AppendDecimal(text, day.Year - 1900);
    return text;
}

Text<24> KbText(std::int64_t bytes) {
    const std::uint64_t magnitude =
        bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    // Nearest whole kilobyte, an exact half going up; no overflow for any 64-bit count.
    const std::uint64_t kilobytes = magnitude / 1024 + (magnitude % 1024 >= 512 ? 1 : 0);
    Text<24> text;
    if (bytes < 0) Append(text, '-');
    AppendDecimal(text, static_cast<std::int64_t>(kilobytes));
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
