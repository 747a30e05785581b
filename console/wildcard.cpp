// The wildcard matcher: one pass with a single backtrack point, so it is
// linear in practice and never recursive.
#include "console/wildcard.h"

#include <cstring>

namespace con {
namespace {

bool match_span(const char* p, const char* p_end, const char* n)
{
    const char* star = nullptr; // just after the last "*" seen
    const char* resume = nullptr;
    while (*n != '\0') {
        if (p < p_end && *p == '*') {
            star = ++p;
            resume = n;
        } else if (p < p_end && (*p == '?' || *p == *n)) {
            p++;
            n++;
        } else if (star != nullptr) {
            p = star;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars may remain, each matching nothing.
    while (p < p_end && *p == '*')
        p++;
    return p == p_end;
}

} // namespace

bool wildcard_match(const char* pattern, const char* name)
{
    std::size_t len = std::strlen(pattern);
    if (match_span(pattern, pattern + len, name))
        return true;
    // Second try without the final ".*": "*.*" fails on "readme", which has no dot, and then "*"
    // matches it.
    return len >= 2 && pattern[len - 2] == '.' && pattern[len - 1] == '*' &&
           match_span(pattern, pattern + len - 2, name);
}

bool matches_every_name(const char* pattern)
{
    std::size_t len = std::strlen(pattern);
    // At least 3, so ".*" alone is not cut to nothing; its dot then makes it false.
    if (len >= 3 && pattern[len - 2] == '.' && pattern[len - 1] == '*')
        len -= 2;
    if (len == 0)
        return false;
    for (std::size_t i = 0; i < len; i++)
        if (pattern[i] != '*')
            return false;
    return true;
}

bool has_wildcards(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

} // namespace con
