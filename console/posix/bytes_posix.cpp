// The search for the last byte on POSIX systems: the C library's memrchr,
// which searches a word or more at a time.
#include "console/bytes.h"

#include <cstring>

namespace con {

const unsigned char* find_last_byte(std::span<const unsigned char> bytes, unsigned char c)
{
    if (bytes.empty())
        return nullptr;
    return static_cast<const unsigned char*>(::memrchr(bytes.data(), c, bytes.size()));
}

} // namespace con
