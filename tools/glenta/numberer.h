// glenta's rule: the running number, through the number format, before the
// first byte of each line. Only LF ends a line.
#pragma once

#include "format.h"

#include "console/stream.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace glenta {

// A number goes out just before the first byte of each line, so a last line
// without an LF is numbered too and nothing follows the last LF. The running
// number is 32 bits and wraps past its top like the counter it is.
struct Numberer {
    const Format& format;
    std::int32_t step;
    std::int32_t number = 0;
    bool line_start = true;

    bool take(std::span<const unsigned char> block, std::span<unsigned char>, con::Stream& out)
    {
        const unsigned char* p = block.data();
        const unsigned char* end = p + block.size();
        while (p < end && !out.failed()) {
            if (line_start) {
                number = static_cast<std::int32_t>(static_cast<std::uint32_t>(number) +
                                                   static_cast<std::uint32_t>(step));
                write_number(out, format, number);
                line_start = false;
            }
            const unsigned char* lf =
                static_cast<const unsigned char*>(std::memchr(p, '\n', end - p));
            if (lf == nullptr) {
                out.write(std::span(p, end));
                break;
            }
            out.write(std::span(p, lf + 1));
            p = lf + 1;
            line_start = true;
        }
        return true;
    }
    void finish(con::Stream&) {}
};

} // namespace glenta
