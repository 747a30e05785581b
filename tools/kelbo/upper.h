// kelbo's rule: a to z turned into A to Z, every other byte unchanged,
// whatever the code page.
#pragma once

#include "console/ascii.h"
#include "console/stream.h"

#include <cstddef>
#include <span>

namespace kelbo {

struct Upper {
    bool take(std::span<const unsigned char> block, std::span<unsigned char> scratch,
              con::Stream& out)
    {
        // The block's upper-cased bytes go out in one write.
        con::ascii_upper_block(block.data(), scratch.data(), block.size());
        out.write(std::span(scratch.data(), block.size()));
        return true;
    }
    void finish(con::Stream&) {}
};

} // namespace kelbo
