// The table-driven AES engine. Each round is four lookups per column in tables
// that fold SubBytes, ShiftRows and MixColumns together; key words are held
// big-endian, so loads and stores are the only byte-order work. It is the
// reference for, and the fallback of, the AES-NI engines (aes_ni.cpp,
// aes_vaes.cpp), which the engine table below puts first where the CPU has them.
#include "cipher/aes.hpp"

#include <array>
#include <atomic>
#include <cstring>
#include <iterator>

#include "cipher/modes.hpp"
#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// ---- Tables, computed at compile time from GF(2^8) with x^8+x^4+x^3+x+1. ----

constexpr std::uint8_t xtime(std::uint8_t a) {
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
}

constexpr std::uint8_t gmul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t p = 0;
    while (b != 0) {
        if (b & 1) p ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return p;
}

constexpr std::uint8_t ginv(std::uint8_t a) {  // a^254; 0 maps to 0
    std::uint8_t r = 1;
    for (int i = 0; i < 254; ++i) r = gmul(r, a);
    return a == 0 ? 0 : r;
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::array<std::uint8_t, 256> make_sbox() {
    std::array<std::uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t b = ginv(static_cast<std::uint8_t>(x));
        s[x] = static_cast<std::uint8_t>(b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63);
    }
    return s;
}

constexpr std::array<std::uint8_t, 256> kS = make_sbox();

constexpr std::array<std::uint8_t, 256> make_inv_sbox() {
    std::array<std::uint8_t, 256> si{};
    for (int x = 0; x < 256; ++x) si[kS[x]] = static_cast<std::uint8_t>(x);
    return si;
}

constexpr std::array<std::uint8_t, 256> kSi = make_inv_sbox();

constexpr std::uint32_t word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

constexpr std::uint32_t rotr32(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

using Table = std::array<std::uint32_t, 256>;

// Te0[x] = (2S, S, S, 3S); Td0[x] = (14Si, 9Si, 13Si, 11Si); the others are
// rotations of these; Te4 and Td4 hold S and Si in all four bytes.
template <int Rotation, bool Inverse>
constexpr Table make_round_table() {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        std::uint32_t w;
        if (!Inverse) {
            const std::uint8_t s = kS[x];
            w = word(gmul(s, 2), s, s, gmul(s, 3));
        } else {
            const std::uint8_t s = kSi[x];
            w = word(gmul(s, 14), gmul(s, 9), gmul(s, 13), gmul(s, 11));
        }
        t[x] = Rotation == 0 ? w : rotr32(w, Rotation);
    }
    return t;
}

template <bool Inverse>
constexpr Table make_sub_table() {
    Table t{};
    for (int x = 0; x < 256; ++x) t[x] = (Inverse ? kSi[x] : kS[x]) * 0x01010101u;
    return t;
}

constexpr Table Te0 = make_round_table<0, false>();
constexpr Table Te1 = make_round_table<8, false>();
constexpr Table Te2 = make_round_table<16, false>();
constexpr Table Te3 = make_round_table<24, false>();
constexpr Table Te4 = make_sub_table<false>();
constexpr Table Td0 = make_round_table<0, true>();
constexpr Table Td1 = make_round_table<8, true>();
constexpr Table Td2 = make_round_table<16, true>();
constexpr Table Td3 = make_round_table<24, true>();
constexpr Table Td4 = make_sub_table<true>();

constexpr std::uint32_t kRcon[10] = {0x01000000, 0x02000000, 0x04000000, 0x08000000, 0x10000000,
                                     0x20000000, 0x40000000, 0x80000000, 0x1B000000, 0x36000000};

static_assert(kS[0x00] == 0x63 && kS[0x53] == 0xED && kSi[0x63] == 0x00);
static_assert(Te0[0] == 0xC66363A5 && Td0[0] == 0x51F4A750);

inline std::uint32_t load_be(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void store_be(std::uint8_t* p, std::uint32_t w) {
    p[0] = static_cast<std::uint8_t>(w >> 24);
    p[1] = static_cast<std::uint8_t>(w >> 16);
    p[2] = static_cast<std::uint8_t>(w >> 8);
    p[3] = static_cast<std::uint8_t>(w);
}

inline std::uint32_t b0(std::uint32_t w) { return w >> 24; }
inline std::uint32_t b1(std::uint32_t w) { return (w >> 16) & 0xFF; }
inline std::uint32_t b2(std::uint32_t w) { return (w >> 8) & 0xFF; }
inline std::uint32_t b3(std::uint32_t w) { return w & 0xFF; }

// One full encryption round from state i into state o: the lookups fold
// SubBytes, ShiftRows (the column offsets) and MixColumns; k is the round key.
inline void encrypt_round(std::uint32_t& o0, std::uint32_t& o1, std::uint32_t& o2, std::uint32_t& o3,
                          std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t i3,
                          const std::uint32_t* k) {
    o0 = Te0[b0(i0)] ^ Te1[b1(i1)] ^ Te2[b2(i2)] ^ Te3[b3(i3)] ^ k[0];
    o1 = Te0[b0(i1)] ^ Te1[b1(i2)] ^ Te2[b2(i3)] ^ Te3[b3(i0)] ^ k[1];
    o2 = Te0[b0(i2)] ^ Te1[b1(i3)] ^ Te2[b2(i0)] ^ Te3[b3(i1)] ^ k[2];
    o3 = Te0[b0(i3)] ^ Te1[b1(i0)] ^ Te2[b2(i1)] ^ Te3[b3(i2)] ^ k[3];
}

// The final round: SubBytes and ShiftRows only, then the last round key k.
inline void encrypt_final_round(std::uint8_t* out, std::uint32_t t0, std::uint32_t t1, std::uint32_t t2,
                                std::uint32_t t3, const std::uint32_t* k) {
    store_be(out, (Te4[b0(t0)] & 0xFF000000) ^ (Te4[b1(t1)] & 0x00FF0000) ^ (Te4[b2(t2)] & 0x0000FF00) ^
                      (Te4[b3(t3)] & 0x000000FF) ^ k[0]);
    store_be(out + 4, (Te4[b0(t1)] & 0xFF000000) ^ (Te4[b1(t2)] & 0x00FF0000) ^ (Te4[b2(t3)] & 0x0000FF00) ^
                          (Te4[b3(t0)] & 0x000000FF) ^ k[1]);
    store_be(out + 8, (Te4[b0(t2)] & 0xFF000000) ^ (Te4[b1(t3)] & 0x00FF0000) ^ (Te4[b2(t0)] & 0x0000FF00) ^
                          (Te4[b3(t1)] & 0x000000FF) ^ k[2]);
    store_be(out + 12, (Te4[b0(t3)] & 0xFF000000) ^ (Te4[b1(t0)] & 0x00FF0000) ^ (Te4[b2(t1)] & 0x0000FF00) ^
                           (Te4[b3(t2)] & 0x000000FF) ^ k[3]);
}

int rounds_for(int key_bits) {
    switch (key_bits) {
        case 128: return 10;
        case 192: return 12;
        case 256: return 14;
        default: return 0;
    }
}

// ---- The portable engine as the run functions of the engine table. ----

void portable_encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) aes_encrypt_block(ctx.round_keys, ctx.rounds, in + 16 * i, out + 16 * i);
}

void portable_decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) aes_decrypt_block(ctx.round_keys, ctx.rounds, in + 16 * i, out + 16 * i);
}

// ---- GCM's counter mode on the portable engine. ----
// Within one message only the last word of the counter block changes, and in
// round 1 that word meets one lookup in each of Te3, Te2, Te1 and Te0 (for
// output words 0 to 3). The rest of round 1 is computed once per message into
// the cache; each counter block then costs four lookups less.

// The keystream block of the counter value under the cache of its prefix.
void counter_block(const AesContext& ctx, const std::uint32_t* cache, std::uint32_t counter, std::uint8_t* out) {
    const std::uint32_t* rk = ctx.round_keys;
    const std::uint32_t w = counter ^ rk[3];
    std::uint32_t t0 = cache[0] ^ Te3[b3(w)], t1 = cache[1] ^ Te2[b2(w)];
    std::uint32_t t2 = cache[2] ^ Te1[b1(w)], t3 = cache[3] ^ Te0[b0(w)];
    std::uint32_t s0, s1, s2, s3;
    rk += 4;  // round 1 is done; rounds 2 to Nr - 1 in pairs, then the final one
    for (int r = (ctx.rounds - 2) >> 1; r > 0; --r) {
        encrypt_round(s0, s1, s2, s3, t0, t1, t2, t3, rk + 4);
        encrypt_round(t0, t1, t2, t3, s0, s1, s2, s3, rk + 8);
        rk += 8;
    }
    encrypt_final_round(out, t0, t1, t2, t3, rk + 4);
}

void portable_ctr32_start(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0, std::uint32_t* cache) {
    const std::uint32_t* rk = ctx.round_keys;
    const std::uint32_t s0 = load_be(j0) ^ rk[0], s1 = load_be(j0 + 4) ^ rk[1], s2 = load_be(j0 + 8) ^ rk[2];
    cache[0] = Te0[b0(s0)] ^ Te1[b1(s1)] ^ Te2[b2(s2)] ^ rk[4];
    cache[1] = Te0[b0(s1)] ^ Te1[b1(s2)] ^ Te3[b3(s0)] ^ rk[5];
    cache[2] = Te0[b0(s2)] ^ Te2[b2(s0)] ^ Te3[b3(s1)] ^ rk[6];
    cache[3] = Te1[b1(s0)] ^ Te2[b2(s1)] ^ Te3[b3(s2)] ^ rk[7];
    counter_block(ctx, cache, load_be(j0 + 12), e_j0);
}

void portable_ctr32_xor(const AesContext& ctx, const std::uint8_t*, const std::uint32_t* cache, std::uint32_t first,
                        const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    std::uint8_t k[16];
    for (std::uint32_t counter = first; length > 0; ++counter) {  // wraps modulo 2^32
        counter_block(ctx, cache, counter, k);
        const std::size_t n = length < 16 ? length : 16;
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] ^ k[i]);
        in += n;
        out += n;
        length -= n;
    }
    wipe_bytes(k, sizeof k);
}

// The mode layer's own loops over the portable block runs.
struct PortableAes {
    using Context = AesContext;
    static constexpr std::size_t kBlock = kAesBlock;
    static void encrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        portable_encrypt_blocks(ctx, in, out, n);
    }
    static void decrypt_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        portable_decrypt_blocks(ctx, in, out, n);
    }
};

void portable_whole_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    std::uint8_t scratch[mode_detail::kRunBlocks * kAesBlock];
    mode_detail::whole_blocks<PortableAes>(ctx, out, in, n, scratch);
    wipe_bytes(scratch, sizeof scratch);
}

void portable_cbc_mac(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n) {
    for (; n > 0; --n, in += kAesBlock) {
        mode_detail::xor_bytes(mac, mac, in, kAesBlock);
        aes_encrypt_block(ctx.round_keys, ctx.rounds, mac, mac);
    }
}

bool always_usable() { return true; }

constexpr AesImpl kImpls[] = {
    {"portable", always_usable, aes_expand_key, aes_expand_dec_key, portable_encrypt_blocks,
     portable_decrypt_blocks, portable_whole_blocks, portable_cbc_mac, portable_ctr32_start, portable_ctr32_xor},
    {"bitsliced", always_usable, aes_ct_expand_key, aes_ct_expand_dec_key, aes_ct_encrypt_blocks,
     aes_ct_decrypt_blocks, aes_ct_whole_blocks, aes_ct_cbc_mac, aes_ct_ctr32_start, aes_ct_ctr32_xor},
    {"aesni", aes_ni_usable, aes_ni_expand_key, aes_ni_expand_dec_key, aes_ni_encrypt_blocks,
     aes_ni_decrypt_blocks, aes_ni_whole_blocks, aes_ni_cbc_mac, aes_ni_ctr32_start, aes_ni_ctr32_xor},
    {"vaes_avx2", aes_vaes_usable, aes_ni_expand_key, aes_ni_expand_dec_key, aes_vaes_encrypt_blocks,
     aes_vaes_decrypt_blocks, aes_vaes_whole_blocks, aes_ni_cbc_mac, aes_vaes_ctr32_start, aes_vaes_ctr32_xor},
};

// Null until the first use settles it. Relaxed: every engine gives the same
// results, so a thread that still sees the previous choice is still correct.
constinit std::atomic<const AesImpl*> g_impl{nullptr};

}  // namespace

// ---- Key schedules. ----

int aes_expand_key(std::uint32_t* rk, const std::uint8_t* key, int key_bits) {
    const int nr = rounds_for(key_bits);
    if (nr == 0) return 0;
    const int nk = key_bits / 32, total = 4 * (nr + 1);
    for (int i = 0; i < nk; ++i) rk[i] = load_be(key + 4 * i);
    for (int i = nk; i < total; ++i) {
        std::uint32_t t = rk[i - 1];
        if (i % nk == 0) {
            // SubWord(RotWord(t)) xor the round constant
            t = (Te4[b1(t)] & 0xFF000000) ^ (Te4[b2(t)] & 0x00FF0000) ^ (Te4[b3(t)] & 0x0000FF00) ^
                (Te4[b0(t)] & 0x000000FF) ^ kRcon[i / nk - 1];
        } else if (nk == 8 && i % nk == 4) {
            t = (Te4[b0(t)] & 0xFF000000) ^ (Te4[b1(t)] & 0x00FF0000) ^ (Te4[b2(t)] & 0x0000FF00) ^
                (Te4[b3(t)] & 0x000000FF);
        }
        rk[i] = rk[i - nk] ^ t;
    }
    return nr;
}

void aes_reverse_round_keys(std::uint32_t* rk, int nr) {
    for (int i = 0, j = 4 * nr; i < j; i += 4, j -= 4)
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t t = rk[i + k];
            rk[i + k] = rk[j + k];
            rk[j + k] = t;
        }
}

// The equivalent inverse cipher: round keys in reverse order, InvMixColumns
// applied to all but the first and the last. Taking S from Te4 before the Td
// lookup cancels the inverse S-box folded into Td.
int aes_expand_dec_key(std::uint32_t* rk, const std::uint8_t* key, int key_bits) {
    const int nr = aes_expand_key(rk, key, key_bits);
    if (nr == 0) return 0;
    aes_reverse_round_keys(rk, nr);
    for (int i = 4; i < 4 * nr; ++i) {
        const std::uint32_t w = rk[i];
        rk[i] = Td0[Te4[b0(w)] & 0xFF] ^ Td1[Te4[b1(w)] & 0xFF] ^ Td2[Te4[b2(w)] & 0xFF] ^ Td3[Te4[b3(w)] & 0xFF];
    }
    return nr;
}

// ---- Blocks. ----

void aes_encrypt_block(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t s0 = load_be(in) ^ rk[0], s1 = load_be(in + 4) ^ rk[1];
    std::uint32_t s2 = load_be(in + 8) ^ rk[2], s3 = load_be(in + 12) ^ rk[3];
    std::uint32_t t0, t1, t2, t3;
    // Rounds in pairs: s -> t -> s; the last full round leaves its result in t.
    for (int r = rounds >> 1;;) {
        encrypt_round(t0, t1, t2, t3, s0, s1, s2, s3, rk + 4);
        rk += 8;
        if (--r == 0) break;
        encrypt_round(s0, s1, s2, s3, t0, t1, t2, t3, rk);
    }
    encrypt_final_round(out, t0, t1, t2, t3, rk);
}

void aes_decrypt_block(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t s0 = load_be(in) ^ rk[0], s1 = load_be(in + 4) ^ rk[1];
    std::uint32_t s2 = load_be(in + 8) ^ rk[2], s3 = load_be(in + 12) ^ rk[3];
    std::uint32_t t0, t1, t2, t3;
    for (int r = rounds >> 1;;) {
        t0 = Td0[b0(s0)] ^ Td1[b1(s3)] ^ Td2[b2(s2)] ^ Td3[b3(s1)] ^ rk[4];
        t1 = Td0[b0(s1)] ^ Td1[b1(s0)] ^ Td2[b2(s3)] ^ Td3[b3(s2)] ^ rk[5];
        t2 = Td0[b0(s2)] ^ Td1[b1(s1)] ^ Td2[b2(s0)] ^ Td3[b3(s3)] ^ rk[6];
        t3 = Td0[b0(s3)] ^ Td1[b1(s2)] ^ Td2[b2(s1)] ^ Td3[b3(s0)] ^ rk[7];
        rk += 8;
        if (--r == 0) break;
        s0 = Td0[b0(t0)] ^ Td1[b1(t3)] ^ Td2[b2(t2)] ^ Td3[b3(t1)] ^ rk[0];
        s1 = Td0[b0(t1)] ^ Td1[b1(t0)] ^ Td2[b2(t3)] ^ Td3[b3(t2)] ^ rk[1];
        s2 = Td0[b0(t2)] ^ Td1[b1(t1)] ^ Td2[b2(t0)] ^ Td3[b3(t3)] ^ rk[2];
        s3 = Td0[b0(t3)] ^ Td1[b1(t2)] ^ Td2[b2(t1)] ^ Td3[b3(t0)] ^ rk[3];
    }
    store_be(out, (Td4[b0(t0)] & 0xFF000000) ^ (Td4[b1(t3)] & 0x00FF0000) ^ (Td4[b2(t2)] & 0x0000FF00) ^
                      (Td4[b3(t1)] & 0x000000FF) ^ rk[0]);
    store_be(out + 4, (Td4[b0(t1)] & 0xFF000000) ^ (Td4[b1(t0)] & 0x00FF0000) ^ (Td4[b2(t3)] & 0x0000FF00) ^
                          (Td4[b3(t2)] & 0x000000FF) ^ rk[1]);
    store_be(out + 8, (Td4[b0(t2)] & 0xFF000000) ^ (Td4[b1(t1)] & 0x00FF0000) ^ (Td4[b2(t0)] & 0x0000FF00) ^
                          (Td4[b3(t3)] & 0x000000FF) ^ rk[2]);
    store_be(out + 12, (Td4[b0(t3)] & 0xFF000000) ^ (Td4[b1(t2)] & 0x00FF0000) ^ (Td4[b2(t1)] & 0x0000FF00) ^
                           (Td4[b3(t0)] & 0x000000FF) ^ rk[3]);
}

// ---- The engine table. ----

std::span<const AesImpl> aes_impls() { return kImpls; }

void aes_impl_select_best() {
    for (std::size_t i = std::size(kImpls); i-- > 0;) {
        if (kImpls[i].usable()) {
            g_impl.store(&kImpls[i], std::memory_order_relaxed);
            return;
        }
    }
}

const AesImpl& aes_impl() {
    const AesImpl* impl = g_impl.load(std::memory_order_relaxed);
    if (impl == nullptr) {
        aes_impl_select_best();
        impl = g_impl.load(std::memory_order_relaxed);
    }
    return *impl;
}

bool aes_impl_select(const AesImpl& impl) {
    for (const AesImpl& known : kImpls) {
        if (&known == &impl && impl.usable()) {
            g_impl.store(&known, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// ---- Context operations. ----

std::int32_t aes_init(AesContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                      const std::uint8_t* iv, std::uint32_t encrypt) {
    if (const std::int32_t rc = mode_setup<AesCipher>(ctx, mode, iv, encrypt); rc != 0) return rc;
    if (key_length != 16 && key_length != 24 && key_length != 32) return BAD_KEY_LEN_ERROR;
    if (key == nullptr) return BAD_KEY_ERROR;
    const int bits = static_cast<int>(key_length * 8);
    ctx.key_bits = static_cast<std::uint64_t>(bits);
    const AesImpl& impl = aes_impl();
    ctx.rounds = mode_wants_decrypt_schedule(mode, encrypt) ? impl.expand_dec_key(ctx.round_keys, key, bits)
                                                            : impl.expand_key(ctx.round_keys, key, bits);
    return 0;
}

std::int32_t aes_transform(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    return mode_transform<AesCipher>(ctx, out, in, length);
}

void aes_wipe(AesContext* ctx) {
    if (ctx != nullptr) wipe_object(*ctx);
}

}  // namespace quelvor
