// Searches in a block of bytes: the first place of a run of bytes, the last
// place of one byte. Each platform does them with its fastest call. And the
// copy of a block's 7-bit bytes, many bytes a step where the machine can.
#pragma once

#include <cstddef>
#include <span>

namespace con {

// The first place in haystack where needle stands whole, or nullptr. An empty
// needle stands at the start.
const unsigned char* find_bytes(std::span<const unsigned char> haystack,
                                std::span<const unsigned char> needle);

// The last c in bytes, or nullptr.
const unsigned char* find_last_byte(std::span<const unsigned char> bytes, unsigned char c);

// Copies the bytes of in that are below 128 to out, in their order, and
// gives how many. out has room for in.size() bytes; bytes past those copied
// may be written over.
std::size_t copy_seven_bit(unsigned char* out, std::span<const unsigned char> in);

} // namespace con
