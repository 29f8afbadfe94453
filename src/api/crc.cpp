// The CRC_ exports: CRC-32 (ISO 3309, ITU-T V.42) through zlib's crc32.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// crc32 takes a 32-bit length; longer inputs are folded in pieces.
uLong crc_fold(uLong crc, const unsigned char* p, std::size_t n) {
    constexpr std::size_t kPiece = 1u << 30;
    while (n > 0) {
        const std::size_t k = n < kPiece ? n : kPiece;
        crc = crc32(crc, p, static_cast<uInt>(k));
        p += k;
        n -= k;
    }
    return crc;
}

std::int32_t as_result(uLong crc) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc)); }

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

QV_API std::int32_t CRC_Bytes(const unsigned char* data, std::int32_t length, std::uint32_t /*options*/) noexcept {
    if (!data || length < 0) return 0;
    return as_result(crc_fold(crc32(0L, Z_NULL, 0), data, static_cast<std::size_t>(length)));
}

QV_API std::int32_t CRC_String(const char* text, std::uint32_t /*options*/) noexcept {
    if (!text) return 0;
    return as_result(
        crc_fold(crc32(0L, Z_NULL, 0), reinterpret_cast<const unsigned char*>(text), std::strlen(text)));
}

QV_API std::int32_t CRC_File(const char* file_name, std::uint32_t /*options*/) noexcept {
    uLong crc = crc32(0L, Z_NULL, 0);
    if (!file_name) return 0;
    platform::InputFile file(file_name, false);
    if (!file.is_open()) return 0;
    unsigned char block[1024];
    // A read error ends the loop like the end of the file.
    for (std::size_t got; (got = file.read(block, sizeof block)) > 0;) crc = crc_fold(crc, block, got);
    return as_result(crc);
}

}  // extern "C"
