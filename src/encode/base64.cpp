// Base64 encoder and decoder.
#include "encode/base64.hpp"

#include <array>

namespace quelvor {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> make_base64_class() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kBase64None;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    t['='] = kBase64Pad;
    return t;
}

constexpr std::array<std::uint8_t, 256> kBase64Class = make_base64_class();

// The character of a 6-bit value, computed rather than looked up so that the
// encoded bytes do not select table entries: each range adds its offset from
// the one before when v lies above its start.
inline char sextet_char(unsigned v) {
    // ge(x) is all ones when v >= x (v < 64).
    auto ge = [v](unsigned x) { return 0u - ((v - x) >> 31 ^ 1u); };
    unsigned c = v + 'A';                // 0-25: 'A'-'Z'
    c += ge(26) & 6u;                     // 26-51: 'a'-'z' ('a' = 26 + 'A' + 6)
    c -= ge(52) & 75u;                    // 52-61: '0'-'9'
    c -= ge(62) & 15u;                    // 62: '+'
    c += ge(63) & 3u;                     // 63: '/'
    return static_cast<char>(c);
}

}  // namespace

std::uint8_t base64_class(unsigned char c) { return kBase64Class[c]; }

std::int32_t base64_encode(char* output, std::int32_t max_chars, const std::uint8_t* input, std::size_t n) {
    if (!output || max_chars < 0) return 0;
    if (!input) n = 0;
    // room counts the NUL too; a group needs four characters and the NUL.
    std::int64_t room = static_cast<std::int64_t>(max_chars) + 1;
    std::size_t w = 0;
    std::size_t i = 0;
    while (n - i >= 3 && room >= 5) {
        const unsigned b = static_cast<unsigned>(input[i]) << 16 | static_cast<unsigned>(input[i + 1]) << 8 |
                           static_cast<unsigned>(input[i + 2]);
        output[w++] = sextet_char(b >> 18);
        output[w++] = sextet_char(b >> 12 & 63);
        output[w++] = sextet_char(b >> 6 & 63);
        output[w++] = sextet_char(b & 63);
        i += 3;
        room -= 4;
    }
    if (room >= 5 && n - i == 1) {
        const unsigned b = input[i];
        output[w++] = sextet_char(b >> 2);
        output[w++] = sextet_char((b & 3) << 4);
        output[w++] = '=';
        output[w++] = '=';
    } else if (room >= 5 && n - i == 2) {
        const unsigned b = static_cast<unsigned>(input[i]) << 8 | input[i + 1];
        output[w++] = sextet_char(b >> 10);
        output[w++] = sextet_char(b >> 4 & 63);
        output[w++] = sextet_char((b & 15) << 2);
        output[w++] = '=';
    }
    output[w] = '\0';
    return static_cast<std::int32_t>(w);
}

std::size_t base64_decode(std::uint8_t* output, std::size_t m, const char* text) {
    if (!output || !text) return 0;
    std::size_t r = m;
    unsigned q[4] = {0, 0, 0, 0};
    unsigned held = 0;
    std::size_t w = 0;
    for (const char* p = text; r > 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\0' || c == '=') break;
        const std::uint8_t v = kBase64Class[c];
        if (v >= 64) continue;
        q[held++] = v;
        if (held == 4) {
            if (r < 3) break;  // a whole group no longer fits: nothing of it is written
            output[w++] = static_cast<std::uint8_t>(q[0] << 2 | q[1] >> 4);
            output[w++] = static_cast<std::uint8_t>((q[1] & 15) << 4 | q[2] >> 2);
            output[w++] = static_cast<std::uint8_t>((q[2] & 3) << 6 | q[3]);
            r -= 3;
            held = 0;
        }
    }
    if (held == 2 && r >= 1) {
        output[w++] = static_cast<std::uint8_t>(q[0] << 2 | q[1] >> 4);
    } else if (held == 3 && r >= 2) {
        output[w++] = static_cast<std::uint8_t>(q[0] << 2 | q[1] >> 4);
        output[w++] = static_cast<std::uint8_t>((q[1] & 15) << 4 | q[2] >> 2);
    }
    return w;
}

std::size_t base64_decode_count(const char* text) {
    if (!text) return 0;
    std::size_t values = 0;
    for (const char* p = text; *p != '\0' && *p != '='; ++p)
        if (kBase64Class[static_cast<unsigned char>(*p)] < 64) ++values;
    // Three bytes per whole group; a tail of two or three values gives one or two.
    const std::size_t tail = values % 4;
    return values / 4 * 3 + (tail >= 2 ? tail - 1 : 0);
}

}  // namespace quelvor
