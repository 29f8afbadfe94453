// Files on POSIX systems: opening buffered files, files overwritten in place,
// commit, delete, identity.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.hpp"

static_assert(sizeof(off_t) == 8, "file sizes and offsets must be 64-bit");

namespace quelvor::platform {

std::FILE* input_open(const char* name) {
    // A plain read-only open: on this platform nothing keeps others from
    // reading or writing the file at the same time.
    std::FILE* f = std::fopen(name, "rbe");
    if (!f) return nullptr;
    // fopen accepts a directory and only its reads fail; here, as on other
    // platforms, a directory does not open at all.
    struct stat st{};
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

std::FILE* output_open(const char* name) { return std::fopen(name, "wbe"); }

int rewrite_open(const char* name) {
    // Never create the file; do not wait on a device or pipe that is about to
    // be refused. A symbolic link is followed.
    int fd;
    do {
        fd = open(name, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool rewrite_size(int fd, std::int64_t* size) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<std::int64_t>(st.st_size);
    return true;
}

bool rewrite_rewind(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }

std::int64_t rewrite_write(int fd, const std::uint8_t* data, std::size_t n) { return ::write(fd, data, n); }

std::int64_t rewrite_read(int fd, std::uint8_t* data, std::size_t n) { return ::read(fd, data, n); }

void rewrite_close(int fd) { close(fd); }

bool file_commit(int fd) { return fsync(fd) == 0; }

// unlink, not remove: remove would take an empty directory away and let the
// output be created in its place. A directory is no file to replace here, as
// on Windows, where it stays and the output cannot be created.
bool file_remove(const char* name) {
    if (name == nullptr) return false;
    // Only a regular file or a link is deleted: a device node, FIFO or socket
    // named as an output (say /dev/null, for a program run as root) stays.
    struct stat st {};
    if (::lstat(name, &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
    return ::unlink(name) == 0 || errno == ENOENT;
}

bool same_file(const char* a, const char* b) {
    struct stat sa {}, sb {};
    if (a == nullptr || b == nullptr || ::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace quelvor::platform
