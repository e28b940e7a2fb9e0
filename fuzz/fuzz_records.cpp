// Decoding of the three record layouts from arbitrary bytes: no read outside
// the record, every field as stored at its offset, and a configuration that
// is decoded and encoded again keeps its bytes, only length bytes above a
// field's capacity coming back as the capacity. The file record's line of
// the lists, built from the decoded record, equals the line put together
// piece by piece with printf (the name's and the description's line ends,
// NUL, Ctrl-Z and ESC as spaces), and stays in its room; the record's texts
// are read where they lie, never changed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "complete_list.h"
#include "file_base.h"
#include "fuzz_check.h"
#include "list_config.h"

namespace {

void CheckAreaRecord(const std::uint8_t* data, std::size_t size) {
    const auto bytes = ExactCopy(data, size, kAreaRecordSize);
    AreaRecord area;
    DecodeAreaRecord(bytes.get(), area);
    CheckDecodedText(area.AreaName, bytes.get() + 0);
    FUZZ_CHECK(area.AreaFlags == bytes[31]);
    FUZZ_CHECK(area.AreaGroup == bytes[33]);
    FUZZ_CHECK(area.AreaSecurity == Le16(bytes.get(), 42));
}

// A text read where it lies: behind the field's length byte, at most `capacity` characters.
void CheckTextInPlace(std::string_view text, const std::uint8_t* field, std::size_t capacity) {
    FUZZ_CHECK(text.data() == reinterpret_cast<const char*>(field + 1));
    FUZZ_CHECK(text.size() == (field[0] < capacity ? field[0] : capacity));
}

std::string Stored(const std::uint8_t* field, std::size_t capacity) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0] < capacity ? field[0] : capacity);
}

// A caller's text as a list shows it: nothing in it ends or breaks the line.
std::string AsListed(std::string text) {
    for (char& c : text)
        if (c == '\0' || c == '\n' || c == '\r' || c == '\x1a' || c == '\x1b') c = ' ';
    return text;
}

void CheckFileLine(const FileRecord& file, const std::uint8_t* bytes) {
    std::string want = AsListed(Stored(bytes, 12));
    want.resize(12, ' ');
    // Kilobytes rounded half up, exact in long double; "-" for a negative size.
    const std::int32_t size = static_cast<std::int32_t>(Le32(bytes, 64));
    const long double magnitude = size < 0 ? -static_cast<long double>(size) : static_cast<long double>(size);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu", size < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 1024.0L + 0.5L));
    std::snprintf(text, sizeof text, "%5s", std::string(text).c_str());
    want += std::string(text) + "Kb ";
    const unsigned packed = Le16(bytes, 68);
    if (packed == 0xFFFF) {
        want += "        ";
    } else {
        std::snprintf(text, sizeof text, "%02u-%02u-%u", (packed & 31) + 1, ((packed >> 5) & 15) + 1, (packed >> 9) + 80);
        want += text;
    }
    if (want.size() < 29) want.resize(29, ' ');
    want += AsListed(Stored(bytes + 13, 50));

    const std::unique_ptr<FileLine> line(new FileLine);
    BuildFileLine(file, *line);
    FUZZ_CHECK(line->Length <= kFileLineRoom);
    FUZZ_CHECK(line->View() == want);
}

void CheckFileRecord(const std::uint8_t* data, std::size_t size) {
    const auto bytes = ExactCopy(data, size, kFileRecordSize);
    FileRecord file;
    DecodeFileRecord(bytes.get(), file);
    CheckTextInPlace(file.FileName, bytes.get() + 0, 12);
    CheckTextInPlace(file.FileDescription, bytes.get() + 13, 50);
    FUZZ_CHECK(static_cast<std::uint32_t>(file.FileSize) == Le32(bytes.get(), 64));
    FUZZ_CHECK(file.FileDate == Le16(bytes.get(), 68));
    FUZZ_CHECK(file.FileFlags == bytes[70]);
    CheckTextInPlace(FileUploader(file), bytes.get() + 72, 35);
    FUZZ_CHECK(file.FileDownloads == Le16(bytes.get(), 108));
    CheckFileLine(file, bytes.get());
}

bool SameConfig(const ListConfig& a, const ListConfig& b) {
    auto same = [](const auto& x, const auto& y) {
        return x.Length == y.Length && std::memcmp(x.Chars, y.Chars, sizeof x.Chars) == 0;
    };
    return same(a.BannerFile, b.BannerFile) && same(a.OutputList, b.OutputList) &&
           same(a.NewFilesList, b.NewFilesList) && a.NewFilesDays == b.NewFilesDays &&
           same(a.TopList, b.TopList) && a.TopEntries == b.TopEntries && a.MinSecurity == b.MinSecurity &&
           same(a.FileGroups, b.FileGroups) && same(a.AreaNumbers, b.AreaNumbers);
}

void CheckListConfig(const std::uint8_t* data, std::size_t size) {
    const auto bytes = ExactCopy(data, size, kListConfigSize);
    ListConfig config;
    DecodeListConfig(bytes.get(), config);
    CheckDecodedText(config.BannerFile, bytes.get() + 0);
    CheckDecodedText(config.OutputList, bytes.get() + 51);
    CheckDecodedText(config.NewFilesList, bytes.get() + 102);
    FUZZ_CHECK(static_cast<std::uint16_t>(config.NewFilesDays) == Le16(bytes.get(), 153));
    CheckDecodedText(config.TopList, bytes.get() + 155);
    FUZZ_CHECK(static_cast<std::uint16_t>(config.TopEntries) == Le16(bytes.get(), 206));
    FUZZ_CHECK(static_cast<std::uint16_t>(config.MinSecurity) == Le16(bytes.get(), 208));
    CheckDecodedText(config.FileGroups, bytes.get() + 210);
    CheckDecodedText(config.AreaNumbers, bytes.get() + 261);

    // The fields cover all 269 bytes, so encoding gives the input back, with
    // each length byte above its capacity lowered to the capacity.
    const auto encoded = ExactCopy(nullptr, 0, kListConfigSize);
    EncodeListConfig(config, encoded.get());
    struct Field { std::size_t offset; std::uint8_t capacity; };
    const Field kTexts[] = {{0, 50}, {51, 50}, {102, 50}, {155, 50}, {210, 50}, {261, 7}};
    for (std::size_t at = 0; at < kListConfigSize; ++at) {
        std::uint8_t want = bytes[at];
        for (const Field& field : kTexts) {
            if (at == field.offset && want > field.capacity) want = field.capacity;
        }
        FUZZ_CHECK(encoded[at] == want);
    }

    ListConfig again;
    DecodeListConfig(encoded.get(), again);
    FUZZ_CHECK(SameConfig(config, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckAreaRecord(data, size);
    CheckFileRecord(data, size);
    CheckListConfig(data, size);
    return 0;
}
