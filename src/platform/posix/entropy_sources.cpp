// Readings for the entropy pools, from the kernel's statistics.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

// Gives the first bytes of a small file (a /proc or /sys entry) to absorb;
// false when it cannot be opened.
bool absorb_file(const char* path, Absorb absorb, void* ctx) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    char buf[4096];
    std::size_t total = 0;
    while (total < 16 * sizeof buf) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        absorb(ctx, buf, static_cast<std::size_t>(got));
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return true;
}

}  // namespace

std::size_t entropy_memory_status(void* out, std::size_t n) {
    struct sysinfo info;
    std::memset(&info, 0, sizeof info);  // padding included, so the bytes are defined
    (void)::sysinfo(&info);
    const std::size_t k = n < sizeof info ? n : sizeof info;
    std::memcpy(out, &info, k);
    return k;
}

bool entropy_disk_free(std::uint32_t* free_units) {
    struct statvfs s;
    if (::statvfs(".", &s) != 0) return false;
    *free_units = static_cast<std::uint32_t>(s.f_bfree);
    return true;
}

bool entropy_power_status(Absorb absorb, void* ctx) {
    DIR* dir = ::opendir("/sys/class/power_supply");
    if (!dir) return false;
    bool any = false;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        char path[512];
        const int w = std::snprintf(path, sizeof path, "/sys/class/power_supply/%s/uevent", e->d_name);
        if (w <= 0 || static_cast<std::size_t>(w) >= sizeof path) continue;
        absorb(ctx, e->d_name, std::strlen(e->d_name));
        if (absorb_file(path, absorb, ctx)) any = true;
    }
    ::closedir(dir);
    return any;
}

void entropy_system_state(Absorb absorb, void* ctx) {
    for (const char* path : {"/proc/self/stat", "/proc/loadavg", "/proc/stat"}) absorb_file(path, absorb, ctx);
}

bool os_random(void* out, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        const ssize_t got = ::getrandom(p, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::uint32_t thread_id() { return static_cast<std::uint32_t>(::gettid()); }

std::size_t user_name(char* out, std::size_t n) {
    passwd pw;
    passwd* found = nullptr;
    char buf[2048];
    if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) != 0 || !found || !pw.pw_name) return 0;
    const std::size_t len = std::strlen(pw.pw_name);
    if (len == 0 || len + 1 > n) return 0;
    std::memcpy(out, pw.pw_name, len + 1);
    return len;
}

std::size_t computer_name(char* out, std::size_t n) {
    if (n == 0 || ::gethostname(out, n) != 0) return 0;
    out[n - 1] = '\0';
    return std::strlen(out);
}

}  // namespace quelvor::platform
