// The filter frame's choice of input, argument reading and end of run.
#include "filters/filter.h"

#include "console/decimal.h"
#include "console/report.h"
#include "console/same_file.h"

#include <limits>

namespace filters {

// The named file is used whenever it opens; any failed open, or a null name, falls back to
// standard input with no message, and shown is set to match, so a later read error names "stdin"
// or the file.
con::Stream& open_input(Input& input, const char* name, const char* mode)
{
    if (name != nullptr && con::open_stream(input.file, name, mode)) {
        input.stream = &input.file;
        input.shown = name;
    } else {
        input.stream = &con::std_in();
        input.shown = "stdin";
    }
    return *input.stream;
}

void name_input(const char*& name, const char* arg)
{
    // Only the first non-empty argument is kept; an empty one leaves name null, so a later
    // argument can still name the input.
    if (name == nullptr && arg[0] != '\0')
        name = arg;
}

std::int32_t leading_number(const char* arg)
{
    // The 64-bit value is clamped on both sides of the 32-bit range, so a value of 5000000000
    // gives 2147483647.
    std::int64_t v = con::read_decimal(arg);
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v > top ? top : v < bottom ? bottom : v);
}

bool reads_own_output(Input& input)
{
    // An input that shares standard output's file but has nothing left to read (empty, or already
    // read to its end) is let through.
    if (!input.stream->same_file(con::std_out()) || input.stream->left_to_read() <= 0)
        return false;
    con::report_same_file(input.shown);
    return true;
}

int end_filter(Input& input)
{
    int status = kDone;
    // A null stream means the input was never chosen; only a failed read turns the status to
    // kFailed.
    if (input.stream != nullptr && input.stream->failed()) {
        con::report_error(input.shown, input.stream->error());
        status = kFailed;
    }
    input.file.close();
    return con::end_run(status);
}

} // namespace filters
