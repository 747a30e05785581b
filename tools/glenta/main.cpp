// glenta: copies a file or standard input to standard output with a number
// before each line, written through a printf-style format of one integer
// conversion. Only LF ends a line; an empty input gives no output.
#include "numberer.h"

#include "filters/filter.h"

int main(int argc, char** argv)
{
    // Each argument is told by its first character: "%" a format, 1 to 9 a
    // step, anything else a file. The last format and the last step count;
    // a format that is not of the allowed shape counts as the default.
    std::string_view format_text = glenta::kDefaultFormat;
    std::int32_t step = 1;
    const char* name = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (arg[0] == '%')
            format_text = arg;
        else if (arg[0] >= '1' && arg[0] <= '9')
            step = filters::leading_number(arg);
        else
            filters::name_input(name, arg);
    }
    glenta::Format format;
    if (!glenta::parse_format(format_text, format))
        glenta::parse_format(glenta::kDefaultFormat, format);

    glenta::Numberer rule{format, step};
    return filters::run_filter(name, "r", rule);
}
