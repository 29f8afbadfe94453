// Fuzz target: ZLIB_Inflate on any input.
//   input: 2 bytes of output room (little-endian, below 64 KiB), then the data.
// A result never exceeds the room, and compressing it and inflating that
// gives it back; a room one byte short of a result is refused as short.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t room = static_cast<std::size_t>(data[0] | data[1] << 8);
    const Exact input(data + 2, size - 2);
    Exact out(room);
    const std::int32_t rc = ZLIB_Inflate(out.data(), out.len(), input.data(), input.len());
    if (rc < 0) {
        QV_CHECK(rc == -SHORT_BUF_ERROR || rc == -CORRUPT_DATA_CODE || rc == -MEMORY_ERROR || rc == -MISC_ERROR);
        return 0;
    }
    QV_CHECK(static_cast<std::size_t>(rc) <= room);
    const Exact result(out.data(), static_cast<std::size_t>(rc));
    if (rc > 0) {
        Exact tight(static_cast<std::size_t>(rc) - 1);
        QV_CHECK(ZLIB_Inflate(tight.data(), tight.len(), input.data(), input.len()) == -SHORT_BUF_ERROR);
    }
    const std::int32_t need = ZLIB_Deflate(nullptr, 0, result.data(), result.len());
    QV_CHECK(need > 0);
    Exact packed(static_cast<std::size_t>(need));
    QV_CHECK(ZLIB_Deflate(packed.data(), packed.len(), result.data(), result.len()) == need);
    Exact back(result.size());
    QV_CHECK(ZLIB_Inflate(back.data(), back.len(), packed.data(), packed.len()) == rc);
    QV_CHECK(back.same(result));
    return 0;
}
