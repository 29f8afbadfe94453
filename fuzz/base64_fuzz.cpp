// Fuzz target: the Base64 codecs against a plain reference.
//   input: 2 bytes of output room m, then the text (up to its first NUL).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encode/base64.hpp"

namespace {

// Reads the same fuzz bytes twice, once as Base64 text to decode and once as raw data to encode,
// and compares each library result with the slow reference functions here. A mismatch traps, so
// the fuzzer reports it as a crash. A character's index in this string is its 6-bit value, and
// both references rely on that.
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Skips characters outside the alphabet and stops at the first '='. With m = 2, "TWFu" gives
// nothing, since its group needs 3 bytes.
std::vector<std::uint8_t> reference_decode(const std::string& text, std::size_t m) {
    std::vector<unsigned> v;
    for (char c : text) {
        if (c == '=') break;
        const auto p = kAlphabet.find(c);
        if (p != std::string::npos) v.push_back(static_cast<unsigned>(p));
    }
    std::vector<std::uint8_t> out;
    std::size_t room = m, i = 0;
    for (; i + 4 <= v.size(); i += 4) {
        if (room < 3) return out;  // a group is written whole or not at all, and decoding ends
        out.push_back(static_cast<std::uint8_t>(v[i] << 2 | v[i + 1] >> 4));
        out.push_back(static_cast<std::uint8_t>((v[i + 1] & 15) << 4 | v[i + 2] >> 2));
        out.push_back(static_cast<std::uint8_t>((v[i + 2] & 3) << 6 | v[i + 3]));
        room -= 3;
    }
    if (room == 0) return out;
    const std::size_t tail = v.size() - i;
    // Two leftover characters give 1 byte and three give 2, again all or nothing; a lone one holds
    // only 6 bits and is dropped.
    if (tail >= 2 && room >= tail - 1) {
        out.push_back(static_cast<std::uint8_t>(v[i] << 2 | v[i + 1] >> 4));
        if (tail == 3) out.push_back(static_cast<std::uint8_t>((v[i + 1] & 15) << 4 | v[i + 2] >> 2));
    }
    return out;
}

std::string reference_encode(const std::uint8_t* p, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; i += 3) {
        const std::size_t k = n - i < 3 ? n - i : 3;
        unsigned v = 0;
        for (std::size_t j = 0; j < 3; ++j) v = v << 8 | (j < k ? p[i + j] : 0u);
        // k input bytes fill k + 1 characters, the rest being '='. The single byte 0x4D becomes
        // 0x4D0000, whose first two values are 19 and 16: "TQ==".
        for (std::size_t j = 0; j < 4; ++j) out += j <= k ? kAlphabet[v >> (18 - 6 * j) & 63] : '=';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t m = static_cast<std::size_t>(data[0] | data[1] << 8) % 1024;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

    const auto whole = reference_decode(text, SIZE_MAX);
    check(quelvor::base64_decode_count(text.c_str()) == whole.size());
    const auto want = reference_decode(text, m);
    // The extra last byte is a guard: it must still be 0xA5 after decoding into m bytes.
    std::vector<std::uint8_t> out(m + 1, 0xA5);
    const std::size_t got = quelvor::base64_decode(out.data(), m, text.c_str());
    check(got == want.size());
    for (std::size_t i = 0; i < got; ++i) check(out[i] == want[i]);
    check(out[m] == 0xA5);

    // Encode the raw input with room for m characters: the longest prefix of
    // whole groups of the full text; then the full text decodes back.
    const std::size_t n = size - 2;
    const std::string full = reference_encode(data + 2, n);
    // The '#' fill proves that the encoder itself wrote the NUL checked below.
    std::vector<char> enc(full.size() + m + 2, '#');
    const std::int32_t w = quelvor::base64_encode(enc.data(), static_cast<std::int32_t>(m), data + 2, n);
    // With m = 10, a 16-character text is cut to 8, and an 8-character one fits whole.
    const std::size_t prefix = (m / 4 * 4 < full.size()) ? m / 4 * 4 : full.size();
    check(static_cast<std::size_t>(w) == prefix && enc[prefix] == '\0');
    check(full.compare(0, prefix, enc.data(), prefix) == 0);

    std::vector<char> all(full.size() + 1);
    check(quelvor::base64_encode(all.data(), static_cast<std::int32_t>(full.size()), data + 2, n) ==
          static_cast<std::int32_t>(full.size()));
    check(full == all.data());
    // One byte more than needed, so decoding must end with the text, not for lack of room.
    std::vector<std::uint8_t> back(n + 1);
    check(quelvor::base64_decode(back.data(), n + 1, all.data()) == n);
    for (std::size_t i = 0; i < n; ++i) check(back[i] == data[2 + i]);
    return 0;
}
