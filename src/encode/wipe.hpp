// File wipe: seven overwrite passes with a read-back check of the last random
// pass. The passes run over a small I/O interface so that the 64-bit size and
// offset handling and the retry rules can be exercised without real 2 GiB files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

// The library's own 15-bit linear congruential generator for the random
// passes (the runtime's rand() belongs to the application). Not for secrets:
// it only has to give each pass fresh bytes.
struct WipeLcg {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 214013u + 2531011u;
        return state >> 16 & 0x7FFF;
    }
};

// The file being wiped. write and read behave like write(2) and read(2): the
// byte count, or -1 with errno set (EINTR is retried by the caller).
struct WipeIo {
    void* self;
    bool (*rewind)(void* self);  // move to offset 0
    std::int64_t (*write)(void* self, const std::uint8_t* data, std::size_t n);
    std::int64_t (*read)(void* self, std::uint8_t* data, std::size_t n);
    bool (*commit)(void* self);  // flush the written data to the disk
};

inline constexpr std::size_t kWipeBuffer = 4096;

// Overwrites `size` bytes from the start: 00, FF, AA, 55, two random passes,
// a read-back of the second random pass, and 00 again; each pass is committed.
// Returns 0, or WIPE_ERROR when a pass or the check fails.
std::int32_t wipe_overwrite(const WipeIo& io, std::int64_t size, std::uint32_t seed);

// The WIPE_File sequence on an open descriptor: status, seeding, overwrite.
// Returns 0, OPEN_ERROR when the status is unavailable or the file is not a
// regular file, or WIPE_ERROR.
std::int32_t wipe_descriptor(int fd);

}  // namespace quelvor
