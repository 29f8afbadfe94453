// The WIPE_ exports: zeroing a buffer, and overwriting then deleting a file.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encode/wipe.hpp"
#include "err/memory.hpp"
#include "api/frame.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// Writes all n bytes, repeating short writes and retrying interrupted ones.
bool write_all(const WipeIo& io, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const std::int64_t w = io.write(io.self, p, n);
        // errno is consulted only after a negative result, since a successful call need not reset
        // it. The retry leaves p and n as they were.
        if (w < 0 && errno == EINTR) continue;
        // A regular file never accepts 0 of a non-empty request; treat it as
        // an error rather than loop for ever.
        if (w <= 0 || static_cast<std::uint64_t>(w) > n) return false;
        // The check above leaves w between 1 and n, so p stays inside the buffer and n cannot
        // wrap: with 4096 bytes asked and 1000 written, 3096 remain.
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads exactly n bytes unless the file ends or a read fails.
bool read_all(const WipeIo& io, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const std::int64_t r = io.read(io.self, p, n);
        if (r < 0 && errno == EINTR) continue;
        // End of file is a failure too, so a file that has become shorter than the expected size
        // does not pass verification.
        if (r <= 0 || static_cast<std::uint64_t>(r) > n) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Overwrites exactly size bytes from offset 0, so the file does not grow. Each chunk starts again
// at buffer[0] and only the last may be short. The pass counts as done only if commit also
// succeeds.
bool write_pass(const WipeIo& io, const std::uint8_t* buffer, std::int64_t size) {
    if (!io.rewind(io.self)) return false;
    for (std::int64_t left = size; left > 0;) {
        const std::size_t n = left < static_cast<std::int64_t>(kWipeBuffer) ? static_cast<std::size_t>(left)
                                                                            : kWipeBuffer;
        if (!write_all(io, buffer, n)) return false;
        left -= static_cast<std::int64_t>(n);
    }
    return io.commit(io.self);
}

// Every byte of the file must be the pass-6 buffer repeated from offset 0.
bool verify_pass(const WipeIo& io, const std::uint8_t* expected, std::uint8_t* scratch, std::int64_t size) {
    if (!io.rewind(io.self)) return false;
    for (std::int64_t left = size; left > 0;) {
        // The chunks are cut just as in write_pass, so each comparison starts at expected[0], and
        // n never exceeds the scratch buffer.
        const std::size_t n = left < static_cast<std::int64_t>(kWipeBuffer) ? static_cast<std::size_t>(left)
                                                                            : kWipeBuffer;
        if (!read_all(io, scratch, n)) return false;
        if (std::memcmp(scratch, expected, n) != 0) return false;
        left -= static_cast<std::int64_t>(n);
    }
    return true;
}

// The generator is taken by reference, so the second random pass continues the sequence and does
// not repeat the first.
void fill_random(std::uint8_t* buffer, WipeLcg& lcg) {
    for (std::size_t i = 0; i < kWipeBuffer; ++i) buffer[i] = static_cast<std::uint8_t>(lcg.next());
}

// Carries the descriptor behind the void pointer of WipeIo; the fd_ callbacks cast self back to
// this type, so self must point to an FdIo.
struct FdIo {
    int fd;
};

bool fd_rewind(void* self) { return platform::rewrite_rewind(static_cast<FdIo*>(self)->fd); }
std::int64_t fd_write(void* self, const std::uint8_t* data, std::size_t n) {
    return platform::rewrite_write(static_cast<FdIo*>(self)->fd, data, n);
}
std::int64_t fd_read(void* self, std::uint8_t* data, std::size_t n) {
    return platform::rewrite_read(static_cast<FdIo*>(self)->fd, data, n);
}
bool fd_commit(void* self) { return platform::file_commit(static_cast<FdIo*>(self)->fd); }

}  // namespace

std::int32_t wipe_overwrite(const WipeIo& io, std::int64_t size, std::uint32_t seed) {
    if (size <= 0) return 0;
    std::uint8_t buffer[kWipeBuffer];
    std::uint8_t check[kWipeBuffer];
    WipeLcg lcg{seed};
    bool ok = true;
    static constexpr std::uint8_t kFixed[] = {0x00, 0xFF, 0xAA, 0x55};
    for (std::uint8_t fill : kFixed) {
        std::memset(buffer, fill, sizeof buffer);
        // Once a pass has failed, the short circuit skips the remaining writes, although the loop
        // still refills the buffer.
        ok = ok && write_pass(io, buffer, size);
    }
    for (int pass = 0; pass < 2 && ok; ++pass) {
        fill_random(buffer, lcg);
        ok = write_pass(io, buffer, size);
    }
    // Must run before the buffer is refilled, because it compares the file with the last random
    // pass. On a mismatch the final zero pass is skipped and WIPE_ERROR is returned.
    ok = ok && verify_pass(io, buffer, check, size);
    if (ok) {
        std::memset(buffer, 0, sizeof buffer);
        ok = write_pass(io, buffer, size);
    }
    // Reached on success and failure alike, as no return lies between filling the buffers and this
    // point.
    wipe_bytes(buffer, sizeof buffer);
    wipe_bytes(check, sizeof check);
    return ok ? 0 : WIPE_ERROR;
}

std::int32_t wipe_descriptor(int fd) {
    std::int64_t size = 0;
    if (fd < 0 || !platform::rewrite_size(fd, &size)) return OPEN_ERROR;
    // An empty file counts as success, so WIPE_File still goes on to delete it.
    if (size == 0) return 0;
    const std::uint32_t seed = static_cast<std::uint32_t>(platform::calendar_seconds()) ^ platform::ms_since_load();
    FdIo self{fd};
    const WipeIo io{&self, fd_rewind, fd_write, fd_read, fd_commit};
    return wipe_overwrite(io, size, seed);
}

}  // namespace quelvor

using namespace quelvor;

extern "C" {

QV_API std::int32_t WIPE_Data(void* data, std::int32_t length) noexcept {
    return frame_record_any([&]() -> std::int32_t {
        if (!data) return NULL_ERROR;
        // Unlike an empty file, a zero length is refused. Negative values must stop here too,
        // before the cast turns them into huge sizes.
        if (length <= 0) return BAD_PARAM_ERROR;
        wipe_bytes(data, static_cast<std::size_t>(length));
        return 0;
    });
}

QV_API std::int32_t WIPE_File(const char* file_name, std::uint32_t /*options*/) noexcept {
    return frame_record_any([&]() -> std::int32_t {
        if (!file_name) return NULL_ERROR;
        // Never create the file. A symbolic link is followed: its target's data
        // is overwritten and the link removed.
        const int fd = platform::rewrite_open(file_name);
        if (fd < 0) return OPEN_ERROR;
        // The result is kept until the descriptor is closed, so a failed overwrite does not leak
        // it. The file is removed only after a successful overwrite; otherwise it stays in place.
        const std::int32_t result = wipe_descriptor(fd);
        platform::rewrite_close(fd);
        if (result != 0) return result;
        return platform::file_remove(file_name) ? 0 : WIPE_ERROR;
    });
}

}  // extern "C"
