#include "support/posix/small_fs.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qvtest {

namespace {

// A mount namespace of this process, once, with nothing shared back to the
// system's: mounts made here go away with the process.
bool private_mounts() {
    static const bool done = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

}  // namespace

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
    if (::geteuid() != 0) {
        why_ = "mounting a small file system needs root";
        return;
    }
    (void)private_mounts();
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (mounted_) (void)::umount2(dir_.path().c_str(), MNT_DETACH);
}

void SmallFileSystem::fill() {
    const std::string name = file(".filler");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> chunk(4096, 'f');
    for (std::size_t n = chunk.size(); n > 0; n /= 2)
        while (::write(fd, chunk.data(), n) == static_cast<ssize_t>(n)) {
        }
    ::close(fd);
}

void SmallFileSystem::empty() { (void)::unlink(file(".filler").c_str()); }

}  // namespace qvtest
