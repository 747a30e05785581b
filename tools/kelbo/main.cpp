// kelbo: copies a file or standard input to standard output with a to z
// turned into A to Z. No other byte changes, whatever the code page.
#include "upper.h"

#include "filters/filter.h"

int main(int argc, char** argv)
{
    kelbo::Upper rule;
    return filters::run_filter(argc > 1 ? argv[1] : nullptr, "r", rule);
}
