// The small file system on POSIX systems: a tmpfs mounted for the test.
#include "support/small_fs.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/os.hpp"

namespace qvtest {

namespace {

// A mount namespace of this process, once, with nothing shared back to the
// system's: mounts made here go away with the process.
bool private_mounts() {
    static const bool done = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

constexpr const char kSize[] = "size=65536,mode=0700";

}  // namespace

SmallFileSystem::SmallFileSystem() {
    if (::geteuid() != 0) {
        why_ = "mounting a small file system needs root";
        return;
    }
    (void)private_mounts();
    const std::string dir = make_temp_dir();
    if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, kSize) != 0) {
        why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        ::rmdir(dir.c_str());
        return;
    }
    mounted_ = true;
    path_ = dir;
}

SmallFileSystem::~SmallFileSystem() {
    if (!mounted_) return;
    (void)::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace qvtest
