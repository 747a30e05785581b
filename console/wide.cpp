// The wide steps: AVX-512 byte compress and expand, chosen at run time, so
// the programs still run on any x86-64 machine.
#include "console/wide.h"

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CON_WIDE_TEXT 1
#include <immintrin.h>
#endif

namespace con {

#ifdef CON_WIDE_TEXT

#define CON_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2,popcnt")))

bool wide_steps()
{
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return has;
}

// Each step takes 64 bytes and its mask of CRs that an LF follows (the
// second load, one byte on, holds the next bytes); the kept bytes are
// compressed to the front of a vector and stored whole.
CON_WIDE_TARGET void decode_wide(unsigned char*& out, const unsigned char*& in,
                                 const unsigned char* end)
{
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    unsigned char* o = out;
    const unsigned char* p = in;
    for (; end - p >= 65; p += 64) {
        __m512i bytes = _mm512_loadu_si512(p);
        __m512i next = _mm512_loadu_si512(p + 1);
        __mmask64 drop = _mm512_cmpeq_epi8_mask(bytes, cr) & _mm512_cmpeq_epi8_mask(next, lf);
        _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(~drop, bytes));
        o += 64 - _mm_popcnt_u64(drop);
    }
    out = o;
    in = p;
}

// Each step takes 32 bytes, the last one what is left. Seen as 64 slots, a
// CR slot before each byte, the slots kept are every byte and the CR slots
// of the LFs; their pattern, byte or CR, in output order, is the mask by
// which the bytes are expanded over a vector of CRs.
CON_WIDE_TARGET void encode_wide(unsigned char*& out, const unsigned char* out_last,
                                 const unsigned char*& in, const unsigned char* end)
{
    constexpr std::uint64_t kByteSlots = 0xAAAAAAAAAAAAAAAAu;
    constexpr std::uint64_t kCrSlots = 0x5555555555555555u;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m512i cr = _mm512_set1_epi8('\r');
    unsigned char* o = out;
    const unsigned char* p = in;
    for (; end - p >= 32 && o <= out_last; p += 32) {
        __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        std::uint32_t lfs = _mm256_cmpeq_epi8_mask(bytes, lf);
        std::uint64_t kept = kByteSlots | _pdep_u64(lfs, kCrSlots);
        std::uint64_t pattern = _pext_u64(kByteSlots, kept);
        _mm512_storeu_si512(o, _mm512_mask_expand_epi8(cr, pattern, _mm512_castsi256_si512(bytes)));
        o += 32 + _mm_popcnt_u32(lfs);
    }
    if (p < end && o <= out_last) {
        // The last bytes, loaded under a mask that keeps the load within
        // the input.
        unsigned n = static_cast<unsigned>(end - p);
        __mmask32 take = _bzhi_u32(~0u, n);
        __m256i bytes = _mm256_maskz_loadu_epi8(take, p);
        std::uint32_t lfs = _mm256_mask_cmpeq_epi8_mask(take, bytes, lf);
        std::uint64_t kept = _bzhi_u64(kByteSlots, 2 * n) | _pdep_u64(lfs, kCrSlots);
        std::uint64_t pattern = _pext_u64(kByteSlots, kept);
        _mm512_storeu_si512(o, _mm512_mask_expand_epi8(cr, pattern, _mm512_castsi256_si512(bytes)));
        o += n + _mm_popcnt_u32(lfs);
        p = end;
    }
    out = o;
    in = p;
}

// Each step compresses the bytes below 128 of 64 to the front of a vector
// and stores just those; the last step loads only what is left.
CON_WIDE_TARGET void seven_bit_wide(unsigned char*& out, const unsigned char*& in,
                                    const unsigned char* end)
{
    unsigned char* o = out;
    const unsigned char* p = in;
    while (p < end) {
        unsigned n = end - p < 64 ? static_cast<unsigned>(end - p) : 64;
        __mmask64 take = _bzhi_u64(~0ull, n);
        __m512i bytes = _mm512_maskz_loadu_epi8(take, p);
        __mmask64 keep = take & ~_mm512_movepi8_mask(bytes);
        unsigned kept = static_cast<unsigned>(_mm_popcnt_u64(keep));
        _mm512_mask_storeu_epi8(o, _bzhi_u64(~0ull, kept), _mm512_maskz_compress_epi8(keep, bytes));
        o += kept;
        p += n;
    }
    out = o;
    in = p;
}

#else

bool wide_steps() { return false; }
void decode_wide(unsigned char*&, const unsigned char*&, const unsigned char*) {}
void encode_wide(unsigned char*&, const unsigned char*, const unsigned char*&, const unsigned char*)
{}
void seven_bit_wide(unsigned char*&, const unsigned char*&, const unsigned char*) {}

#endif

} // namespace con
