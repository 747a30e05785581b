// harvow: copies a file or standard input to standard output without its
// carriage returns and with never three LFs in a row, so that at most one
// empty line stands between two lines of text (two at the very start).
#include "squeeze.h"

#include "filters/filter.h"

int main(int argc, char** argv)
{
    harvow::Squeeze rule;
    return filters::run_filter(argc > 1 ? argv[1] : nullptr, "r", rule);
}
