// nembo: copies a file or standard input to standard output with A to Z
// turned into a to z. No other byte changes, whatever the code page.
#include "lower.h"

#include "filters/filter.h"

int main(int argc, char** argv)
{
    nembo::Lower rule;
    return filters::run_filter(argc > 1 ? argv[1] : nullptr, "r", rule);
}
