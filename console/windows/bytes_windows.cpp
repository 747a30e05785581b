// The byte searches on Windows, whose C runtime has no memmem or memrchr:
// memchr finds each place where the needle's first byte stands, and memcmp
// tells whether the rest follows; the last byte is looked for from the end.
#include "console/bytes.h"

#include <cstring>

namespace con {

const unsigned char* find_bytes(std::span<const unsigned char> haystack,
                                std::span<const unsigned char> needle)
{
    if (needle.empty())
        return haystack.data();
    if (haystack.size() < needle.size())
        return nullptr;
    const unsigned char* p = haystack.data();
    // The last place the needle can start.
    const unsigned char* const last = p + (haystack.size() - needle.size());
    const unsigned char first = needle[0];
    const std::size_t rest = needle.size() - 1;
    while (p <= last) {
        p = static_cast<const unsigned char*>(
            std::memchr(p, first, static_cast<std::size_t>(last - p) + 1));
        if (p == nullptr)
            return nullptr;
        if (std::memcmp(p + 1, needle.data() + 1, rest) == 0)
            return p;
        p++;
    }
    return nullptr;
}

const unsigned char* find_last_byte(std::span<const unsigned char> bytes, unsigned char c)
{
    for (std::size_t i = bytes.size(); i > 0; i--)
        if (bytes[i - 1] == c)
            return bytes.data() + i - 1;
    return nullptr;
}

} // namespace con
