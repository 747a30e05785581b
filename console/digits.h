// Numbers written by hand, for output that holds millions of them (hit
// offsets, time stamps, line numbers), where a printf each would cost more
// than the work around it.
#pragma once

#include <cstdint>

namespace con {

// The digits of v in base 8, 10 or 16 (A to F when upper, else a to f), at
// least min_digits of them with zeros in front, written at out; gives the
// end. out has room for every character written: at most 22 for a 64-bit
// value, or min_digits when more.
inline char* put_digits(char* out, std::uint64_t v, unsigned base, int min_digits,
                        bool upper = true)
{
    const char* digit = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[22];
    int n = 0;
    do {
        reversed[n++] = digit[v % base];
        v /= base;
    } while (v != 0);
    for (; min_digits > n; min_digits--)
        *out++ = '0';
    while (n > 0)
        *out++ = reversed[--n];
    return out;
}

} // namespace con
