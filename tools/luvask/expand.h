// luvask's rule: each tab replaced by the spaces up to the next tab stop,
// every width columns. Every byte but LF and tab is a column; only LF starts
// a line.
#pragma once

#include "console/stream.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace luvask {

// The bytes between two tabs are written as they stand; only the column
// count needs them, and it needs only their number and the last LF among
// them.
struct Expand {
    std::int64_t width;
    std::int64_t left; // columns to the next tab stop, 1 to width

    // Moves the column over the bytes from p to end, none of them a tab.
    // The scan back stops at the last LF, so it covers one line at most.
    void advance(const unsigned char* p, const unsigned char* end)
    {
        const unsigned char* line = end;
        while (line > p && line[-1] != '\n')
            line--;
        if (line > p)
            left = width;
        left = width - (width - left + (end - line)) % width;
    }

    bool take(std::span<const unsigned char> block, std::span<unsigned char>, con::Stream& out)
    {
        const unsigned char* p = block.data();
        const unsigned char* end = p + block.size();
        while (p < end && !out.failed()) {
            const unsigned char* tab =
                static_cast<const unsigned char*>(std::memchr(p, '\t', end - p));
            const unsigned char* stop = tab != nullptr ? tab : end;
            out.write(std::span(p, stop));
            advance(p, stop);
            if (tab == nullptr)
                break;
            out.fill(' ', left);
            left = width;
            p = tab + 1;
        }
        return true;
    }
    void finish(con::Stream&) {}
};

} // namespace luvask
