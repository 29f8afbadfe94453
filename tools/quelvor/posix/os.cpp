// The tool's operating-system layer on POSIX systems.
#include "os.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvtool {

void os_prepare_stdio() {}

int os_open_input(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // A directory opens here, but is no input file.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int os_open_output(const char* name) { return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }

std::uint64_t os_regular_size(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return static_cast<std::uint64_t>(st.st_size);
    return 0;
}

std::int64_t os_read(int fd, void* data, std::size_t n) {
    for (;;) {
        const ssize_t r = ::read(fd, data, n);
        if (r >= 0 || errno != EINTR) return r;
    }
}

std::int64_t os_write(int fd, const void* data, std::size_t n) {
    for (;;) {
        const ssize_t w = ::write(fd, data, n);
        if (w >= 0 || errno != EINTR) return w;
    }
}

int os_close(int fd) { return ::close(fd); }

void os_remove(const char* name) { ::unlink(name); }

bool os_same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace qvtool
