// The CNV_ exports: hex and Base64 conversion and the two character filters.
#include <cstddef>
#include <cstdint>

#include "encode/base64.hpp"
#include "encode/hex.hpp"
#include "api/frame.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

constexpr std::int32_t kMissing = -MISSING_POINTER_CODE;

// A count that does not fit the 32-bit result (texts of 2 GiB and more) is
// reported as a bad parameter rather than wrapped into a negative number.
std::int32_t count_result(std::uint64_t count) {
    return count > INT32_MAX ? -BAD_PARAM_ERROR : static_cast<std::int32_t>(count);
}

// Copies the members of a class from the first `length` characters of input,
// stopping early at its NUL so nothing past the caller's text is read. Output
// may be the input itself: the write position never passes the read position.
template <class IsMember>
std::int32_t filter(char* output, const char* input, std::int32_t length, IsMember is_member) {
    if (!output || !input) return kMissing;
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < length && input[i] != '\0'; ++i) {
        const char c = input[i];
        if (is_member(static_cast<unsigned char>(c))) output[kept++] = c;
    }
    output[kept] = '\0';
    return kept;
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

QV_API std::int32_t CNV_HexStrFromBytes(char* output, std::int32_t max_chars, const unsigned char* input,
                                        std::int32_t length) noexcept {
    return frame_stir_record_negative([&]() -> std::int32_t {
        if (!input || length < 0) return kMissing;
        if (!output || max_chars <= 0) return count_result(2ull * static_cast<std::uint64_t>(length));
        return hex_encode(output, max_chars, input, static_cast<std::size_t>(length), HexCase::upper);
    });
}

QV_API std::int32_t CNV_BytesFromHexStr(unsigned char* output, std::int32_t output_size,
                                        const char* hex) noexcept {
    return frame_stir_record_negative([&]() -> std::int32_t {
        if (!hex) return kMissing;
        if (!output || output_size < 1) return count_result(hex_decode_lenient_count(hex));
        return static_cast<std::int32_t>(hex_decode_lenient(output, static_cast<std::size_t>(output_size), hex));
    });
}

QV_API std::int32_t CNV_HexFilter(char* output, const char* input, std::int32_t length) noexcept {
    return frame_stir_record_negative([&]() -> std::int32_t {
        return filter(output, input, length, [](unsigned char c) { return hex_digit_value(c) != kHexNone; });
    });
}

QV_API std::int32_t CNV_B64StrFromBytes(char* output, std::int32_t max_chars, const unsigned char* input,
                                        std::int32_t length) noexcept {
    return frame_stir_record_negative([&]() -> std::int32_t {
        if (!input || length < 0) return kMissing;
        if (!output || max_chars <= 0)
            return count_result((static_cast<std::uint64_t>(length) + 2) / 3 * 4);
        return base64_encode(output, max_chars, input, static_cast<std::size_t>(length));
    });
}

QV_API std::int32_t CNV_BytesFromB64Str(unsigned char* output, std::int32_t output_size,
                                        const char* b64) noexcept {
    return frame_stir_record_negative([&]() -> std::int32_t {
        if (!b64) return kMissing;
        if (!output || output_size < 1) return count_result(base64_decode_count(b64));
        return static_cast<std::int32_t>(base64_decode(output, static_cast<std::size_t>(output_size), b64));
    });
}

QV_API std::int32_t CNV_B64Filter(char* output, const char* input, std::int32_t length) noexcept {
    return frame_stir_record_negative([&]() -> std::int32_t {
        return filter(output, input, length, [](unsigned char c) { return base64_class(c) != kBase64None; });
    });
}

}  // extern "C"
