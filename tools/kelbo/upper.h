// kelbo's rule: a to z turned into A to Z, every other byte unchanged,
// whatever the code page.
#pragma once

#include "console/stream.h"

#include <array>
#include <cstddef>
#include <span>

namespace kelbo {

struct Upper {
    // A block's worth of upper-cased bytes, handed to the output in one write.
    std::array<unsigned char, con::kStreamBuffer> upper;

    bool take(std::span<const unsigned char> block, con::Stream& out)
    {
        // Branch-free so that the compiler can do many bytes per step.
        for (std::size_t i = 0; i < block.size(); i++) {
            unsigned char c = block[i];
            upper[i] =
                static_cast<unsigned char>(c - ((static_cast<unsigned char>(c - 'a') < 26) << 5));
        }
        out.write(std::span(upper.data(), block.size()));
        return true;
    }
    void finish(con::Stream&) {}
};

} // namespace kelbo
