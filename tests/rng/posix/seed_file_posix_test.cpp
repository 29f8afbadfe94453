// Seed files on POSIX systems: mode 0600, FIFOs and devices refused without
// waiting, and a process killed while it writes one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

#include "quelvor.h"
#include "rng/random.hpp"
#include "support/vec_file.hpp"

namespace {

unsigned mode_of(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
}

TEST(SeedFilePosix, NewFileIsTheOwnersAlone) {
    qvtest::TempDir dir;
    const std::string name = dir.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), nullptr, 0), 0);
    EXPECT_EQ(mode_of(name), 0600u) << "generator output is the owner's alone";
}

// Whatever umask or mode the file had before: each function that writes the
// seed leaves it 0600.
TEST(SeedFilePosix, ExistingFileBecomesTheOwnersAlone) {
    qvtest::TempDir dir;
    const std::string name = dir.write("seed", std::string(64, 's'));
    const mode_t old_mask = ::umask(0277);
    for (auto call : {+[](const char* n) { return RNG_UpdateSeedFile(n, 0); },
                      +[](const char* n) { return RNG_Initialize(n, 0); },
                      +[](const char* n) { return quelvor::seed_file_create(n, nullptr, 0); }}) {
        ASSERT_EQ(::chmod(name.c_str(), 0644), 0);
        EXPECT_EQ(call(name.c_str()), 0);
        EXPECT_EQ(mode_of(name), 0600u);
    }
    // A file that is not written (too short to be a seed) keeps its mode too.
    const std::string short_file = dir.write("short", std::string(63, 's'));
    ASSERT_EQ(::chmod(short_file.c_str(), 0644), 0);
    EXPECT_EQ(RNG_UpdateSeedFile(short_file.c_str(), 0), -PRNG_ERR_FILE_READ);
    EXPECT_EQ(mode_of(short_file), 0644u) << "a failed update changed the file";
    // A new file under a umask that would take the owner's write right away.
    const std::string fresh = dir.file("fresh");
    EXPECT_EQ(quelvor::seed_file_create(fresh.c_str(), nullptr, 0), 0);
    EXPECT_EQ(mode_of(fresh), 0600u);
    ::umask(old_mask);
}

// A FIFO would block the open (or the read, with the lock held) for good, and
// a device reads endless bytes: each is refused at once. The test runs in a
// child with an alarm, so that a call that blocks fails it instead of hanging.
TEST(SeedFilePosix, FifoAndDevicesAreRefusedWithoutWaiting) {
    qvtest::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(5);
        int bad = 0;
        for (const char* name : {fifo.c_str(), "/dev/zero", "/dev/null"}) {
            if (RNG_UpdateSeedFile(name, 0) != -PRNG_ERR_FILE_OPEN) bad |= 1;
            if (RNG_Initialize(name, 0) != -PRNG_ERR_FILE_OPEN) bad |= 2;
            if (quelvor::seed_file_create(name, nullptr, 0) != -PRNG_ERR_FILE_CREATE) bad |= 4;
        }
        ::_exit(bad);
    }
    int ws = 0;
    ASSERT_EQ(::waitpid(pid, &ws, 0), pid);
    ASSERT_TRUE(WIFEXITED(ws)) << "the child blocked (or died): signal " << (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
    EXPECT_EQ(WEXITSTATUS(ws), 0) << "bits: 1 update, 2 initialize, 4 create accepted a FIFO or device";
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays";
}

// A child that makes or updates the seed file `times` times, once it has told
// the parent through `ready` that it is about to begin. The make's prompt
// reads an empty standard input and writes its text nowhere.
pid_t start_writer(const std::string& name, bool make, int times, int* ready_fd) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        (void)!::write(ready[1], "x", 1);
        for (int i = 0; i < times; ++i) {
            const std::int32_t rc = make ? RNG_MakeSeedFile(name.c_str(), "", RNG_OPT_CONSOLE_PROMPT)
                                         : RNG_UpdateSeedFile(name.c_str(), 0);
            if (rc != 0) ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    if (pid < 0 || ::read(ready[0], &c, 1) != 1) {
        ::close(ready[0]);
        return -1;
    }
    *ready_fd = ready[0];
    return pid;
}

// Children killed at random points while they make or update the seed file:
// afterwards the file is always 64 bytes, either the old ones or wholly new
// ones, and the next update finds a good seed in it.
TEST(SeedFilePosix, KilledWriterLeavesTheOldSeedOrTheNew) {
    qvtest::TempDir dir;
    const std::string name = dir.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), nullptr, 0), 0);
    // How long each call takes here, to spread the kills over it.
    long call_us[2];
    for (const bool make : {false, true}) {
        int fd = -1;
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = start_writer(name, make, 5, &fd);
        ASSERT_GT(pid, 0);
        int ws = 0;
        ASSERT_EQ(::waitpid(pid, &ws, 0), pid);
        ::close(fd);
        ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << (make ? "make" : "update") << " failed";
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        call_us[make] = std::max<long>(20, static_cast<long>(us.count()) / 5);
    }
    std::mt19937 rng(20260102);
    int killed_inside = 0;
    const int kKills = 300;
    for (int i = 0; i < kKills; ++i) {
        const std::string before = qvtest::read_file(name);
        ASSERT_EQ(before.size(), 64u);
        const bool make = i % 2 == 0;
        int fd = -1;
        const pid_t pid = start_writer(name, make, 1, &fd);
        ASSERT_GT(pid, 0);
        const long delay_ns = static_cast<long>(rng() % static_cast<unsigned long>(call_us[make] * 1200));
        timespec ts{delay_ns / 1000000000L, delay_ns % 1000000000L};
        ::nanosleep(&ts, nullptr);
        ::kill(pid, SIGKILL);
        int ws = 0;
        ASSERT_EQ(::waitpid(pid, &ws, 0), pid);
        ::close(fd);
        if (WIFSIGNALED(ws)) ++killed_inside;
        else ASSERT_EQ(WEXITSTATUS(ws), 0) << "the call failed in the child";
        const std::string after = qvtest::read_file(name);
        ASSERT_EQ(after.size(), 64u) << "kill " << i << (make ? " (make)" : " (update)");
        if (after != before) {
            // Wholly new: no 8-byte piece of the old seed is left in place.
            for (std::size_t at = 0; at < 64; at += 8)
                ASSERT_NE(after.compare(at, 8, before, at, 8), 0) << "a torn seed, piece " << at / 8;
        }
    }
    EXPECT_EQ(RNG_UpdateSeedFile(name.c_str(), 0), 0);
    std::printf("%d of %d children were killed inside the call (update about %ld us, make about %ld us)\n",
                killed_inside, kKills, call_us[0], call_us[1]);
}

}  // namespace
