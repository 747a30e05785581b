// The leading-digits reader over the fuzz bytes as an argument: it must
// read what the C library's strtoll reads in base 10 (white space, one sign,
// digits, held at the 64-bit bounds), and the filters' numbers must be that
// value held within 32 bits.
//
// Bytes: the argument, up to a NUL.
#include "console/decimal.h"

#include "filters/filter.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes b(data, size);
    std::string text = b.text();
    long long want = std::strtoll(text.c_str(), nullptr, 10);
    std::int64_t got = con::read_decimal(text.c_str());
    fuzz::require(got == want, "read_decimal differs from strtoll");
    std::int64_t held = std::clamp<std::int64_t>(want, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max());
    fuzz::require(filters::leading_number(text.c_str()) == held,
                  "leading_number is not the value held within 32 bits");
    return 0;
}
