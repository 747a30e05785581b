// Prints the local calendar time of each argument, seconds since 1970, as
// the console layer converts it in the zone of this process's TZ: one line
// each, "yyyy-mm-dd hh:mm:ss", or "none" where there is no such time.
#include "console/local_time.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        con::CalendarTime t{};
        if (con::local_time(std::strtoll(argv[i], nullptr, 10), t))
            std::printf("%04d-%02d-%02d %02d:%02d:%02d\n", t.year, t.month, t.day, t.hour,
                        t.minute, t.second);
        else
            std::printf("none\n");
    }
    return 0;
}
