// The search for a run of bytes, and the copy of a block's 7-bit bytes.
#include "console/bytes.h"

#include "console/wide.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace con {

// Sixteen places at a time are tested for the needle's first and last byte
// at once, and only where both stand are the bytes between compared; a place
// holds both rarely, so most of the haystack costs two compares a place.
// The last places, fewer than sixteen, go by the C library's search for the
// first byte.
const unsigned char* find_bytes(std::span<const unsigned char> haystack,
                                std::span<const unsigned char> needle)
{
    // No call may be given a null pointer, which an empty span may hold.
    if (needle.empty())
        return haystack.data();
    if (haystack.size() < needle.size())
        return nullptr;
    const std::size_t m = needle.size();
    const unsigned char* p = haystack.data();
    const unsigned char* const last = p + (haystack.size() - m); // the last place
#if defined(__SSE2__) || defined(_M_X64)
    if (m > 1) {
        const __m128i first = _mm_set1_epi8(static_cast<char>(needle[0]));
        const __m128i final = _mm_set1_epi8(static_cast<char>(needle[m - 1]));
        for (; last - p >= 16; p += 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m - 1));
            unsigned both = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
            for (; both != 0; both &= both - 1) {
                const unsigned char* at = p + std::countr_zero(both);
                if (std::memcmp(at + 1, needle.data() + 1, m - 2) == 0)
                    return at;
            }
        }
    }
#endif
    for (; p <= last; p++) {
        p = static_cast<const unsigned char*>(
            std::memchr(p, needle[0], static_cast<std::size_t>(last - p) + 1));
        if (p == nullptr)
            return nullptr;
        if (std::memcmp(p + 1, needle.data() + 1, m - 1) == 0)
            return p;
    }
    return nullptr;
}

std::size_t copy_seven_bit(unsigned char* out, std::span<const unsigned char> in)
{
    unsigned char* o = out;
    const unsigned char* p = in.data();
    const unsigned char* end = p + in.size();
    if (wide_steps())
        seven_bit_wide(o, p, end);
    for (; p < end; p++) {
        *o = *p;
        o += *p < 128;
    }
    return static_cast<std::size_t>(o - out);
}

} // namespace con
