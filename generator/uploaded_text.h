// The texts a caller supplies with an upload (a file's name, description
// and uploader) as the outputs write them: the bytes that would reshape a
// list, a header or a page drawn from them (a line end, the DOS end of
// text, a terminal escape, NUL; in a header the colour introducer too) are
// written as a space. Every other byte stays as the record holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Which output a text goes to: a header file also reads Ctrl-K as a colour code.
enum class UploadedInto : unsigned char { List, Header };

// The widths of the record's fields that HasControlBytes reads: the name's
// field holds 12 bytes, the description's at least 16.
constexpr std::size_t kTestedNameField = 12, kTestedDescriptionField = 16;

#if defined(__SSE2__)
namespace uploaded_text_detail {

// For each length from 0 to 16: all ones in the lanes at or past it.
struct LanesFrom {
    alignas(16) unsigned char Mask[17][16];
};
constexpr LanesFrom kLanesFrom = [] {
    LanesFrom lanes{};
    for (int length = 0; length <= 16; ++length)
        for (int lane = length; lane < 16; ++lane) lanes.Mask[length][lane] = 0xFF;
    return lanes;
}();

inline __m128i Chunk(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline __m128i LanesFromLength(std::size_t length) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kLanesFrom.Mask[length]));
}

}  // namespace uploaded_text_detail
#endif

// True when a byte below 0x20, the only ones that may need a blank, is among
// a file's name (at most 12 bytes, from the start of its field of
// kTestedNameField) or its description (from the start of its field of at
// least kTestedDescriptionField bytes, and of its length). Read from the
// record's fields, not from the line just built of them, so that no load
// waits for the line's stores; sixteen bytes at a time where the machine has
// the instructions, as this runs for every file: the lanes past a text's end
// are set to 0xFF, the smallest byte of each lane is kept, and that is tested
// once at the end.
inline bool HasControlBytes(std::string_view name, std::string_view description) {
#if defined(__SSE2__)
    using namespace uploaded_text_detail;
    // The name's 12 bytes in lanes 0 to 11, as two loads within the field.
    std::uint64_t head;
    std::uint32_t tail;
    std::memcpy(&head, name.data(), 8);
    std::memcpy(&tail, name.data() + 8, 4);
    const __m128i nameBytes = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(head)),
                                                 _mm_cvtsi32_si128(static_cast<int>(tail)));
    __m128i smallest = _mm_or_si128(nameBytes, LanesFromLength(name.size()));
    const char* text = description.data();
    const std::size_t length = description.size();
    if (length < 16) {
        smallest = _mm_min_epu8(smallest, _mm_or_si128(Chunk(text), LanesFromLength(length)));
    } else {
        // The last sixteen bytes overlap the ones before.
        smallest = _mm_min_epu8(smallest, _mm_min_epu8(Chunk(text), Chunk(text + length - 16)));
        for (std::size_t at = 16; at + 16 < length; at += 16) smallest = _mm_min_epu8(smallest, Chunk(text + at));
    }
    // 0x60 added, saturated, sets the top bit of every lane but one below 0x20.
    return _mm_movemask_epi8(_mm_adds_epu8(smallest, _mm_set1_epi8(0x60))) != 0xFFFF;
#else
    for (const std::string_view text : {name, description})
        for (const char c : text)
            if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
#endif
}

// Writes a space over each byte of `bytes` that would reshape the output.
void BlankReshapingBytes(char* bytes, std::size_t length, UploadedInto into);
