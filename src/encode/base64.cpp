// Base64 encoder and decoder.
//
// Both work on whole groups in a tight loop once the number of groups that
// fit is known: the encoder sixteen characters at a time (eight portably, in
// one 64-bit word), the decoder sixteen characters at a time while they are
// all of the alphabet, one at a time around anything else. On x86 with SSSE3
// the groups go through the vector unit (twelve bytes, sixteen characters per
// step); QUELVOR_CPU=portable and the test masks keep them to the portable
// loops, which give the same results.
//
// The encoders never index a table with the encoded bytes: the characters are
// computed, with the same arithmetic in the scalar and the vector code. The
// decoders look the text up in the class table as before; the vector decoder
// classifies by comparisons alone.
#include "encode/base64.hpp"

#include <array>
#include <cstring>

#include "err/memory.hpp"
#include "platform/cpu.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_BASE64_X86 1
#endif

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

// sextet_char on the eight bytes of a word at once (each below 64). No byte
// leaves 0-255 on the way, so the word's additions never carry between bytes.
inline std::uint64_t sextet_chars8(std::uint64_t v) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    // ge(x): 0xFF in each byte whose value is >= x.
    auto ge = [v](unsigned x) { return (((v + (128 - x) * kOnes) & kHigh) >> 7) * 0xFFu; };
    std::uint64_t c = v + 'A' * kOnes;
    c += ge(26) & 6 * kOnes;
    c -= ge(52) & 75 * kOnes;
    c -= ge(62) & 15 * kOnes;
    c += ge(63) & 3 * kOnes;
    return c;
}

inline std::uint64_t load_be48(const std::uint8_t* p) {
    std::uint64_t x = 0;
    for (int i = 0; i < 6; ++i) x = x << 8 | p[i];
    return x;
}

// Four characters per three bytes, `groups` times; no NUL.
void encode_groups_portable(char* out, const std::uint8_t* in, std::size_t groups) {
    for (; groups >= 2; groups -= 2, in += 6, out += 8) {
        const std::uint64_t x = load_be48(in);
        std::uint64_t v = 0;
        // The first sextet goes to the lowest byte, which is stored first.
        for (int j = 0; j < 8; ++j) v |= (x >> (42 - 6 * j) & 63) << (8 * j);
        v = sextet_chars8(v);
        for (int j = 0; j < 8; ++j) out[j] = static_cast<char>(v >> (8 * j));
    }
    if (groups == 1) {
        const unsigned b = static_cast<unsigned>(in[0]) << 16 | static_cast<unsigned>(in[1]) << 8 | in[2];
        out[0] = sextet_char(b >> 18);
        out[1] = sextet_char(b >> 12 & 63);
        out[2] = sextet_char(b >> 6 & 63);
        out[3] = sextet_char(b & 63);
    }
}

inline unsigned decode_value(std::uint8_t q0, std::uint8_t q1, std::uint8_t q2, std::uint8_t q3) {
    return static_cast<unsigned>(q0) << 18 | static_cast<unsigned>(q1) << 12 | static_cast<unsigned>(q2) << 6 | q3;
}

// Decodes blocks of sixteen alphabet characters into twelve bytes each, at
// most `blocks` of them, up to the first block that holds anything else.
// Returns the blocks decoded.
std::size_t decode_blocks_portable(std::uint8_t* out, const unsigned char* in, std::size_t blocks) {
    std::uint8_t v[16];
    std::size_t b = 0;
    for (; b < blocks; ++b, in += 16, out += 12) {
        unsigned any = 0;
        for (int j = 0; j < 16; ++j) {
            v[j] = kBase64Class[in[j]];
            any |= v[j];
        }
        if (any >= 64) break;
        for (int g = 0; g < 4; ++g) {
            const unsigned x = decode_value(v[4 * g], v[4 * g + 1], v[4 * g + 2], v[4 * g + 3]);
            out[3 * g] = static_cast<std::uint8_t>(x >> 16);
            out[3 * g + 1] = static_cast<std::uint8_t>(x >> 8);
            out[3 * g + 2] = static_cast<std::uint8_t>(x);
        }
    }
    if (blocks > 0) wipe_bytes(v, sizeof v);
    return b;
}

#ifdef QV_BASE64_X86

#define QV_SSSE3 [[gnu::target("ssse3")]]

// The characters of sixteen sextets, by the arithmetic of sextet_char.
QV_SSSE3 inline __m128i sextet_chars16(__m128i v) {
    __m128i c = _mm_add_epi8(v, _mm_set1_epi8('A'));
    c = _mm_add_epi8(c, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(25)), _mm_set1_epi8(6)));
    c = _mm_sub_epi8(c, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(51)), _mm_set1_epi8(75)));
    c = _mm_sub_epi8(c, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(61)), _mm_set1_epi8(15)));
    c = _mm_add_epi8(c, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(62)), _mm_set1_epi8(3)));
    return c;
}

// Twelve bytes to sixteen characters per step. Each 32-bit lane gets the three
// bytes of its group (as b1 b0 b2 b1), and two multiplications move each
// sextet to the bottom of its own byte.
QV_SSSE3 void encode_groups_ssse3(char* out, const std::uint8_t* in, std::size_t groups) {
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    // A step reads sixteen bytes, so it needs six groups left (18 bytes).
    for (; groups >= 6; groups -= 4, in += 12, out += 16) {
        const __m128i x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), spread);
        const __m128i t0 = _mm_mulhi_epu16(_mm_and_si128(x, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
        const __m128i t1 = _mm_mullo_epi16(_mm_and_si128(x, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sextet_chars16(_mm_or_si128(t0, t1)));
    }
    encode_groups_portable(out, in, groups);
}

// As decode_blocks_portable, classifying by comparisons: a block is decoded
// only when all sixteen characters fall in one of the alphabet's ranges; each
// range has its own offset from character to value.
QV_SSSE3 std::size_t decode_blocks_ssse3(std::uint8_t* out, const unsigned char* in, std::size_t blocks) {
    auto within = [](__m128i c, char lo, char hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(lo - 1))),
                             _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(hi + 1))));
    };
    const __m128i gather = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::size_t b = 0;
    for (; b < blocks; ++b, in += 16, out += 12) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i upper = within(c, 'A', 'Z');
        const __m128i lower = within(c, 'a', 'z');
        const __m128i digit = within(c, '0', '9');
        const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
        const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
        const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, _mm_or_si128(plus, slash)));
        if (_mm_movemask_epi8(valid) != 0xFFFF) break;
        __m128i shift = _mm_and_si128(upper, _mm_set1_epi8(-'A'));
        shift = _mm_or_si128(shift, _mm_and_si128(lower, _mm_set1_epi8(26 - 'a')));
        shift = _mm_or_si128(shift, _mm_and_si128(digit, _mm_set1_epi8(52 - '0')));
        shift = _mm_or_si128(shift, _mm_and_si128(plus, _mm_set1_epi8(62 - '+')));
        shift = _mm_or_si128(shift, _mm_and_si128(slash, _mm_set1_epi8(63 - '/')));
        const __m128i v = _mm_add_epi8(c, shift);
        // Pairs of values into 12 bits, pairs of those into 24 bits per lane.
        const __m128i pairs = _mm_maddubs_epi16(v, _mm_set1_epi32(0x01400140));
        const __m128i lanes = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        const __m128i bytes = _mm_shuffle_epi8(lanes, gather);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
        const std::uint32_t last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
        std::memcpy(out + 8, &last, 4);
    }
    return b;
}

#undef QV_SSSE3

bool vector_usable() { return cpu_features().ssse3; }

#endif

void encode_groups(char* out, const std::uint8_t* in, std::size_t groups) {
#ifdef QV_BASE64_X86
    if (vector_usable()) return encode_groups_ssse3(out, in, groups);
#endif
    encode_groups_portable(out, in, groups);
}

std::size_t decode_blocks(std::uint8_t* out, const unsigned char* in, std::size_t blocks) {
#ifdef QV_BASE64_X86
    if (vector_usable()) return decode_blocks_ssse3(out, in, blocks);
#endif
    return decode_blocks_portable(out, in, blocks);
}

}  // namespace

std::uint8_t base64_class(unsigned char c) { return kBase64Class[c]; }

std::int32_t base64_encode(char* output, std::int32_t max_chars, const std::uint8_t* input, std::size_t n) {
    if (!output || max_chars < 0) return 0;
    if (!input) n = 0;
    // Whole groups that fit: four characters each, the NUL counted apart.
    std::size_t groups = n / 3;
    const std::size_t room = static_cast<std::size_t>(max_chars) / 4;
    if (room < groups) groups = room;
    encode_groups(output, input, groups);
    std::size_t w = 4 * groups;
    const std::size_t i = 3 * groups;
    // The padded last group, only when every whole group fitted.
    if (groups == n / 3 && room > groups) {
        if (n - i == 1) {
            const unsigned b = input[i];
            output[w++] = sextet_char(b >> 2);
            output[w++] = sextet_char((b & 3) << 4);
            output[w++] = '=';
            output[w++] = '=';
        } else if (n - i == 2) {
            const unsigned b = static_cast<unsigned>(input[i]) << 8 | input[i + 1];
            output[w++] = sextet_char(b >> 10);
            output[w++] = sextet_char(b >> 4 & 63);
            output[w++] = sextet_char((b & 15) << 2);
            output[w++] = '=';
        }
    }
    output[w] = '\0';
    return static_cast<std::int32_t>(w);
}

std::size_t base64_decode(std::uint8_t* output, std::size_t m, const char* text) {
    if (!output || !text) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + std::strlen(text);
    std::size_t r = m;
    std::uint8_t q[4] = {0, 0, 0, 0};
    unsigned held = 0;
    std::size_t w = 0;
    for (;;) {
        // Whole blocks of alphabet characters while no group is open.
        if (held == 0) {
            std::size_t most = static_cast<std::size_t>(end - p) / 16;
            if (r / 12 < most) most = r / 12;
            const std::size_t done = decode_blocks(output + w, p, most);
            p += 16 * done;
            w += 12 * done;
            r -= 12 * done;
        }
        // Then a block's worth one character at a time, and on until the
        // group open at its end is whole: line ends, skipped characters, the
        // end of the text or of the room, padding.
        const unsigned char* const stop = end - p < 16 ? end : p + 16;
        bool ended = false;
        for (; p < stop || held != 0; ++p) {
            if (p == end || r == 0 || *p == '=') {
                ended = true;
                break;
            }
            const std::uint8_t v = kBase64Class[*p];
            if (v >= 64) continue;
            q[held++] = v;
            if (held == 4) {
                if (r < 3) {  // a whole group no longer fits: nothing of it is written
                    ended = true;
                    break;
                }
                const unsigned x = decode_value(q[0], q[1], q[2], q[3]);
                output[w++] = static_cast<std::uint8_t>(x >> 16);
                output[w++] = static_cast<std::uint8_t>(x >> 8);
                output[w++] = static_cast<std::uint8_t>(x);
                r -= 3;
                held = 0;
            }
        }
        if (ended || p == end) break;
    }
    if (held == 2 && r >= 1) {
        output[w++] = static_cast<std::uint8_t>(q[0] << 2 | q[1] >> 4);
    } else if (held == 3 && r >= 2) {
        output[w++] = static_cast<std::uint8_t>(q[0] << 2 | q[1] >> 4);
        output[w++] = static_cast<std::uint8_t>((q[1] & 15) << 4 | q[2] >> 2);
    }
    wipe_bytes(q, sizeof q);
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
