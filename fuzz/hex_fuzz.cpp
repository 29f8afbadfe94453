// Fuzz target: the hex codecs against a plain reference.
//   input: 2 bytes of output room m, then the text (up to its first NUL).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encode/hex.hpp"

namespace {

int digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t m = static_cast<std::size_t>(data[0] | data[1] << 8) % 1024;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

    // Lenient: pair up the digits, drop a lone last one, keep the first m bytes.
    std::vector<std::uint8_t> lenient;
    int pending = -1;
    for (unsigned char c : text) {
        const int d = digit(c);
        if (d < 0) continue;
        if (pending < 0) {
            pending = d;
        } else {
            lenient.push_back(static_cast<std::uint8_t>(pending * 16 + d));
            pending = -1;
        }
    }
    check(quelvor::hex_decode_lenient_count(text.c_str()) == lenient.size());
    std::vector<std::uint8_t> out(m + 1, 0xA5);
    const std::size_t got = quelvor::hex_decode_lenient(out.data(), m, text.c_str());
    check(got == (lenient.size() < m ? lenient.size() : m));
    for (std::size_t i = 0; i < got; ++i) check(out[i] == lenient[i]);
    check(out[m] == 0xA5);

    // Strict: every character a digit and an even count, else 0; the whole
    // text's byte count, with at most m bytes stored.
    bool valid = text.size() % 2 == 0;
    for (unsigned char c : text) valid = valid && digit(c) >= 0;
    std::fill(out.begin(), out.end(), 0xA5);
    const std::size_t strict = quelvor::hex_decode_strict(out.data(), m, text.c_str());
    check(strict == (valid ? text.size() / 2 : 0));
    if (valid)
        for (std::size_t i = 0; i < m && i < strict; ++i) check(out[i] == lenient[i]);
    check(out[m] == 0xA5);

    // Encode the raw input and decode it back, in both cases.
    const std::size_t n = size - 2;
    std::vector<char> hex(2 * n + 1);
    for (const auto letter : {quelvor::HexCase::upper, quelvor::HexCase::lower}) {
        check(quelvor::hex_encode(hex.data(), static_cast<std::int32_t>(2 * n), data + 2, n, letter) ==
              static_cast<std::int32_t>(2 * n));
        std::vector<std::uint8_t> back(n + 1);
        check(quelvor::hex_decode_strict(back.data(), n, hex.data()) == n);
        for (std::size_t i = 0; i < n; ++i) check(back[i] == data[2 + i]);
        for (std::size_t i = 0; i < 2 * n; ++i) {
            const char c = hex[i];
            check(letter == quelvor::HexCase::upper ? (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')
                                                    : (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        }
    }
    return 0;
}
