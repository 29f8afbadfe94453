// The constant-time portable engine of the variable-block cipher: the
// bitsliced round of bitslice.hpp on eight blocks at once with the 128-bit
// block, four with the 192- and 256-bit ones (half as many for the last
// blocks of a run, one alone in CBC encryption). The round keys are kept as
// planes, the same key in every block's place. Decryption runs the inverse
// cipher on the same planes. No address and no branch depends on the key or
// the data: the bytes move between the blocks and the planes by fixed tables.
#include <cstring>

#include "cipher/bitslice.hpp"
#include "cipher/rijndael.hpp"
#include "err/memory.hpp"
#include "err/vector_wipe.hpp"

namespace quelvor {

namespace {

namespace bs = bitslice;

template <int Nb>
void ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, bool encrypt) {
    if (encrypt) bs::run_blocks<Nb, bs::Direction::encrypt>(ctx.engine_keys, ctx.rounds, out, in, blocks);
    else bs::run_blocks<Nb, bs::Direction::decrypt>(ctx.engine_keys, ctx.rounds, out, in, blocks);
}

// CBC encryption chains one block into the next: one block per batch.
// Decryption runs ECB over the blocks, a group at a time, and XORs in the
// ciphertext before each, kept from before the group was written.
template <int Nb>
void cbc(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    constexpr std::size_t b = 4 * Nb, group = 2 * bs::blocks_per_batch(Nb);
    if (ctx.encrypt) {
        for (; blocks > 0; --blocks, in += b, out += b) {
            for (std::size_t i = 0; i < b; ++i) ctx.chain[i] ^= in[i];
            bs::run_blocks<Nb, bs::Direction::encrypt>(ctx.engine_keys, ctx.rounds, ctx.chain, ctx.chain, 1);
            std::memcpy(out, ctx.chain, b);
        }
        return;
    }
    std::uint8_t held[group * b];
    while (blocks > 0) {
        const std::size_t count = blocks < group ? blocks : group, n = count * b;
        std::memcpy(held, in, n);
        bs::run_blocks<Nb, bs::Direction::decrypt>(ctx.engine_keys, ctx.rounds, out, held, count);
        for (std::size_t i = 0; i < b; ++i) out[i] ^= ctx.chain[i];
        for (std::size_t i = b; i < n; ++i) out[i] ^= held[i - b];
        std::memcpy(ctx.chain, held + n - b, b);
        in += n;
        out += n;
        blocks -= count;
    }
    wipe_bytes(held, sizeof held);
}

template <int Nb>
void prepare(RijndaelContext& ctx) {
    for (int r = 0; r <= ctx.rounds; ++r) bs::slice_key<Nb>(ctx.engine_keys[r], ctx.enc_keys[r]);
}

}  // namespace

void rijndael_ct_prepare(RijndaelContext& ctx) {
    switch (ctx.block_bits) {
        case 128: prepare<4>(ctx); break;
        case 192: prepare<6>(ctx); break;
        default: prepare<8>(ctx); break;
    }
    // The bitsliced keys leave no copy in the vector registers the compiler
    // used (err/vector_wipe.hpp), here or after the two entries below.
    wipe_vector_registers_sse();
}

void rijndael_ct_ecb(const RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                     bool encrypt) {
    switch (ctx.block_bits) {
        case 128: ecb<4>(ctx, out, in, blocks, encrypt); break;
        case 192: ecb<6>(ctx, out, in, blocks, encrypt); break;
        default: ecb<8>(ctx, out, in, blocks, encrypt); break;
    }
    wipe_vector_registers_sse();
}

void rijndael_ct_cbc(RijndaelContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks) {
    switch (ctx.block_bits) {
        case 128: cbc<4>(ctx, out, in, blocks); break;
        case 192: cbc<6>(ctx, out, in, blocks); break;
        default: cbc<8>(ctx, out, in, blocks); break;
    }
    wipe_vector_registers_sse();
}

}  // namespace quelvor
