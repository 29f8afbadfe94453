// The full stir's system sweep from more threads at once than descriptors are
// kept: every thread gets whole readings of its own, and no descriptor is left
// behind.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.hpp"

namespace {

namespace pf = quelvor::platform;

void collect(void* ctx, const void* data, std::size_t n) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), n);
}

// The descriptors of this process open on path (as /proc/self/fd names it).
std::size_t descriptors_of(const std::string& path) {
    std::size_t n = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (const dirent* e = ::readdir(dir)) {
        char target[512];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t got = ::readlink(link.c_str(), target, sizeof target - 1);
        n += got > 0 && std::string(target, static_cast<std::size_t>(got)) == path;
    }
    ::closedir(dir);
    return n;
}

TEST(EntropySourcesThreads, ConcurrentSweepsAreWholeAndLeaveNoDescriptor) {
    const std::string head = std::to_string(::getpid()) + " (";
    constexpr int kThreads = 32;
    std::atomic<int> bad{0}, waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            --waiting;
            while (waiting.load() > 0) std::this_thread::yield();  // all at once
            for (int i = 0; i < 20; ++i) {
                std::string s;
                pf::entropy_system_state(&collect, &s);
                if (s.compare(0, head.size(), head) != 0 || s.find("\ncpu ") == std::string::npos) ++bad;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
    // What stays open is what is kept for the next stirs: at most eight
    // descriptors per file, however many threads read at once.
    for (const std::string& path : {"/proc/" + std::to_string(::getpid()) + "/stat", std::string("/proc/loadavg"),
                                   std::string("/proc/stat")})
        EXPECT_LE(descriptors_of(path), 8u) << path;
}

}  // namespace
