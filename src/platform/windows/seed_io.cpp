// Low-level files with byte-range locks for the seed files, through the C
// runtime. _locking's locks belong to the open file, so they keep out other
// threads of this process as well as other processes. The waiting is done
// here with the runtime's single attempt (_LK_NBLCK): runtimes differ in how
// long their own waiting form (_LK_LOCK) pauses between its ten tries.
#include <fcntl.h>
#include <io.h>
#include <sys/locking.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

namespace {

unsigned chunk(std::size_t n) { return static_cast<unsigned>(n < INT_MAX ? n : INT_MAX); }

// _locking works from the current position: the locked range starts at 0.
bool lock_from_start(int fd, int mode, std::uint32_t n) {
    if (_lseeki64(fd, 0, SEEK_SET) != 0) return false;
    return _locking(fd, mode, static_cast<long>(n)) == 0;
}

}  // namespace

int fd_open_rw(const char* name) { return _open(name, _O_RDWR | _O_BINARY | _O_NOINHERIT); }

int fd_create_rw(const char* name) {
    return _open(name, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool fd_lock(int fd, std::uint32_t n) {
    // Ten seconds of attempts, polling briefly so that a lock held for a
    // moment is taken soon after it is released.
    const ULONGLONG deadline = GetTickCount64() + 10 * 1000;
    DWORD pause = 1;
    for (;;) {
        if (lock_from_start(fd, _LK_NBLCK, n)) return true;
        if (errno == EBADF || errno == EINVAL) return false;  // not a lock held elsewhere
        if (GetTickCount64() >= deadline) return false;
        Sleep(pause);
        if (pause < 50) pause *= 2;
    }
}

void fd_unlock(int fd, std::uint32_t n) { (void)lock_from_start(fd, _LK_UNLCK, n); }

bool fd_truncate(int fd) { return _chsize_s(fd, 0) == 0; }

bool fd_rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

std::int64_t fd_read(int fd, void* out, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < n) {
        const int got = _read(fd, p + done, chunk(n - done));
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
        const int put = _write(fd, p + done, chunk(n - done));
        if (put <= 0) return done ? static_cast<std::int64_t>(done) : -1;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<std::int64_t>(done);
}

void fd_close(int fd) {
    if (fd >= 0) _close(fd);
}

void sleep_ms(std::uint32_t ms) { Sleep(ms); }

}  // namespace quelvor::platform
