// Blowfish engine.
#include "cipher/blowfish.hpp"

#include <cstring>

#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

inline std::uint32_t blf_f(const BlfContext& c, std::uint32_t x) {
    return ((c.s[0][x >> 24] + c.s[1][(x >> 16) & 0xFF]) ^ c.s[2][(x >> 8) & 0xFF]) + c.s[3][x & 0xFF];
}

inline std::uint32_t load_be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline void store_be32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

// Two rounds per step, so the halves trade roles instead of places.
void blf_encrypt_block(const BlfContext& c, std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= c.p[i];
        r ^= blf_f(c, l);
        r ^= c.p[i + 1];
        l ^= blf_f(c, r);
    }
    left = r ^ c.p[17];
    right = l ^ c.p[16];
}

void blf_decrypt_block(const BlfContext& c, std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= c.p[i];
        r ^= blf_f(c, l);
        r ^= c.p[i - 1];
        l ^= blf_f(c, r);
    }
    left = r ^ c.p[0];
    right = l ^ c.p[1];
}

void blf_key_schedule(BlfContext& c, const std::uint8_t* key, std::size_t key_length) {
    std::memcpy(c.p, kBlowfishInitP, sizeof c.p);
    std::memcpy(c.s, kBlowfishInitS, sizeof c.s);
    std::uint32_t w = 0;  // key bytes: wiped below
    if (key_length > 0) {
        std::size_t k = 0;
        for (std::uint32_t& p : c.p) {
            w = 0;
            for (int b = 0; b < 4; ++b) {
                w = w << 8 | key[k];
                k = k + 1 == key_length ? 0 : k + 1;
            }
            p ^= w;
        }
    }
    wipe_bytes(&w, sizeof w);
    std::uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        blf_encrypt_block(c, l, r);
        c.p[i] = l;
        c.p[i + 1] = r;
    }
    for (auto& box : c.s) {
        for (int i = 0; i < 256; i += 2) {
            blf_encrypt_block(c, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

std::int32_t blf_ecb(const BlfContext& c, std::uint8_t* output, const std::uint8_t* input, std::size_t length,
                     bool encrypt) {
    if (length % kBlfBlock != 0) return BAD_LENGTH_ERROR;
    for (std::size_t at = 0; at < length; at += kBlfBlock) {
        std::uint32_t l = load_be32(input + at), r = load_be32(input + at + 4);
        if (encrypt) blf_encrypt_block(c, l, r);
        else blf_decrypt_block(c, l, r);
        store_be32(output + at, l);
        store_be32(output + at + 4, r);
    }
    return 0;
}

}  // namespace quelvor
