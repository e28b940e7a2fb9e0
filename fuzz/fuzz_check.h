// What the fuzz targets share: a check that stops the run with the broken
// invariant, and exactly sized copies of the input so that ASan reports any
// read past the end of a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#define FUZZ_CHECK(condition)                                                         \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

// A heap block of exactly `size` bytes holding the input's first bytes,
// zeros after a short input.
inline std::unique_ptr<std::uint8_t[]> ExactCopy(const std::uint8_t* data, std::size_t dataSize, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
    std::memset(copy.get(), 0, size);
    if (dataSize > 0) std::memcpy(copy.get(), data, dataSize < size ? dataSize : size);
    return copy;
}

// Little-endian fields read straight from the bytes, independent of the record code.
inline unsigned Le16(const std::uint8_t* bytes, std::size_t offset) {
    return bytes[offset] | static_cast<unsigned>(bytes[offset + 1]) << 8;
}

inline std::uint32_t Le32(const std::uint8_t* bytes, std::size_t offset) {
    return Le16(bytes, offset) | static_cast<std::uint32_t>(Le16(bytes, offset + 2)) << 16;
}

// A decoded text holds min(length byte, capacity) characters, those of the field.
template <typename TextType>
void CheckDecodedText(const TextType& text, const std::uint8_t* field) {
    const std::size_t want = field[0] < TextType::Capacity ? field[0] : TextType::Capacity;
    FUZZ_CHECK(text.Length == want);
    FUZZ_CHECK(text.View().size() == want);
    FUZZ_CHECK(std::memcmp(text.Chars, field + 1, want) == 0);
}
