// Local calendar time on POSIX: localtime_r, after tzset has read TZ once.
#include "console/local_time.h"

#include <climits>
#include <ctime>
#include <limits>

namespace con {

// Turns seconds since the epoch into local calendar fields through localtime_r; -1, which marks no
// time, and values time_t cannot hold give false.
bool local_time(std::int64_t seconds, CalendarTime& out)
{
    if (seconds == -1)
        return false;
    if constexpr (sizeof(std::time_t) < sizeof(seconds)) {
        // Checked only where time_t is narrower than 64 bits, so that the cast below cannot wrap.
        if (seconds < std::numeric_limits<std::time_t>::min() ||
            seconds > std::numeric_limits<std::time_t>::max())
            return false;
    }
    // The static's initializer runs tzset once, on the first call.
    static const bool zone_read = (tzset(), true);
    (void)zone_read;
    const std::time_t t = static_cast<std::time_t>(seconds);
    struct tm tm;
    // The second test keeps tm_year + 1900 from overflowing int.
    if (localtime_r(&t, &tm) == nullptr || tm.tm_year > INT_MAX - 1900)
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
