// The number texts of the lists from arbitrary values: FileDateText of every
// packed date (also as the file line writes it, from the packed value), KbText of any 64-bit byte count (the per-file size and the
// totals) against a rounding done in long double, and AreaNumberText of any
// number; each matches its formatted form and stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "file_base.h"
#include "fuzz_check.h"

namespace {

template <typename TextType>
void CheckText(const TextType& text, const char* want) {
    FUZZ_CHECK(text.Length <= TextType::Capacity);
    FUZZ_CHECK(text.Length == std::strlen(want));
    FUZZ_CHECK(std::memcmp(text.Chars, want, text.Length) == 0);
}

void CheckFileDate(std::uint16_t packed) {
    DosDate day;
    if (!DecodeFileDate(packed, day)) {
        FUZZ_CHECK(packed == 0xFFFF);
        return;
    }
    FUZZ_CHECK(day.Day >= 1 && day.Day <= 32);
    FUZZ_CHECK(day.Month >= 1 && day.Month <= 16);
    FUZZ_CHECK(day.Year >= 1980 && day.Year <= 2107);
    const Text<12> text = FileDateText(day);
    // Eight characters up to 1999, nine from 2000 on.
    FUZZ_CHECK(text.Length == (day.Year < 2000 ? 8 : 9));
    char want[32];
    std::snprintf(want, sizeof want, "%02d-%02d-%d", day.Day, day.Month, day.Year - 1900);
    CheckText(text, want);
    // The file line's text from the packed value, in a room exactly as large
    // as it may be, blanks after it up to the room's end.
    const std::unique_ptr<char[]> room(new char[kPackedDateTextLongest]);
    const std::size_t length = PutFileDateText(packed, room.get());
    FUZZ_CHECK(length == text.Length && std::memcmp(room.get(), want, length) == 0);
    for (std::size_t i = length; i < kPackedDateTextLongest; ++i) FUZZ_CHECK(room[i] == ' ');
}

void CheckKb(std::int64_t bytes) {
    // Dividing by 1024 and adding a half are exact in long double's 64-bit mantissa.
    const long double magnitude = bytes < 0 ? -static_cast<long double>(bytes) : static_cast<long double>(bytes);
    const auto kilobytes = static_cast<unsigned long long>(magnitude / 1024.0L + 0.5L);
    char want[32];
    std::snprintf(want, sizeof want, "%s%llu", bytes < 0 ? "-" : "", kilobytes);
    CheckText(KbText(bytes), want);
    if (bytes >= INT32_MIN && bytes <= INT32_MAX) FUZZ_CHECK(KbText(bytes).Length <= 8);  // "-2097152"
}

void CheckAreaNumber(int number) {
    const Text<12> text = AreaNumberText(number);
    FUZZ_CHECK(text.Length >= 3 && text.Length <= 11);
    if (number >= 0) {
        char want[16];
        std::snprintf(want, sizeof want, "%03d", number);
        CheckText(text, want);
    }
}

std::uint64_t Take(const std::uint8_t*& data, std::size_t& size, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value << 8 | (size > 0 ? *data : 0);
        if (size > 0) ++data, --size;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        CheckFileDate(static_cast<std::uint16_t>(Take(data, size, 2)));
        CheckKb(static_cast<std::int64_t>(Take(data, size, 8)));
        CheckKb(static_cast<std::int32_t>(Take(data, size, 4)));
        CheckAreaNumber(static_cast<std::int32_t>(Take(data, size, 4)));
        CheckAreaNumber(static_cast<std::int16_t>(Take(data, size, 2)));
    }
    return 0;
}
