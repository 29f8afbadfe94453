// Clocks on Windows: the system time (100-ns units since 1601), the tick
// count, the runtime's calendar time and local time.
#include <time.h>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

namespace {

ULONGLONG g_load_ms = 0;

}  // namespace

std::uint64_t system_time_100ns() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::uint32_t tick_count_ms() { return GetTickCount(); }

void clock_mark_load() { g_load_ms = GetTickCount64(); }

std::uint32_t ms_since_load() { return static_cast<std::uint32_t>(GetTickCount64() - g_load_ms); }

std::int64_t calendar_seconds() { return static_cast<std::int64_t>(_time64(nullptr)); }

void local_time_text(char out[25]) {
    const __time64_t now = _time64(nullptr);
    tm t{};
    if (_localtime64_s(&t, &now) != 0) t = tm{};
    local_time_format(t, out);
}

}  // namespace quelvor::platform
