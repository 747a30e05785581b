// jarnic's rule: CR LF, a lone CR and a lone LF each become one LF; every
// other byte passes, Ctrl-Z included.
#pragma once

#include "console/stream.h"

#include <cstring>
#include <span>

namespace jarnic {

// The input is written as it stands, in runs between CRs; only the CRs
// change. A CR before an LF goes, since the LF stands for both; any other CR
// becomes an LF. A CR that ends a block waits for the next block's first
// byte, or for the end of the input, to know which it is.
struct LineEnds {
    bool held_cr = false;

    bool take(std::span<const unsigned char> block, std::span<unsigned char>, con::Stream& out)
    {
        const unsigned char* p = block.data();
        const unsigned char* end = p + block.size();
        if (held_cr) {
            held_cr = false;
            if (*p != '\n')
                out.put('\n');
        }
        while (p < end) {
            const unsigned char* cr =
                static_cast<const unsigned char*>(std::memchr(p, '\r', end - p));
            if (cr == nullptr) {
                out.write(std::span(p, end));
                break;
            }
            out.write(std::span(p, cr));
            p = cr + 1;
            if (p == end)
                held_cr = true;
            else if (*p != '\n')
                out.put('\n');
        }
        return true;
    }
    void finish(con::Stream& out)
    {
        if (held_cr)
            out.put('\n');
    }
};

} // namespace jarnic
