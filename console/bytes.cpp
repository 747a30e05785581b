// The copy of a block's 7-bit bytes: the wide steps where the machine has
// them, else, and for what they leave, a byte at a time without a branch.
#include "console/bytes.h"

#include "console/wide.h"

namespace con {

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
