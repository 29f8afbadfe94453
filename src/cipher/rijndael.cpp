// The variable-block Rijndael engine: the key schedule every engine shares,
// the engine table, the context operations, and the reference engine over a
// 4 x Nb byte state. The reference's tables, built here at compile time, are
// its own: the S-box and its inverse, the logarithm and antilogarithm tables
// of GF(2^8) with generator 3 and the ShiftRows offsets per block length. Its
// lookups follow the key and the data, so it is only ever chosen by tests
// and benchmarks; the schedule takes its S-box from the bitsliced circuit.
#include "cipher/rijndael.hpp"

#include <array>
#include <atomic>
#include <cstring>
#include <iterator>

#include "cipher/bitslice.hpp"

#include "err/memory.hpp"
#include "err/vector_wipe.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

using ByteTable = std::array<std::uint8_t, 256>;

// Alog[i] = 3^i; multiplying by 3 is x + 2x with the AES polynomial.
constexpr ByteTable make_alog() {
    ByteTable t{};
    unsigned v = 1;
    // The powers of 3 pass through all 255 nonzero bytes before repeating, so the last entry,
    // t[255], is 1 again like t[0].
    for (int i = 0; i < 256; ++i) {
        t[i] = static_cast<std::uint8_t>(v);
        unsigned twice = v << 1;
        // A carry into bit 8 is reduced by the polynomial: v = 0x80 doubles to 0x100, becomes
        // 0x1B, and the next v is 0x9B.
        if (twice & 0x100) twice ^= 0x11B;
        v ^= twice;
    }
    return t;
}

constexpr ByteTable kAlog = make_alog();

constexpr ByteTable make_log() {
    ByteTable t{};
    // Stopping at 254 keeps the logarithm of 1 at 0, since kAlog[255] is 1 as well. Zero has no
    // logarithm; its entry merely stays 0, so callers must test for zero first.
    for (int i = 0; i < 255; ++i) t[kAlog[i]] = static_cast<std::uint8_t>(i);
    return t;
}

constexpr ByteTable kLog = make_log();

constexpr std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
    // Adding logarithms multiplies; the sum can reach 508, hence the reduction mod 255. For 2
    // times 3 the logarithms are 25 and 1, and kAlog[26] is 6.
    return (a != 0 && b != 0) ? kAlog[(kLog[a] + kLog[b]) % 255] : 0;
}

// S[x] = affine(x^-1): the inverse through the tables, then the affine map
// b ^ b<<<1 ^ b<<<2 ^ b<<<3 ^ b<<<4 ^ 0x63.
constexpr ByteTable make_s() {
    ByteTable t{};
    for (int x = 0; x < 256; ++x) {
        // Zero has no inverse and maps to itself. For x = 1 the logarithm is 0, and the outer %
        // 255 turns index 255 into 0, giving the inverse 1.
        unsigned b = x == 0 ? 0 : kAlog[(255 - kLog[x]) % 255];
        unsigned r = b;
        // Each term is b rotated left by k within 8 bits. With b = 1 the sum is 0x1F, and xor 0x63
        // gives S[1] = 0x7C.
        for (int k = 1; k <= 4; ++k) r ^= ((b << k) | (b >> (8 - k))) & 0xFF;
        t[x] = static_cast<std::uint8_t>(r ^ 0x63);
    }
    return t;
}

constexpr ByteTable kS = make_s();

constexpr ByteTable make_si() {
    ByteTable t{};
    // The S-box is a permutation, so every entry of the inverse gets written exactly once.
    for (int x = 0; x < 256; ++x) t[kS[x]] = static_cast<std::uint8_t>(x);
    return t;
}

constexpr ByteTable kSi = make_si();

// Successive doublings from 1. The longest schedule, a 4-column key with 8-column blocks, needs
// 120 columns: 4 come from the key and 29 further batches take one constant each, so 30 entries
// suffice.
constexpr std::array<std::uint8_t, 30> make_rcon() {
    std::array<std::uint8_t, 30> r{};
    std::uint8_t v = 1;
    for (auto& c : r) {
        c = v;
        v = mul(v, 2);
    }
    return r;
}

constexpr std::array<std::uint8_t, 30> kRcon = make_rcon();

static_assert(kS[0] == 0x63 && kS[1] == 0x7C && kSi[0x63] == 0);
static_assert(kRcon[9] == 0x36 && kRcon[14] == 0x9A);

// ShiftRows offsets of rows 1-3 for Nb = 4, 6, 8.
constexpr int kShift[3][3] = {{1, 2, 3}, {1, 2, 3}, {1, 3, 4}};

struct Shape {
    int nb;  // columns of the state
    int nr;  // rounds
    const int* shift;
};

Shape shape_of(const RijndaelContext& ctx) {
    const int nb = static_cast<int>(ctx.block_bits / 32);
    // Maps Nb 4, 6 and 8 to rows 0, 1 and 2 of kShift. The context must already hold a valid block
    // length, or the index leaves the table.
    return {nb, rijndael_rounds(static_cast<int>(ctx.key_bits), static_cast<int>(ctx.block_bits)),
            kShift[(nb - 4) / 2]};
}

using State = std::uint8_t[4][8];

// rk in the block's byte order.
void add_round_key(State& a, const std::uint8_t* rk, int nb) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < nb; ++j) a[i][j] ^= rk[4 * j + i];
}

void substitute(State& a, const ByteTable& box, int nb) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < nb; ++j) a[i][j] = box[a[i][j]];
}

// Row i rotates left by its offset (encryption) or by Nb minus it (decryption).
void shift_rows(State& a, const Shape& s, bool inverse) {
    // The rotated row is built aside, because writing in place would overwrite bytes still to be
    // moved.
    std::uint8_t tmp[8];
    for (int i = 1; i < 4; ++i) {
        // The two rotations add up to Nb and so cancel: for Nb = 8, row 2 moves by 3 and then by
        // 5.
        const int k = inverse ? s.nb - s.shift[i - 1] : s.shift[i - 1];
        for (int j = 0; j < s.nb; ++j) tmp[j] = a[i][(j + k) % s.nb];
        for (int j = 0; j < s.nb; ++j) a[i][j] = tmp[j];
    }
}

// Each column times c(x) = 03 x^3 + 01 x^2 + 01 x + 02, or its inverse
// 0B x^3 + 0D x^2 + 09 x + 0E.
void mix_columns(State& a, int nb, bool inverse) {
    const std::uint8_t c0 = inverse ? 0x0E : 0x02, c1 = inverse ? 0x0B : 0x03;
    const std::uint8_t c2 = inverse ? 0x0D : 0x01, c3 = inverse ? 0x09 : 0x01;
    for (int j = 0; j < nb; ++j) {
        std::uint8_t col[4];
        // All four output bytes depend on the whole old column, so it is copied before any byte is
        // replaced.
        for (int i = 0; i < 4; ++i) col[i] = a[i][j];
        for (int i = 0; i < 4; ++i)
            a[i][j] = static_cast<std::uint8_t>(mul(c0, col[i]) ^ mul(c1, col[(i + 1) % 4]) ^
                                                mul(c2, col[(i + 2) % 4]) ^ mul(c3, col[(i + 3) % 4]));
    }
}

void load_state(State& a, const std::uint8_t* block, int nb) {
    // Blocks fill the state column by column: byte 5 lands in row 1, column 1.
    for (int j = 0; j < nb; ++j)
        for (int i = 0; i < 4; ++i) a[i][j] = block[4 * j + i];
}

void store_state(std::uint8_t* block, const State& a, int nb) {
    for (int j = 0; j < nb; ++j)
        for (int i = 0; i < 4; ++i) block[4 * j + i] = a[i][j];
}

void encrypt_block(const RijndaelContext& ctx, const Shape& s, const std::uint8_t* in, std::uint8_t* out) {
    State a;
    load_state(a, in, s.nb);
    add_round_key(a, ctx.enc_keys[0], s.nb);
    for (int r = 1; r < s.nr; ++r) {
        substitute(a, kS, s.nb);
        shift_rows(a, s, false);
        mix_columns(a, s.nb, false);
        add_round_key(a, ctx.enc_keys[r], s.nb);
    }
    substitute(a, kS, s.nb);
    shift_rows(a, s, false);
    add_round_key(a, ctx.enc_keys[s.nr], s.nb);
    store_state(out, a, s.nb);
    wipe_bytes(a, sizeof a);
}

void decrypt_block(const RijndaelContext& ctx, const Shape& s, const std::uint8_t* in, std::uint8_t* out) {
    State a;
    load_state(a, in, s.nb);
    add_round_key(a, ctx.enc_keys[s.nr], s.nb);
    substitute(a, kSi, s.nb);
    shift_rows(a, s, true);
    for (int r = s.nr - 1; r > 0; --r) {
        add_round_key(a, ctx.enc_keys[r], s.nb);
        mix_columns(a, s.nb, true);
        substitute(a, kSi, s.nb);
        shift_rows(a, s, true);
    }
    add_round_key(a, ctx.enc_keys[0], s.nb);
    store_state(out, a, s.nb);
    wipe_bytes(a, sizeof a);
}

// SubWord through the engine's S-box (bitsliced, or the AES unit): byte j of
// the column in bits 8 j of the word.
std::uint32_t sub_word(std::uint32_t (*sub)(std::uint32_t), const std::uint8_t* col) {
    return sub(std::uint32_t{col[0]} | std::uint32_t{col[1]} << 8 | std::uint32_t{col[2]} << 16 |
               std::uint32_t{col[3]} << 24);
}

// Columns of the expanded key come Nk at a time and are dealt into the round
// keys in order: column t is column t mod Nb of round key t div Nb.
void key_schedule(RijndaelContext& ctx, const std::uint8_t* key, int nk, const Shape& s,
                  std::uint32_t (*sub)(std::uint32_t)) {
    std::uint8_t k[8][4];  // [column][row]
    std::memcpy(k, key, 4 * static_cast<std::size_t>(nk));
    const int total = (s.nr + 1) * s.nb;
    int t = 0, rcon = 0;
    auto deal = [&] {
        for (int j = 0; j < nk && t < total; ++j, ++t) std::memcpy(&ctx.enc_keys[t / s.nb][4 * (t % s.nb)], k[j], 4);
    };
    deal();
    while (t < total) {
        std::uint8_t rot[4] = {k[nk - 1][1], k[nk - 1][2], k[nk - 1][3], k[nk - 1][0]};
        std::uint32_t w = sub_word(sub, rot);
        for (int i = 0; i < 4; ++i) k[0][i] ^= static_cast<std::uint8_t>(w >> (8 * i));
        k[0][0] ^= kRcon[rcon++];
        if (nk <= 6) {
            for (int j = 1; j < nk; ++j)
                for (int i = 0; i < 4; ++i) k[j][i] ^= k[j - 1][i];
        } else {
            for (int j = 1; j < 4; ++j)
                for (int i = 0; i < 4; ++i) k[j][i] ^= k[j - 1][i];
            w = sub_word(sub, k[3]);
            for (int i = 0; i < 4; ++i) k[4][i] ^= static_cast<std::uint8_t>(w >> (8 * i));
            for (int j = 5; j < 8; ++j)
                for (int i = 0; i < 4; ++i) k[j][i] ^= k[j - 1][i];
        }
        deal();
        wipe_bytes(rot, sizeof rot);
        wipe_bytes(&w, sizeof w);
    }
    wipe_bytes(k, sizeof k);
}

// The round keys of the equivalent inverse cipher.
void inverse_schedule(RijndaelContext& ctx, const Shape& s) {
    std::memcpy(ctx.dec_keys, ctx.enc_keys, sizeof ctx.dec_keys);
    for (int r = 1; r < s.nr; ++r)
        for (int c = 0; c < s.nb; ++c) {
            std::uint8_t* col = &ctx.dec_keys[r][4 * c];
            std::uint32_t w = std::uint32_t{col[0]} | std::uint32_t{col[1]} << 8 | std::uint32_t{col[2]} << 16 |
                              std::uint32_t{col[3]} << 24;
            w = bitslice::inv_mix_column(w);
            for (int i = 0; i < 4; ++i) col[i] = static_cast<std::uint8_t>(w >> (8 * i));
        }
}

// ---- The reference engine as an entry of the engine table. ----

void reference_ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                   bool encrypt) {
    const Shape s = shape_of(ctx);
    const std::size_t b = static_cast<std::size_t>(4 * s.nb);
    for (std::size_t i = 0; i < blocks; ++i) {
        if (encrypt) encrypt_block(ctx, s, in + i * b, out + i * b);
        else decrypt_block(ctx, s, in + i * b, out + i * b);
    }
}

void reference_cbc(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    const Shape s = shape_of(ctx);
    const std::size_t b = static_cast<std::size_t>(4 * s.nb);
    std::uint8_t block[32];
    for (std::size_t n = 0; n < blocks; ++n, in += b, out += b) {
        if (ctx.encrypt) {
            for (std::size_t i = 0; i < b; ++i) ctx.chain[i] ^= in[i];
            encrypt_block(ctx, s, ctx.chain, ctx.chain);
            std::memcpy(out, ctx.chain, b);
        } else {
            // The input block is the next register: read it before writing.
            std::memcpy(block, in, b);
            decrypt_block(ctx, s, block, out);
            for (std::size_t i = 0; i < b; ++i) out[i] ^= ctx.chain[i];
            std::memcpy(ctx.chain, block, b);
        }
    }
    wipe_bytes(block, sizeof block);
}

bool always_usable() { return true; }

constexpr RijndaelImpl kImpls[] = {
    {"tables", always_usable, bitslice::sub_word, nullptr, reference_ecb, reference_cbc},
    {"bitsliced", always_usable, bitslice::sub_word, rijndael_ct_prepare, rijndael_ct_ecb, rijndael_ct_cbc},
    {"aesni", rijndael_ni_usable, rijndael_ni_sub_word, nullptr, rijndael_ni_ecb, rijndael_ni_cbc},
};

// Null until the first use settles it. Relaxed: every engine gives the same
// results, and a context keeps the engine that prepared it.
constinit std::atomic<const RijndaelImpl*> g_impl{nullptr};

}  // namespace

// ---- The engine table. The reference comes first and is never the best. ----

std::span<const RijndaelImpl> rijndael_impls() { return kImpls; }

void rijndael_impl_select_best() {
    for (std::size_t i = std::size(kImpls); i-- > 1;) {
        if (kImpls[i].usable()) {
            g_impl.store(&kImpls[i], std::memory_order_relaxed);
            return;
        }
    }
}

const RijndaelImpl& rijndael_impl() {
    const RijndaelImpl* impl = g_impl.load(std::memory_order_relaxed);
    if (impl == nullptr) {
        rijndael_impl_select_best();
        impl = g_impl.load(std::memory_order_relaxed);
    }
    return *impl;
}

bool rijndael_impl_select(const RijndaelImpl& impl) {
    for (const RijndaelImpl& known : kImpls) {
        if (&known == &impl && impl.usable()) {
            g_impl.store(&known, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// ---- Context operations. ----

int rijndael_rounds(int key_bits, int block_bits) {
    const int larger = key_bits > block_bits ? key_bits : block_bits;
    // The larger length decides: a 128-bit key with 256-bit blocks takes 14 rounds.
    return larger == 128 ? 10 : larger == 192 ? 12 : 14;
}

std::int32_t rijndael_init(RijndaelContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                           std::int32_t block_bits, const std::uint8_t* iv, std::uint32_t encrypt) {
    if (mode != 0 && iv == nullptr) return BAD_IV_ERROR;
    if (mode != 0 && mode != 1) return BAD_MODE_ERROR;
    if (key_length != 16 && key_length != 24 && key_length != 32) return BAD_KEY_LEN_ERROR;
    if (block_bits != 128 && block_bits != 192 && block_bits != 256) return BAD_BLK_LEN_ERROR;
    if (key == nullptr) return BAD_KEY_ERROR;
    std::memset(&ctx, 0, sizeof ctx);
    ctx.encrypt = encrypt;
    ctx.mode = static_cast<std::uint32_t>(mode);
    ctx.key_bits = key_length * 8;
    ctx.block_bits = static_cast<std::uint64_t>(block_bits);
    const Shape s = shape_of(ctx);
    ctx.rounds = s.nr;
    ctx.impl = &rijndael_impl();
    key_schedule(ctx, key, static_cast<int>(key_length / 4), s, ctx.impl->sub_word);
    inverse_schedule(ctx, s);
    if (ctx.impl->prepare != nullptr) ctx.impl->prepare(ctx);
    if (mode == 1) std::memcpy(ctx.chain, iv, static_cast<std::size_t>(block_bits / 8));
    // The schedule's words pass through the vector registers (the engine's
    // sub_word, the compiler's copies); none stays there once the set-up
    // returns (err/vector_wipe.hpp).
    wipe_vector_registers_sse();
    return 0;
}

std::int32_t rijndael_transform(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    if (ctx.mode > 1) return BAD_MODE_ERROR;
    if (ctx.impl == nullptr) return 0;  // wiped: no blocks
    const std::size_t blocks = length / static_cast<std::size_t>(ctx.block_bits / 8);
    if (blocks == 0) return 0;
    if (ctx.mode == 0) ctx.impl->ecb(ctx, out, in, blocks, ctx.encrypt != 0);
    else ctx.impl->cbc(ctx, out, in, blocks);
    return 0;
}

void rijndael_ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length,
                  std::uint32_t encrypt) {
    if (ctx.impl == nullptr) return;
    const std::size_t blocks = length / static_cast<std::size_t>(ctx.block_bits / 8);
    if (blocks > 0) ctx.impl->ecb(ctx, out, in, blocks, encrypt != 0);
}

void rijndael_wipe(RijndaelContext* ctx) {
    if (ctx != nullptr) wipe_object(*ctx);
}

}  // namespace quelvor
