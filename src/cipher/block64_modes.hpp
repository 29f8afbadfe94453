// The mode loops of the ciphers with 8-byte blocks (DES, Triple DES,
// Blowfish), with the same results as the mode layer's own (modes.hpp) but
// with the register held in two words from the first block to the last, so
// that no block waits for a store to be read back.
//
// A cipher C provides, besides the mode layer's traits:
//   template <bool Forward, std::size_t N>
//   static void crypt(const Context&, std::uint32_t (&l)[N], std::uint32_t (&r)[N]);
//       N independent blocks at once (their rounds interleave), as big-endian
//       word pairs, with the forward cipher or the inverse one;
// and, for the modes in which every block waits for the one before (CBC and
// CFB encryption, OFB), the forward cipher in three parts:
//   static void enter(std::uint32_t& l, std::uint32_t& r);   block words to the
//       form the rounds work on; linear: enter(a ^ b) = enter(a) ^ enter(b)
//   static void rounds(const Context&, std::uint32_t& l, std::uint32_t& r);
//   static void leave(const Context&, std::uint32_t& l, std::uint32_t& r);  back
//   static void relink(const Context&, std::uint32_t& l, std::uint32_t& r);
//       the same as leave followed by enter, in the cheap form the cipher has.
// The chain from one block to the next then runs through rounds and relink
// only; entering the next input and leaving with the output happen beside it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cipher/block_words.hpp"
#include "cipher/modes.hpp"

namespace quelvor {

namespace block64_detail {

// Blocks in flight in the modes whose blocks are independent.
inline constexpr std::size_t kLanes = 2;

// The first k of the K blocks, all at once when k = K, else one at a time.
template <class C, bool Forward, std::size_t K>
void crypt_some(const typename C::Context& ctx, std::uint32_t (&l)[K], std::uint32_t (&r)[K], std::size_t k) {
    if (k == K) {
        C::template crypt<Forward, K>(ctx, l, r);
        return;
    }
    for (std::size_t j = 0; j < k; ++j) {
        std::uint32_t a[1] = {l[j]}, b[1] = {r[j]};
        C::template crypt<Forward, 1>(ctx, a, b);
        l[j] = a[0];
        r[j] = b[0];
    }
}

// Groups of up to kLanes blocks: load(i, l, r) gives the cipher's input for
// block i, store(i, l, r) takes its output. A group is read whole before any
// of it is written.
template <class C, bool Forward, class Load, class Store>
void groups(const typename C::Context& ctx, std::size_t n, Load&& load, Store&& store) {
    constexpr std::size_t K = kLanes;
    for (std::size_t i = 0; i < n; i += K) {
        const std::size_t k = n - i < K ? n - i : K;
        std::uint32_t l[K], r[K];
        for (std::size_t j = 0; j < k; ++j) load(i + j, l[j], r[j]);
        crypt_some<C, Forward>(ctx, l, r, k);
        for (std::size_t j = 0; j < k; ++j) store(i + j, l[j], r[j]);
    }
}

}  // namespace block64_detail

template <class C>
void block64_whole_blocks(typename C::Context& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    using block64_detail::groups;
    auto get = [](const std::uint8_t* p, std::size_t i, std::uint32_t& l, std::uint32_t& r) {
        l = load_be32(p + 8 * i);
        r = load_be32(p + 8 * i + 4);
    };
    auto put = [out](std::size_t i, std::uint32_t l, std::uint32_t r) {
        store_be32(out + 8 * i, l);
        store_be32(out + 8 * i + 4, r);
    };
    // The register as two words; the serial modes hold it entered in (wl, wr).
    std::uint32_t cl = load_be32(ctx.chain), cr = load_be32(ctx.chain + 4);
    std::uint32_t wl = cl, wr = cr;
    std::uint32_t pl = 0, pr = 0, ol = cl, orr = cr;  // n is at least 1
    const bool serial = ctx.mode == kModeOfb || (ctx.encrypt && (ctx.mode == kModeCbc || ctx.mode == kModeCfb));
    if (serial) C::enter(wl, wr);
    switch (ctx.mode) {
        case kModeEcb: {
            auto load = [&](std::size_t i, std::uint32_t& l, std::uint32_t& r) { get(in, i, l, r); };
            if (ctx.encrypt) groups<C, true>(ctx, n, load, put);
            else groups<C, false>(ctx, n, load, put);
            return;
        }
        case kModeCbc:
            if (ctx.encrypt) {
                // C = E(P xor R), and R = C.
                for (std::size_t i = 0; i < n; ++i) {
                    get(in, i, pl, pr);
                    C::enter(pl, pr);
                    wl ^= pl;
                    wr ^= pr;
                    C::rounds(ctx, wl, wr);
                    ol = wl, orr = wr;
                    C::leave(ctx, ol, orr);
                    put(i, ol, orr);
                    C::relink(ctx, wl, wr);
                }
                cl = ol, cr = orr;  // CBC keeps the last ciphertext block as the next IV
            } else {
                // P = D(C) xor the ciphertext block before: the ciphertext
                // words of the last blocks read stay in a ring of four (a
                // group of two and the block before it), since an output in
                // place overwrites them.
                std::uint32_t ct_l[4], ct_r[4];
                ct_l[3] = cl, ct_r[3] = cr;  // "block -1"
                groups<C, false>(
                    ctx, n,
                    [&](std::size_t i, std::uint32_t& l, std::uint32_t& r) {
                        get(in, i, l, r);
                        ct_l[i & 3] = l, ct_r[i & 3] = r;
                    },
                    [&](std::size_t i, std::uint32_t l, std::uint32_t r) {
                        put(i, l ^ ct_l[(i + 3) & 3], r ^ ct_r[(i + 3) & 3]);
                    });
                cl = ct_l[(n - 1) & 3], cr = ct_r[(n - 1) & 3];
            }
            break;
        case kModeCfb:
            if (ctx.encrypt) {
                // C = E(R) xor P, and R = C: entered, R is relink(rounds(R))
                // xor the entered P.
                for (std::size_t i = 0; i < n; ++i) {
                    get(in, i, pl, pr);
                    C::rounds(ctx, wl, wr);
                    ol = wl, orr = wr;
                    C::leave(ctx, ol, orr);
                    ol ^= pl, orr ^= pr;
                    put(i, ol, orr);
                    C::enter(pl, pr);
                    C::relink(ctx, wl, wr);
                    wl ^= pl, wr ^= pr;
                }
                cl = ol, cr = orr;
            } else {
                // P = E(the ciphertext block before) xor C; the ciphertext
                // of the group and the block before it by parity.
                std::uint32_t ct_l[2], ct_r[2];
                ct_l[1] = cl, ct_r[1] = cr;
                groups<C, true>(
                    ctx, n,
                    [&](std::size_t i, std::uint32_t& l, std::uint32_t& r) {
                        l = ct_l[(i + 1) & 1], r = ct_r[(i + 1) & 1];
                        get(in, i, ct_l[i & 1], ct_r[i & 1]);
                    },
                    [&](std::size_t i, std::uint32_t l, std::uint32_t r) {
                        put(i, l ^ ct_l[i & 1], r ^ ct_r[i & 1]);
                    });
                cl = ct_l[(n - 1) & 1], cr = ct_r[(n - 1) & 1];
            }
            break;
        case kModeOfb:
            // R = E(R): entered, R is relink(rounds(R)).
            for (std::size_t i = 0; i < n; ++i) {
                C::rounds(ctx, wl, wr);
                ol = wl, orr = wr;
                C::leave(ctx, ol, orr);
                get(in, i, pl, pr);
                put(i, ol ^ pl, orr ^ pr);
                C::relink(ctx, wl, wr);
            }
            cl = ol, cr = orr;
            break;
        default: {
            // CTR: the two words are one big-endian 64-bit counter.
            const std::uint64_t counter = std::uint64_t{cl} << 32 | cr;
            groups<C, true>(
                ctx, n,
                [&](std::size_t i, std::uint32_t& l, std::uint32_t& r) {
                    const std::uint64_t v = counter + i;
                    l = static_cast<std::uint32_t>(v >> 32);
                    r = static_cast<std::uint32_t>(v);
                },
                [&](std::size_t i, std::uint32_t l, std::uint32_t r) {
                    get(in, i, pl, pr);
                    put(i, l ^ pl, r ^ pr);
                });
            cl = static_cast<std::uint32_t>((counter + n) >> 32);
            cr = static_cast<std::uint32_t>(counter + n);
            break;
        }
    }
    store_be32(ctx.chain, cl);
    store_be32(ctx.chain + 4, cr);
}

// CBC-MAC: for each of n blocks the register mac becomes E(mac xor block),
// held entered from the first block to the last; only the register is written.
template <class C>
void block64_cbc_mac(const typename C::Context& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n) {
    if (n == 0) return;
    std::uint32_t wl = load_be32(mac), wr = load_be32(mac + 4);
    C::enter(wl, wr);
    for (std::size_t i = 0;; ++i, in += 8) {
        std::uint32_t pl = load_be32(in), pr = load_be32(in + 4);
        C::enter(pl, pr);
        wl ^= pl;
        wr ^= pr;
        C::rounds(ctx, wl, wr);
        if (i + 1 == n) break;
        C::relink(ctx, wl, wr);
    }
    C::leave(ctx, wl, wr);
    store_be32(mac, wl);
    store_be32(mac + 4, wr);
}

}  // namespace quelvor
