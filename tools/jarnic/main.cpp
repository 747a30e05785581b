// jarnic: copies a file or standard input to standard output with every
// line end, CR LF, a lone CR or a lone LF, turned into one LF (which leaves
// as CR LF). Every other byte passes, Ctrl-Z in a file included.
#include "line_ends.h"

#include "filters/filter.h"

int main(int argc, char** argv)
{
    jarnic::LineEnds rule;
    return filters::run_filter(argc > 1 ? argv[1] : nullptr, "rb", rule);
}
