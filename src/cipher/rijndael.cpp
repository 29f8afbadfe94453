// The variable-block Rijndael engine over a 4 x Nb byte state. Its tables,
// built here at compile time, are its own: the S-box and its inverse, the
// logarithm and antilogarithm tables of GF(2^8) with generator 3, the round
// constants and the ShiftRows offsets per block length.
#include "cipher/rijndael.hpp"

#include <array>
#include <cstring>

#include "err/memory.hpp"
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

void add_round_key(State& a, const std::uint8_t (&rk)[4][8], int nb) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < nb; ++j) a[i][j] ^= rk[i][j];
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
    // Working on a local state lets in and out be the same buffer, which the CBC encryption relies
    // on when it passes the chain for both.
    State a;
    load_state(a, in, s.nb);
    add_round_key(a, ctx.round_keys[0], s.nb);
    for (int r = 1; r < s.nr; ++r) {
        substitute(a, kS, s.nb);
        shift_rows(a, s, false);
        mix_columns(a, s.nb, false);
        add_round_key(a, ctx.round_keys[r], s.nb);
    }
    // The last round has no MixColumns, so decryption starts without its inverse.
    substitute(a, kS, s.nb);
    shift_rows(a, s, false);
    add_round_key(a, ctx.round_keys[s.nr], s.nb);
    store_state(out, a, s.nb);
    wipe_bytes(a, sizeof a);
}

void decrypt_block(const RijndaelContext& ctx, const Shape& s, const std::uint8_t* in, std::uint8_t* out) {
    State a;
    load_state(a, in, s.nb);
    add_round_key(a, ctx.round_keys[s.nr], s.nb);
    substitute(a, kSi, s.nb);
    shift_rows(a, s, true);
    // The encryption keys are used unchanged, so each must be added before the inverse MixColumns;
    // swapping the two would need transformed keys.
    for (int r = s.nr - 1; r > 0; --r) {
        add_round_key(a, ctx.round_keys[r], s.nb);
        mix_columns(a, s.nb, true);
        substitute(a, kSi, s.nb);
        shift_rows(a, s, true);
    }
    add_round_key(a, ctx.round_keys[0], s.nb);
    store_state(out, a, s.nb);
    wipe_bytes(a, sizeof a);
}

// Columns of the expanded key come Nk at a time and are dealt into the round
// keys in order: column t is column t mod Nb of round key t div Nb.
void key_schedule(RijndaelContext& ctx, const std::uint8_t* key, int nk, const Shape& s) {
    // Holds the latest Nk columns; each pass of the loop below replaces them in place with the
    // next Nk.
    std::uint8_t k[4][8];
    for (int i = 0; i < 4 * nk; ++i) k[i % 4][i / 4] = key[i];
    const int total = (s.nr + 1) * s.nb;
    int t = 0, rcon = 0;
    auto deal = [&] {
        // The bound on t cuts the last batch short: a 192-bit key with 128-bit blocks needs 52
        // columns, so the ninth batch of six deals only four.
        for (int j = 0; j < nk && t < total; ++j, ++t)
            for (int i = 0; i < 4; ++i) ctx.round_keys[t / s.nb][i][t % s.nb] = k[i][j];
    };
    deal();
    while (t < total) {
        // The first new column mixes in the last column of the previous batch, rotated by one row
        // and substituted. It must run before that column is updated.
        for (int i = 0; i < 4; ++i) k[i][0] ^= kS[k[(i + 1) % 4][nk - 1]];
        k[0][0] ^= kRcon[rcon++];
        if (nk <= 6) {
            for (int j = 1; j < nk; ++j)
                for (int i = 0; i < 4; ++i) k[i][j] ^= k[i][j - 1];
        } else {
            for (int j = 1; j < 4; ++j)
                for (int i = 0; i < 4; ++i) k[i][j] ^= k[i][j - 1];
            // Eight-column keys get an extra substitution halfway, with neither rotation nor round
            // constant.
            for (int i = 0; i < 4; ++i) k[i][4] ^= kS[k[i][3]];
            for (int j = 5; j < 8; ++j)
                for (int i = 0; i < 4; ++i) k[i][j] ^= k[i][j - 1];
        }
        deal();
    }
    wipe_bytes(k, sizeof k);
}

void ecb_blocks(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                bool encrypt) {
    const Shape s = shape_of(ctx);
    const std::size_t b = static_cast<std::size_t>(4 * s.nb);
    for (std::size_t i = 0; i < blocks; ++i) {
        if (encrypt) encrypt_block(ctx, s, in + i * b, out + i * b);
        else decrypt_block(ctx, s, in + i * b, out + i * b);
    }
}

}  // namespace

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
    // Reached only after every check has passed, so a rejected call leaves the context as it was.
    std::memset(&ctx, 0, sizeof ctx);
    ctx.encrypt = encrypt;
    ctx.mode = static_cast<std::uint32_t>(mode);
    ctx.key_bits = key_length * 8;
    ctx.block_bits = static_cast<std::uint64_t>(block_bits);
    // shape_of reads key_bits and block_bits from the context, so both must be set before this
    // call.
    key_schedule(ctx, key, static_cast<int>(key_length / 4), shape_of(ctx));
    if (mode == 1) std::memcpy(ctx.chain, iv, static_cast<std::size_t>(block_bits / 8));
    return 0;
}

std::int32_t rijndael_transform(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    if (ctx.mode > 1) return BAD_MODE_ERROR;
    const std::size_t b = static_cast<std::size_t>(ctx.block_bits / 8);
    const std::size_t blocks = length / b;
    if (ctx.mode == 0) {
        ecb_blocks(ctx, out, in, blocks, ctx.encrypt != 0);
        return 0;
    }
    const Shape s = shape_of(ctx);
    std::uint8_t block[32];
    for (std::size_t n = 0; n < blocks; ++n, in += b, out += b) {
        if (ctx.encrypt) {
            // The chain holds the previous ciphertext block, or the IV at first. It stays in the
            // context, so a later call continues the same CBC stream.
            for (std::size_t i = 0; i < b; ++i) ctx.chain[i] ^= in[i];
            encrypt_block(ctx, s, ctx.chain, ctx.chain);
            std::memcpy(out, ctx.chain, b);
        } else {
            // The input block is the next register: read it before writing.
            std::memcpy(block, in, b);
            decrypt_block(ctx, s, block, out);
            // The chain still holds the previous ciphertext block here; only afterwards may the
            // saved input replace it.
            for (std::size_t i = 0; i < b; ++i) out[i] ^= ctx.chain[i];
            std::memcpy(ctx.chain, block, b);
        }
    }
    wipe_bytes(block, sizeof block);
    return 0;
}

void rijndael_ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t length,
                  std::uint32_t encrypt) {
    const std::size_t b = static_cast<std::size_t>(ctx.block_bits / 8);
    // A zero-filled context, as rijndael_wipe leaves it, has block length 0; returning early
    // avoids dividing by it.
    if (b == 0) return;
    ecb_blocks(ctx, out, in, length / b, encrypt != 0);
}

void rijndael_wipe(RijndaelContext* ctx) {
    if (ctx != nullptr) wipe_object(*ctx);
}

}  // namespace quelvor
