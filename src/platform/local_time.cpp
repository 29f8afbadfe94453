// The 24-character local-time text, from the broken-down time each platform reads.
#include <cstdio>
#include <ctime>

#include "platform/platform.hpp"

namespace quelvor::platform {

void local_time_format(const std::tm& t, char out[25]) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // English names whatever the locale; the day of the month as two digits.
    std::snprintf(out, 25, "%s %s %02d %02d:%02d:%02d %04d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                  t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100, (t.tm_year + 1900) % 10000);
}

}  // namespace quelvor::platform
