// Little-endian field access for the fixed-size records of the data files.
//
// Records are read into a byte buffer and decoded field by field at their
// offsets, so the layout stays visible in the code and alignment and host
// byte order never matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text.h"

inline std::uint16_t GetU16(const std::uint8_t* bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::int16_t GetI16(const std::uint8_t* bytes, std::size_t offset) {
    return static_cast<std::int16_t>(GetU16(bytes, offset));
}

inline std::int32_t GetI32(const std::uint8_t* bytes, std::size_t offset) {
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                                static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                                static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                                static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
    return static_cast<std::int32_t>(value);
}

inline void PutU16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutI16(std::uint8_t* bytes, std::size_t offset, std::int16_t value) {
    PutU16(bytes, offset, static_cast<std::uint16_t>(value));
}

// A stored text: the length byte at `offset`, then N character bytes. A length
// byte above the capacity (a damaged file) reads as the capacity, so nothing
// beyond the field is ever taken.
template <std::size_t N>
void GetText(const std::uint8_t* bytes, std::size_t offset, Text<N>& text) {
    const std::uint8_t stored = bytes[offset];
    text.Length = stored > N ? static_cast<std::uint8_t>(N) : stored;
    for (std::size_t i = 0; i < N; ++i) text.Chars[i] = static_cast<char>(bytes[offset + 1 + i]);
}

// A stored text of capacity N read where it lies, without a copy: the
// characters behind the length byte at `offset`, as many as it gives and at
// most N.
template <std::size_t N>
std::string_view GetTextView(const std::uint8_t* bytes, std::size_t offset) {
    const std::uint8_t stored = bytes[offset];
    return {reinterpret_cast<const char*>(bytes + offset + 1), stored > N ? N : stored};
}

// Stores `text`, cut to N characters, as a text of capacity N: the length
// byte and the characters; the bytes behind them stay as they were.
template <std::size_t N>
void PutTextView(std::uint8_t* bytes, std::size_t offset, std::string_view text) {
    const std::size_t length = text.size() < N ? text.size() : N;
    bytes[offset] = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < length; ++i) bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

// Writes the text whole: the length byte and all N character bytes, including
// those behind the length.
template <std::size_t N>
void PutText(std::uint8_t* bytes, std::size_t offset, const Text<N>& text) {
    bytes[offset] = text.Length;
    for (std::size_t i = 0; i < N; ++i) bytes[offset + 1 + i] = static_cast<std::uint8_t>(text.Chars[i]);
}
