// The wide text-mode steps: AVX-512 byte compress and expand, chosen at run
// time, so the programs still run on any x86-64 machine.
#include "console/text_wide.h"

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CON_WIDE_TEXT 1
#include <immintrin.h>
#endif

namespace con {

#ifdef CON_WIDE_TEXT

#define CON_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2,popcnt")))

bool wide_text()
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

// Each step takes 32 bytes. Seen as 64 slots, a CR slot before each byte,
// the slots kept are every byte and the CR slots of the LFs; their pattern,
// byte or CR, in output order, is the mask by which the bytes are expanded
// over a vector of CRs.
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
    out = o;
    in = p;
}

#else

bool wide_text() { return false; }
void decode_wide(unsigned char*&, const unsigned char*&, const unsigned char*) {}
void encode_wide(unsigned char*&, const unsigned char*, const unsigned char*&, const unsigned char*)
{}

#endif

} // namespace con
