// The small file system on Windows: a fresh directory in the one that
// QUELVOR_TEST_SMALL_FS names, removed with what it holds afterwards.
#include "support/small_fs.hpp"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "support/os.hpp"

namespace qvtest {

SmallFileSystem::SmallFileSystem() {
    const char* base = std::getenv("QUELVOR_TEST_SMALL_FS");
    if (!base || !*base) {
        why_ = "QUELVOR_TEST_SMALL_FS names none (the test platform.full_disk provides one under Wine)";
        return;
    }
    static std::atomic<unsigned> counter{0};
    const std::string dir = std::string(base) + "/fs-" + std::to_string(process_id()) + "-" + std::to_string(counter++);
    std::error_code ec;
    if (!std::filesystem::create_directory(dir, ec)) {
        why_ = "cannot make a directory in " + std::string(base);
        return;
    }
    mounted_ = true;
    path_ = dir;
}

SmallFileSystem::~SmallFileSystem() {
    if (!mounted_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace qvtest
