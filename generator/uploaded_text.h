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

// True when a byte below 0x20, the only ones that may need a blank, is
// among the first 16 bytes of `line` or among its bytes from `from` to its
// end at `length` (at least 16). Bytes in between are not tested. Sixteen
// bytes at a time where the machine has the instructions, the last sixteen
// overlapping the ones before, as this runs for every file's line: the
// smallest byte of each lane is kept, and tested once at the end.
inline bool HasControlBytes(const char* line, std::size_t from, std::size_t length) {
#if defined(__SSE2__)
    const auto chunk = [line](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at)); };
    const std::size_t last = length - 16;
    __m128i smallest = _mm_min_epu8(chunk(0), chunk(last));
    for (std::size_t at = from; at < last; at += 16) smallest = _mm_min_epu8(smallest, chunk(at));
    // 0x60 added, saturated, sets the top bit of every lane but one below 0x20.
    return _mm_movemask_epi8(_mm_adds_epu8(smallest, _mm_set1_epi8(0x60))) != 0xFFFF;
#else
    for (std::size_t i = 0; i < length; ++i)
        if ((i < 16 || i >= from) && static_cast<unsigned char>(line[i]) < 0x20) return true;
    return false;
#endif
}

// Writes a space over each byte of `bytes` that would reshape the output.
void BlankReshapingBytes(char* bytes, std::size_t length, UploadedInto into);
