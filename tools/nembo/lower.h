// nembo's rule: A to Z turned into a to z, every other byte unchanged,
// whatever the code page.
#pragma once

#include "console/stream.h"

#include <array>
#include <cstddef>
#include <span>

namespace nembo {

struct Lower {
    // A block's worth of lower-cased bytes, handed to the output in one write.
    std::array<unsigned char, con::kStreamBuffer> lower;

    bool take(std::span<const unsigned char> block, con::Stream& out)
    {
        // Branch-free so that the compiler can do many bytes per step.
        for (std::size_t i = 0; i < block.size(); i++) {
            unsigned char c = block[i];
            lower[i] =
                static_cast<unsigned char>(c + ((static_cast<unsigned char>(c - 'A') < 26) << 5));
        }
        out.write(std::span(lower.data(), block.size()));
        return true;
    }
    void finish(con::Stream&) {}
};

} // namespace nembo
