// The search for a last byte on Windows, whose C runtime has no memrchr: it
// is looked for from the end.
#include "console/bytes.h"

#include <cstring>

namespace con {

const unsigned char* find_last_byte(std::span<const unsigned char> bytes, unsigned char c)
{
    for (std::size_t i = bytes.size(); i > 0; i--)
        if (bytes[i - 1] == c)
            return bytes.data() + i - 1;
    return nullptr;
}

} // namespace con
