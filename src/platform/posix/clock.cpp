// Clocks.
#include <time.h>

#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

// Intervals come from the monotonic clock, which setting the system time does not move; dates come
// from the realtime clock. ms_since_load subtracts the origin stored by clock_mark_load, and
// before that call it returns the raw count.
std::uint64_t g_load_ms = 0;

std::uint64_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

std::uint64_t system_time_100ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    return (static_cast<std::uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100u;
}

std::uint32_t tick_count_ms() { return static_cast<std::uint32_t>(monotonic_ms()); }

void clock_mark_load() { g_load_ms = monotonic_ms(); }

// The subtraction is done in 64 bits and only the result is narrowed, so it wraps 2^32 ms after
// load.
std::uint32_t ms_since_load() { return static_cast<std::uint32_t>(monotonic_ms() - g_load_ms); }

std::int64_t calendar_seconds() { return static_cast<std::int64_t>(::time(nullptr)); }

// localtime_r fills this call's own tm, so concurrent callers share no static buffer.
void local_time_text(char out[25]) {
    const time_t now = ::time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    local_time_format(t, out);
}

}  // namespace quelvor::platform
