// The PAD_ exports: PKCS #5 / #7 block padding of bytes and of hex text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encode/hex.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// The callers test this before they use the length as a divisor, so the remainders below never
// divide by zero and a pad count is at most 16.
bool block_length_ok(std::int32_t b) { return b == 8 || b == 16; }

// Reads a two-character group as a hex number; a character that is not a hex
// digit ends the number (so "0G" reads as 0 and "G0" as 0).
unsigned read_hex_group(const char* p) {
    unsigned v = 0;
    for (int i = 0; i < 2; ++i) {
        const std::uint8_t d = hex_digit_value(static_cast<unsigned char>(p[i]));
        // Stopping here also keeps the kHexNone marker out of the sum, so the result stays within
        // 0 to 255.
        if (d == kHexNone) break;
        v = v * 16 + d;
    }
    return v;
}

// Checks the padding of the last block without an early exit, so the time
// taken does not tell which byte was wrong: n must be 1..B and the n bytes
// ending at last[0] (counting backwards) must all equal n. Returns n, or 0.
template <class ByteAt>
unsigned check_padding(unsigned n, unsigned block, ByteAt byte_back) {
    unsigned bad = static_cast<unsigned>(n == 0) | static_cast<unsigned>(n > block);
    for (unsigned i = 1; i < block; ++i) {
        const unsigned in_pad = 0u - static_cast<unsigned>(i < n);
        bad |= in_pad & (byte_back(i) ^ n);
    }
    // bad < 2^31: its negation has the top bit set exactly when bad is not 0.
    const unsigned keep = ((0u - bad) >> 31) - 1u;  // all ones when bad is 0
    unsigned result = n & keep;
    ct_public(&result, sizeof result);  // the length removed is the caller's answer
    return result;
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

QV_API std::int32_t PAD_BytesBlock(unsigned char* output, std::int32_t output_size, const unsigned char* input,
                                   std::int32_t input_length, std::int32_t block_length,
                                   std::uint32_t /*options*/) noexcept {
    if (!block_length_ok(block_length)) return -BAD_BLK_LEN_ERROR;
    if (input_length < 0) return -BAD_PARAM_ERROR;
    if (!input && input_length > 0) return -NULL_ERROR;
    // The pad is 1 to block_length bytes, never zero: 5 bytes in blocks of 8 get 3, and 16 bytes
    // get a whole block of 8, for a total of 24. Unpadding relies on there being a last pad byte
    // to read.
    const std::int64_t n = block_length - input_length % block_length;
    const std::int64_t total = static_cast<std::int64_t>(input_length) + n;
    // The sum is 64-bit because an input close to INT32_MAX can pass it once padded.
    if (total > INT32_MAX) return -BAD_PARAM_ERROR;
    // Without an output this is a size query, answered only after the parameters have been
    // checked.
    if (!output || output_size <= 0) return static_cast<std::int32_t>(total);
    if (output_size < total) return -SHORT_BUF_ERROR;
    // memmove lets the output overlap the input, and copying before the pad is written keeps the
    // pad from overwriting input not yet moved. The input may be null when its length is 0.
    if (input_length > 0) std::memmove(output, input, static_cast<std::size_t>(input_length));
    std::memset(output + input_length, static_cast<int>(n), static_cast<std::size_t>(n));
    return static_cast<std::int32_t>(total);
}

QV_API std::int32_t PAD_UnpadBytes(unsigned char* output, std::int32_t output_size, const unsigned char* input,
                                   std::int32_t input_length, std::int32_t block_length,
                                   std::uint32_t /*options*/) noexcept {
    if (!block_length_ok(block_length)) return -BAD_BLK_LEN_ERROR;
    if (!input || !output) return -NULL_ERROR;
    // Padded data holds at least one whole block, so an empty input is an error too.
    if (input_length <= 0 || input_length % block_length != 0) return -BAD_LENGTH_ERROR;
    const unsigned char* last = input + input_length - 1;
    const unsigned n = check_padding(*last, static_cast<unsigned>(block_length),
                                     [last](unsigned back) { return static_cast<unsigned>(last[-static_cast<std::ptrdiff_t>(back)]); });
    if (n == 0) return -DECRYPT_ERROR;
    // A block made up entirely of padding leaves keep at 0, which is a valid empty result.
    const std::int32_t keep = input_length - static_cast<std::int32_t>(n);
    if (output_size < keep) return -SHORT_BUF_ERROR;
    if (keep > 0) std::memmove(output, input, static_cast<std::size_t>(keep));
    return keep;
}

QV_API std::int32_t PAD_HexBlock(char* output, std::int32_t max_chars, const char* hex, std::int32_t block_length,
                                 std::uint32_t /*options*/) noexcept {
    if (!block_length_ok(block_length)) return -BAD_BLK_LEN_ERROR;
    if (!hex) return -NULL_ERROR;
    const std::size_t h = std::strlen(hex);
    if (h % 2 != 0) return -BAD_FORMAT_ERROR;
    const std::uint64_t len = h / 2;
    const std::uint64_t n = static_cast<std::uint64_t>(block_length) - len % static_cast<std::uint64_t>(block_length);
    // Lengths here count characters, two per byte, without the NUL: ten digits in blocks of 8 give
    // len = 5, n = 3 and total = 16.
    const std::uint64_t total = 2 * (len + n);
    if (total > INT32_MAX) return -BAD_PARAM_ERROR;
    if (!output || max_chars <= 0) return static_cast<std::int32_t>(total);
    if (static_cast<std::uint64_t>(max_chars) < total) return -SHORT_BUF_ERROR;
    std::memmove(output, hex, h);
    const std::uint8_t pad_byte = static_cast<std::uint8_t>(n);
    char pair[3];
    // The limit of 2 excludes the NUL, which takes the third char of pair. A count of 3 gives "03"
    // and 16 gives "10".
    hex_encode(pair, 2, &pad_byte, 1, HexCase::upper);
    for (std::uint64_t i = 0; i < n; ++i) {
        output[h + 2 * i] = pair[0];
        output[h + 2 * i + 1] = pair[1];
    }
    // The NUL is not counted in max_chars, so the buffer needs total + 1 chars.
    output[total] = '\0';
    return static_cast<std::int32_t>(total);
}

QV_API std::int32_t PAD_UnpadHex(char* output, std::int32_t max_chars, const char* hex, std::int32_t block_length,
                                 std::uint32_t /*options*/) noexcept {
    if (!block_length_ok(block_length)) return -BAD_BLK_LEN_ERROR;
    if (!hex || !output) return -NULL_ERROR;
    const std::size_t h = std::strlen(hex);
    if (h == 0 || h % 2 != 0) return -BAD_FORMAT_ERROR;
    // With h bounded here, the later casts of total to 32 bits cannot overflow.
    if (h > INT32_MAX) return -BAD_PARAM_ERROR;
    const std::size_t len = h / 2;
    if (len % static_cast<std::size_t>(block_length) != 0) return -BAD_LENGTH_ERROR;
    // This points at the last pair of digits, so going back one byte means going back two
    // characters.
    const char* last = hex + h - 2;
    const unsigned n = check_padding(read_hex_group(last), static_cast<unsigned>(block_length),
                                     [last](unsigned back) { return read_hex_group(last - 2 * static_cast<std::ptrdiff_t>(back)); });
    if (n == 0) return -DECRYPT_ERROR;
    const std::size_t total = 2 * (len - n);
    // The size query comes after the padding check because the exact length depends on n; it still
    // needs a non-null output.
    if (max_chars <= 0) return static_cast<std::int32_t>(total);
    if (static_cast<std::size_t>(max_chars) < total) return -SHORT_BUF_ERROR;
    std::memmove(output, hex, total);
    // When output is the same buffer as hex, this cuts the text at its first pad digit.
    output[total] = '\0';
    return static_cast<std::int32_t>(total);
}

}  // extern "C"
