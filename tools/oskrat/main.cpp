// oskrat: reduces a file or standard input to plain seven-bit text: the high
// bit of every byte cleared, control characters but LF and tab dropped, runs
// of spaces squeezed to one, and the end at the first Ctrl-Z.
#include "clean.h"

#include "filters/filter.h"

int main(int argc, char** argv)
{
    oskrat::Clean rule;
    return filters::run_filter(argc > 1 ? argv[1] : nullptr, "rb", rule);
}
