// Local calendar time on Windows: the C runtime's _localtime64_s, which
// applies the time-zone rules (the TZ variable, or else the system's zone)
// to each moment for its own date, so a winter date is never shifted by
// summer time. FileTimeToLocalFileTime is not used: it applies the offset
// in force today to every date.
#include "console/local_time.h"

#include <ctime>

namespace con {

bool local_time(std::int64_t seconds, CalendarTime& out)
{
    if (seconds == -1)
        return false;
    const __time64_t t = seconds;
    struct tm tm;
    if (_localtime64_s(&tm, &t) != 0)
        return false;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return true;
}

} // namespace con
