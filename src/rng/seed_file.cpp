// Seed files: 64 bytes of generator output carried from one run to the next,
// read and rewritten in place under an exclusive lock of those 64 bytes.
#include <cstring>

#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"
#include "rng/generator.hpp"
#include "rng/random.hpp"

namespace quelvor {

namespace {

constexpr std::size_t kSeedSize = 64;

void put_le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The system time as 8 bytes: the high word, then the low word, little-endian.
void time_bytes(std::uint8_t t[8]) {
    const std::uint64_t now = platform::system_time_100ns();
    put_le32(t, static_cast<std::uint32_t>(now >> 32));
    put_le32(t + 4, static_cast<std::uint32_t>(now));
}

// An open, locked seed file, unlocked and closed on every path.
class LockedSeed {
public:
    explicit LockedSeed(int fd) : fd_(fd) {}
    ~LockedSeed() {
        if (locked_) {
            (void)platform::fd_rewind(fd_);
            platform::fd_unlock(fd_, kSeedSize);
        }
        platform::fd_close(fd_);
    }
    LockedSeed(const LockedSeed&) = delete;
    LockedSeed& operator=(const LockedSeed&) = delete;
    bool lock() { return locked_ = platform::fd_lock(fd_, kSeedSize); }
    int fd() const { return fd_; }

private:
    int fd_;
    bool locked_ = false;
};

// The new seed over the old one: the 64 bytes over the start of the file,
// then the file cut to them, then all of it on the disk, before the lock goes.
// A process killed at any point leaves the old seed or the new one, never an
// empty or a torn file. Generator output that feeds later reseeds: the file
// is made its owner's alone first (a file that is not written, a short one
// say, stays as it was).
bool write_seed(int fd, const std::uint8_t* seed) {
    platform::fd_owner_only(fd);
    return platform::fd_rewind(fd) &&
           platform::fd_write(fd, seed, kSeedSize) == static_cast<std::int64_t>(kSeedSize) &&
           platform::fd_set_size(fd, kSeedSize) && platform::file_commit(fd);
}

}  // namespace

std::int32_t seed_file_update(const char* name) {
    std::uint8_t t[8];
    time_bytes(t);
    const int fd = platform::fd_open_rw(name);
    if (fd < 0) return -PRNG_ERR_FILE_OPEN;
    LockedSeed file(fd);
    if (!file.lock()) return -PRNG_ERR_FILE_LOCK;
    std::uint8_t seed[kSeedSize];
    WipeOnExit wipe_seed(seed);
    if (platform::fd_read(fd, seed, sizeof seed) != static_cast<std::int64_t>(sizeof seed)) return -PRNG_ERR_FILE_READ;
    GeneratorState& g = rng_thread_state();
    drbg_reseed(g, seed, sizeof seed, t, sizeof t);
    // A generator that fails leaves the file as it was, rather than writing
    // bytes that did not pass its tests.
    if (rng_generate(g, seed, sizeof seed, t, sizeof t) != 0) return -PRNG_ERR_CATASTROPHIC;
    return write_seed(fd, seed) ? 0 : -PRNG_ERR_FILE_WRITE;
}

std::int32_t seed_file_create(const char* name, const void* additional, std::size_t additional_n) {
    std::uint8_t seed[kSeedSize];
    WipeOnExit wipe_seed(seed);
    if (rng_generate(rng_thread_state(), seed, sizeof seed, additional, additional_n) != 0)
        return -PRNG_ERR_CATASTROPHIC;
    bool created = false;
    std::int32_t rc;
    {
        const int fd = platform::fd_create_rw(name, &created);
        if (fd < 0) return -PRNG_ERR_FILE_CREATE;
        LockedSeed file(fd);
        if (!file.lock()) return -PRNG_ERR_FILE_LOCK;
        rc = write_seed(fd, seed) ? 0 : -PRNG_ERR_FILE_WRITE;
    }
    // A file made here that did not get its seed (a full disk) goes again: an
    // empty seed file would only fail every later update.
    if (rc != 0 && created) (void)platform::file_remove(name);
    return rc;
}

}  // namespace quelvor
