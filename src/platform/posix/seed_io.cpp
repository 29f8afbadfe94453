// Low-level files with byte-range locks for the seed files. The locks are
// open-file-description locks: they belong to the open file, so they keep out
// other threads of this process as well as other processes (classic record
// locks belong to the process and would let its threads through).
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

bool set_lock(int fd, short type, std::uint32_t n, bool wait_ok) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = static_cast<off_t>(n);
    for (;;) {
        if (::fcntl(fd, wait_ok ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// A seed file is a regular file of its own name: a symbolic link is refused
// (its target could be any file of the caller's), and so is a FIFO or device,
// which would block the caller while it holds the lock, or read as endless
// bytes. The open does not wait (a FIFO without a writer would); once the file
// is known to be regular, its reads and writes wait as usual.
int open_seed(const char* name, int flags, bool* created) {
    flags |= O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    int fd;
    do {
        fd = ::open(name, flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if (created) *created = (flags & O_EXCL) != 0;
    return fd;
}

}  // namespace

int fd_open_rw(const char* name) { return open_seed(name, O_RDWR, nullptr); }

int fd_create_rw(const char* name, bool* created) {
    // A new file first, so that the caller knows whether a failed write may
    // take it away again.
    const int fd = open_seed(name, O_RDWR | O_CREAT | O_EXCL, created);
    if (fd >= 0 || errno != EEXIST) return fd;
    return open_seed(name, O_RDWR, created);
}

// A file of another owner keeps its mode where this process may not change it.
void fd_owner_only(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != 0600) (void)::fchmod(fd, 0600);
}

LockAttempt fd_try_lock(int fd, std::uint32_t n) {
    if (set_lock(fd, F_WRLCK, n, false)) return LockAttempt::taken;
    return errno == EAGAIN || errno == EACCES ? LockAttempt::busy : LockAttempt::failed;
}

void fd_unlock(int fd, std::uint32_t n) { (void)set_lock(fd, F_UNLCK, n, true); }

bool fd_set_size(int fd, std::uint64_t n) {
    int rc;
    do {
        rc = ::ftruncate(fd, static_cast<off_t>(n));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool fd_rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

std::int64_t fd_read(int fd, void* out, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, p + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done ? static_cast<std::int64_t>(done) : -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t fd_write(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(fd, p + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return done ? static_cast<std::int64_t>(done) : -1;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<std::int64_t>(done);
}

void fd_close(int fd) {
    if (fd >= 0) ::close(fd);
}

void sleep_ms(std::uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace quelvor::platform
