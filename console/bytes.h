// Searches in a block of bytes: the first place of a run of bytes, the last
// place of one byte. Each platform does them with its fastest call.
#pragma once

#include <span>

namespace con {

// The first place in haystack where needle stands whole, or nullptr. An empty
// needle stands at the start.
const unsigned char* find_bytes(std::span<const unsigned char> haystack,
                                std::span<const unsigned char> needle);

// The last c in bytes, or nullptr.
const unsigned char* find_last_byte(std::span<const unsigned char> bytes, unsigned char c);

} // namespace con
