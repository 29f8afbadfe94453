// Hexadecimal encoder and decoders.
//
// The encoder and the lenient decoder run a tight loop over whole blocks:
// the encoder computes the digits (never looking them up by the encoded
// bytes), the decoder takes sixteen digits at a time while a block holds
// nothing else and goes one character at a time around anything else. On x86
// with SSSE3 both go through the vector unit, sixteen bytes per step (the
// encoder needs only SSE2, but runs under the same flag so that
// QUELVOR_CPU=portable and the test masks keep everything to the portable
// loops, which give the same results).
#include "encode/hex.hpp"

#include <array>
#include <cstring>

#include "err/memory.hpp"
#include "platform/cpu.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_HEX_X86 1
#endif

namespace quelvor {

namespace {

constexpr std::array<std::uint8_t, 256> make_hex_class() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kHexNone;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    return t;
}

constexpr std::array<std::uint8_t, 256> kHexClass = make_hex_class();

// The digit of a nibble without a table lookup or a branch on its value:
// '0' + v, plus the gap up to the letters when v > 9 (the sign bit of 9 - v).
// letter_gap is 'A' - '0' - 10 = 7 for upper case and 'a' - '0' - 10 = 39 for lower.
inline char nibble_digit(unsigned v, unsigned letter_gap) {
    const unsigned above_nine = (9u - v) >> 8;  // all ones when v > 9 (v < 16)
    return static_cast<char>('0' + v + (above_nine & letter_gap));
}

// Two digits per byte, n bytes; no NUL.
void encode_portable(char* out, const std::uint8_t* in, std::size_t n, unsigned gap) {
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = nibble_digit(static_cast<unsigned>(in[i] >> 4), gap);
        out[2 * i + 1] = nibble_digit(static_cast<unsigned>(in[i] & 0x0F), gap);
    }
}

// Decodes blocks of sixteen hex digits into eight bytes each, at most
// `blocks` of them, up to the first block that holds anything else. Returns
// the blocks decoded.
std::size_t decode_blocks_portable(std::uint8_t* out, const unsigned char* in, std::size_t blocks) {
    std::uint8_t v[16];
    std::size_t b = 0;
    for (; b < blocks; ++b, in += 16, out += 8) {
        unsigned any = 0;
        for (int j = 0; j < 16; ++j) {
            v[j] = kHexClass[in[j]];
            any |= v[j];
        }
        if (any >= 16) break;
        for (int j = 0; j < 8; ++j) out[j] = static_cast<std::uint8_t>(v[2 * j] << 4 | v[2 * j + 1]);
    }
    if (blocks > 0) wipe_bytes(v, sizeof v);
    return b;
}

#ifdef QV_HEX_X86

#define QV_SSSE3 [[gnu::target("ssse3")]]

// nibble_digit on sixteen nibbles.
QV_SSSE3 inline __m128i nibble_digits16(__m128i v, __m128i gap) {
    const __m128i above_nine = _mm_cmpgt_epi8(v, _mm_set1_epi8(9));
    return _mm_add_epi8(_mm_add_epi8(v, _mm_set1_epi8('0')), _mm_and_si128(above_nine, gap));
}

QV_SSSE3 void encode_ssse3(char* out, const std::uint8_t* in, std::size_t n, unsigned letter_gap) {
    const __m128i gap = _mm_set1_epi8(static_cast<char>(letter_gap));
    const __m128i low = _mm_set1_epi8(0x0F);
    for (; n >= 16; n -= 16, in += 16, out += 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i hi = _mm_and_si128(_mm_srli_epi16(x, 4), low);
        const __m128i lo = _mm_and_si128(x, low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), nibble_digits16(_mm_unpacklo_epi8(hi, lo), gap));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), nibble_digits16(_mm_unpackhi_epi8(hi, lo), gap));
    }
    encode_portable(out, in, n, letter_gap);
}

// As decode_blocks_portable, classifying by comparisons: '0'-'9' and, with
// the case bit set, 'a'-'f'.
QV_SSSE3 std::size_t decode_blocks_ssse3(std::uint8_t* out, const unsigned char* in, std::size_t blocks) {
    auto within = [](__m128i c, char lo, char hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(lo - 1))),
                             _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(hi + 1))));
    };
    std::size_t b = 0;
    for (; b < blocks; ++b, in += 16, out += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i folded = _mm_or_si128(c, _mm_set1_epi8(0x20));
        const __m128i digit = within(c, '0', '9');
        const __m128i letter = within(folded, 'a', 'f');
        if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF) break;
        const __m128i v = _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(c, _mm_set1_epi8('0'))),
                                       _mm_and_si128(letter, _mm_sub_epi8(folded, _mm_set1_epi8('a' - 10))));
        // Pairs into bytes: the first digit times 16 plus the second.
        const __m128i pairs = _mm_maddubs_epi16(v, _mm_set1_epi16(0x0110));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(pairs, pairs));
    }
    return b;
}

#undef QV_SSSE3

bool vector_usable() { return cpu_features().ssse3; }

#endif

void encode_digits(char* out, const std::uint8_t* in, std::size_t n, unsigned gap) {
#ifdef QV_HEX_X86
    if (vector_usable()) return encode_ssse3(out, in, n, gap);
#endif
    encode_portable(out, in, n, gap);
}

std::size_t decode_blocks(std::uint8_t* out, const unsigned char* in, std::size_t blocks) {
#ifdef QV_HEX_X86
    if (vector_usable()) return decode_blocks_ssse3(out, in, blocks);
#endif
    return decode_blocks_portable(out, in, blocks);
}

}  // namespace

std::uint8_t hex_digit_value(unsigned char c) { return kHexClass[c]; }

std::int32_t hex_encode(char* output, std::int32_t max_chars, const std::uint8_t* input, std::size_t n,
                        HexCase letter_case) {
    if (!output || max_chars < 0) return 0;
    std::size_t k = static_cast<std::size_t>(max_chars / 2);
    if (n < k) k = n;
    if (!input) k = 0;
    encode_digits(output, input, k, letter_case == HexCase::upper ? 7u : 39u);
    output[2 * k] = '\0';
    return static_cast<std::int32_t>(2 * k);
}

std::size_t hex_decode_strict(std::uint8_t* output, std::size_t m, const char* text) {
    if (!output || !text) return 0;
    std::size_t len = 0;
    while (text[len] != '\0') ++len;
    if (len % 2 != 0) return 0;
    for (std::size_t i = 0; i < len / 2; ++i) {
        const std::uint8_t hi = kHexClass[static_cast<unsigned char>(text[2 * i])];
        const std::uint8_t lo = kHexClass[static_cast<unsigned char>(text[2 * i + 1])];
        if (hi == kHexNone || lo == kHexNone) return 0;
        if (i < m) output[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return len / 2;
}

std::size_t hex_decode_lenient(std::uint8_t* output, std::size_t m, const char* text) {
    if (!output || !text) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + std::strlen(text);
    std::size_t count = 0;
    unsigned pending = 0;
    bool have_pending = false;
    while (count < m && p < end) {
        // Whole blocks of digits while no digit waits for its pair.
        if (!have_pending) {
            std::size_t most = static_cast<std::size_t>(end - p) / 16;
            if ((m - count) / 8 < most) most = (m - count) / 8;
            const std::size_t done = decode_blocks(output + count, p, most);
            p += 16 * done;
            count += 8 * done;
        }
        // Then a block's worth one character at a time, and on until no
        // digit waits.
        const unsigned char* const stop = end - p < 16 ? end : p + 16;
        for (; count < m && p < end && (p < stop || have_pending); ++p) {
            const std::uint8_t v = kHexClass[*p];
            if (v == kHexNone) continue;
            if (!have_pending) {
                pending = v;
                have_pending = true;
            } else {
                output[count++] = static_cast<std::uint8_t>(pending << 4 | v);
                have_pending = false;
            }
        }
    }
    pending = 0;
    return count;
}

std::size_t hex_decode_lenient_count(const char* text) {
    if (!text) return 0;
    std::size_t digits = 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (kHexClass[static_cast<unsigned char>(*p)] != kHexNone) ++digits;
    return digits / 2;
}

}  // namespace quelvor
