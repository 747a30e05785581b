// luvask: copies a file or standard input to standard output with each tab
// replaced by the spaces up to the next tab stop, every width columns (8
// unless an argument says otherwise). Every byte but LF and tab is a column.
#include "expand.h"

#include "filters/filter.h"

namespace {

constexpr std::int32_t kWidth = 8;

} // namespace

int main(int argc, char** argv)
{
    // Told by the first character: 1 to 9 a width (the last one counts),
    // anything else a file.
    std::int32_t width = kWidth;
    const char* name = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (arg[0] >= '1' && arg[0] <= '9')
            width = filters::leading_number(arg);
        else
            filters::name_input(name, arg);
    }
    luvask::Expand rule{width, width};
    return filters::run_filter(name, "r", rule);
}
