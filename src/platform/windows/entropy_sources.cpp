// Readings for the entropy pools from Windows: memory status, free disk
// space, power status, the top-level windows, process and thread ids, user
// and computer names, and the system's random generator.
#include <cstring>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace quelvor::platform {

namespace {

struct WindowSweep {
    Absorb absorb;
    void* ctx;
};

BOOL CALLBACK absorb_window(HWND window, LPARAM param) {
    const auto* sweep = reinterpret_cast<const WindowSweep*>(param);
    char text[70];
    // A class name or text that cannot be read counts as empty.
    int n = GetClassNameA(window, text, 30);
    if (n > 0) sweep->absorb(sweep->ctx, text, static_cast<std::size_t>(n));
    n = GetWindowTextA(window, text, 70);
    if (n > 0) sweep->absorb(sweep->ctx, text, static_cast<std::size_t>(n));
    RECT r{};
    GetWindowRect(window, &r);
    const std::int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
    sweep->absorb(sweep->ctx, rect, sizeof rect);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    sweep->absorb(sweep->ctx, &pid, sizeof pid);
    return TRUE;  // every top-level window
}

}  // namespace

// The records whose CRC-32 the pools take: 56 and 12 bytes.
static_assert(sizeof(MEMORYSTATUS) == 56);
static_assert(sizeof(SYSTEM_POWER_STATUS) == 12);

std::size_t entropy_memory_status(void* out, std::size_t n) {
    MEMORYSTATUS status;
    std::memset(&status, 0, sizeof status);
    status.dwLength = sizeof status;  // 56 bytes
    GlobalMemoryStatus(&status);
    const std::size_t k = n < sizeof status ? n : sizeof status;
    std::memcpy(out, &status, k);
    return k;
}

bool entropy_disk_free(std::uint32_t* free_units) {
    DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(nullptr, &sectors, &bytes, &free_clusters, &clusters)) return false;
    *free_units = free_clusters;
    return true;
}

bool entropy_power_status(Absorb absorb, void* ctx) {
    SYSTEM_POWER_STATUS status;
    std::memset(&status, 0, sizeof status);
    if (!GetSystemPowerStatus(&status)) return false;
    absorb(ctx, &status, sizeof status);  // 12 bytes
    return true;
}

void entropy_system_state(Absorb absorb, void* ctx) {
    WindowSweep sweep{absorb, ctx};
    EnumWindows(absorb_window, reinterpret_cast<LPARAM>(&sweep));
}

bool os_random(void* out, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        const ULONG k = n < 0x10000000u ? static_cast<ULONG>(n) : 0x10000000u;
        if (BCryptGenRandom(nullptr, p, k, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
        p += k;
        n -= k;
    }
    return true;
}

std::uint32_t process_id() { return GetCurrentProcessId(); }

std::uint32_t thread_id() { return GetCurrentThreadId(); }

std::size_t user_name(char* out, std::size_t n) {
    DWORD size = static_cast<DWORD>(n);
    // On success the size counts the terminating zero.
    if (n == 0 || !GetUserNameA(out, &size) || size == 0 || size > n) return 0;
    return size - 1;
}

std::size_t computer_name(char* out, std::size_t n) {
    DWORD size = static_cast<DWORD>(n);
    // On success the size leaves the terminating zero out.
    if (n == 0 || !GetComputerNameA(out, &size) || size >= n) return 0;
    return size;
}

}  // namespace quelvor::platform
