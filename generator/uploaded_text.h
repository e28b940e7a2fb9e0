// The texts a caller supplies with an upload (a file's name, description
// and uploader) as the outputs write them: the bytes that would reshape a
// list, a header or a page drawn from them (a line end, the DOS end of
// text, a terminal escape, NUL; in a header the colour introducer too) are
// written as a space. Every other byte stays as the record holds it.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Which output a text goes to: a header file also reads Ctrl-K as a colour code.
enum class UploadedInto : unsigned char { List, Header };

// True when a byte of `bytes` is below 0x20, the only ones that may need a
// blank. Sixteen bytes at a time where the machine has the instructions, the
// last sixteen overlapping the ones before, as this runs for every file's
// line: the smallest byte of each lane is kept, and tested once at the end.
inline bool HasControlBytes(const char* bytes, std::size_t length) {
#if defined(__SSE2__)
    if (length >= 16) {
        __m128i smallest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + length - 16));
        for (std::size_t at = 0; at + 16 < length; at += 16)
            smallest = _mm_min_epu8(smallest, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)));
        // A lane below 0x20 leaves a byte above zero in 0x20 less it, saturated.
        const __m128i below = _mm_subs_epu8(_mm_set1_epi8(0x20), smallest);
        return _mm_movemask_epi8(_mm_cmpeq_epi8(below, _mm_setzero_si128())) != 0xFFFF;
    }
#endif
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) < 0x20) return true;
    return false;
}

// Writes a space over each byte of `bytes` that would reshape the output.
void BlankReshapingBytes(char* bytes, std::size_t length, UploadedInto into);
