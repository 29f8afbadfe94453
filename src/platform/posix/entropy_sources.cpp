// Readings for the entropy pools, from the kernel's statistics.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

// ---- Descriptors kept open from one full stir to the next. ----
// Opening a /proc or /sys entry costs more than reading it, so descriptors
// stay open and are read again from offset 0, which makes the kernel produce
// the contents afresh. A thread takes a descriptor out of a slot for its read
// and puts it back afterwards, so that no two threads read through one
// descriptor (the kernel would make them wait for each other); when every
// slot is empty it opens one of its own, which then fills a free slot or is
// closed. A kept descriptor is used only in the process that opened it (a
// child after fork has its own /proc/self) and only while it still is the
// file it was opened on: the program may have closed it and got the number
// back for a file of its own, which is then left alone.

struct Kept {
    int fd;
    pid_t pid;
    dev_t dev;
    ino_t ino;
};

class KeptSlot {
public:
    bool take(Kept& k) {
        int expected = kFull;
        if (!state_.compare_exchange_strong(expected, kBusy, std::memory_order_acquire)) return false;
        k = kept_;
        state_.store(kEmpty, std::memory_order_release);
        return true;
    }
    bool put(const Kept& k) {
        int expected = kEmpty;
        if (!state_.compare_exchange_strong(expected, kBusy, std::memory_order_acquire)) return false;
        kept_ = k;
        state_.store(kFull, std::memory_order_release);
        return true;
    }

private:
    enum : int { kEmpty, kBusy, kFull };
    std::atomic<int> state_{kEmpty};
    Kept kept_{-1, 0, 0, 0};
};

// As many threads as this can run full stirs at once without opening files.
constexpr int kSlots = 8;

struct KeptFile {
    const char* path;
    int flags;  // O_DIRECTORY for a directory
    KeptSlot slots[kSlots];
};

constinit KeptFile g_self_stat{"/proc/self/stat", 0, {}};
constinit KeptFile g_loadavg{"/proc/loadavg", 0, {}};
constinit KeptFile g_stat{"/proc/stat", 0, {}};
constinit KeptFile g_power_dir{"/sys/class/power_supply", O_DIRECTORY, {}};
KeptFile* const kKeptFiles[] = {&g_self_stat, &g_loadavg, &g_stat, &g_power_dir};

bool same_file(const Kept& k) {
    struct stat st;
    return ::fstat(k.fd, &st) == 0 && st.st_dev == k.dev && st.st_ino == k.ino;
}

// A descriptor of the file for this process: a kept one that is still sound,
// or a new one; false when the file cannot be opened.
bool acquire(KeptFile& f, pid_t pid, Kept& out) {
    for (KeptSlot& slot : f.slots) {
        Kept k;
        if (!slot.take(k)) continue;
        const bool same = same_file(k);
        if (same && k.pid == pid) {
            out = k;
            return true;
        }
        if (same) ::close(k.fd);  // the copy that a child inherited
    }
    const int fd = ::open(f.path, O_RDONLY | O_CLOEXEC | O_NOCTTY | f.flags);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    out = Kept{fd, pid, st.st_dev, st.st_ino};
    return true;
}

void release(KeptFile& f, const Kept& k) {
    for (KeptSlot& slot : f.slots)
        if (slot.put(k)) return;
    ::close(k.fd);
}

// At unload, the descriptors that are kept go; one still in a thread's hands
// at exit goes with the process.
[[gnu::destructor]] void close_kept_files() {
    const pid_t pid = ::getpid();
    for (KeptFile* f : kKeptFiles)
        for (KeptSlot& slot : f->slots) {
            Kept k;
            if (slot.take(k) && same_file(k) && k.pid == pid) ::close(k.fd);
        }
}

// The most bytes taken from one file.
constexpr std::size_t kFileMax = 64 * 1024;

// Gives the bytes of a small file read from descriptor fd at offset 0 to
// absorb. A read shorter than asked for is the end of the file, as for every
// regular file. False on a read error.
bool absorb_from_start(int fd, Absorb absorb, void* ctx) {
    char buf[4096];
    std::size_t total = 0;
    while (total < kFileMax) {
        const ssize_t got = ::pread(fd, buf, sizeof buf, static_cast<off_t>(total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        absorb(ctx, buf, static_cast<std::size_t>(got));
        total += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < sizeof buf) break;
    }
    return true;
}

// Gives the bytes of a kept file to absorb; false when it cannot be opened.
bool absorb_kept(KeptFile& f, pid_t pid, Absorb absorb, void* ctx) {
    Kept k;
    if (!acquire(f, pid, k)) return false;
    if (absorb_from_start(k.fd, absorb, ctx)) release(f, k);
    else ::close(k.fd);  // a descriptor that fails once is not kept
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

// Every entry of the power-supply class (but . and ..) in the directory's
// order: its name, then the bytes of its uevent file. True when at least one
// uevent file could be opened.
bool entropy_power_status(Absorb absorb, void* ctx) {
    Kept dir;
    if (!acquire(g_power_dir, ::getpid(), dir)) return false;
    bool any = false, sound = ::lseek(dir.fd, 0, SEEK_SET) == 0;
    alignas(dirent64) char entries[4096];
    while (sound) {
        const ssize_t got = ::getdents64(dir.fd, entries, sizeof entries);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) sound = false;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(entries + at);
            at += e->d_reclen;
            if (e->d_name[0] == '.') continue;
            char path[300];
            const int w = std::snprintf(path, sizeof path, "%s/uevent", e->d_name);
            if (w <= 0 || static_cast<std::size_t>(w) >= sizeof path) continue;
            absorb(ctx, e->d_name, std::strlen(e->d_name));
            const int fd = ::openat(dir.fd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) continue;
            any = true;
            absorb_from_start(fd, absorb, ctx);
            ::close(fd);
        }
    }
    if (sound) release(g_power_dir, dir);
    else ::close(dir.fd);
    return any;
}

void entropy_system_state(Absorb absorb, void* ctx) {
    const pid_t pid = ::getpid();
    for (KeptFile* f : {&g_self_stat, &g_loadavg, &g_stat}) absorb_kept(*f, pid, absorb, ctx);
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
