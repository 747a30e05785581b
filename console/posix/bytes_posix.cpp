// The byte searches on POSIX systems: the C library's memmem and memrchr,
// which search a word or more at a time.
#include "console/bytes.h"

#include <cstring>

namespace con {

const unsigned char* find_bytes(std::span<const unsigned char> haystack,
                                std::span<const unsigned char> needle)
{
    // Neither call may be given a null pointer, which an empty span may hold.
    if (needle.empty())
        return haystack.data();
    if (haystack.size() < needle.size())
        return nullptr;
    return static_cast<const unsigned char*>(
        ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()));
}

const unsigned char* find_last_byte(std::span<const unsigned char> bytes, unsigned char c)
{
    if (bytes.empty())
        return nullptr;
    return static_cast<const unsigned char*>(::memrchr(bytes.data(), c, bytes.size()));
}

} // namespace con
