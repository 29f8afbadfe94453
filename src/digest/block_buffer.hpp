// The buffer and bit-count handling shared by the Merkle-Damgard cores that pad
// with 0x80, zeros and the message length in bits: SHA-1, SHA-224/256,
// SHA-384/512 and RIPEMD-160.
//
// A core describes itself with a small traits struct:
//   using Context = ...;          // state[], bit_count_low, bit_count_high, buffer[]
//   static constexpr bool kBigEndian = ...;  // byte order of the count and the digest
//   static Fn compress();         // compresses n whole blocks into ctx.state
// The chaining words and the two halves of the bit count share one word type W
// (32 or 64 bits); a block is sixteen such words and its last two hold the count.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "err/memory.hpp"

namespace quelvor {

template <typename Traits>
struct BlockBufferShape {
    using Context = typename Traits::Context;
    using Word = std::remove_extent_t<decltype(Context::state)>;
    static constexpr std::size_t kWordBytes = sizeof(Word);
    static constexpr std::size_t kBlock = 16 * kWordBytes;
    static constexpr std::size_t kCountAt = kBlock - 2 * kWordBytes;  // 56 or 112
    static constexpr std::size_t kStateWords = std::extent_v<decltype(Context::state)>;

    static_assert(std::is_unsigned_v<Word> && (kWordBytes == 4 || kWordBytes == 8));
    static_assert(std::is_same_v<decltype(Context::bit_count_low), Word>);
    static_assert(std::is_same_v<decltype(Context::bit_count_high), Word>);
    static_assert(sizeof(Context::buffer) == kBlock);
};

// Starts a message: the chaining words from `iv`, a zero count. The buffer is
// left as it is; only bytes the count says are waiting are ever read.
template <typename Traits, typename S = BlockBufferShape<Traits>>
void block_init(typename Traits::Context& ctx, const typename S::Word (&iv)[S::kStateWords]) {
    for (std::size_t i = 0; i < S::kStateWords; ++i) ctx.state[i] = iv[i];
    ctx.bit_count_low = 0;
    ctx.bit_count_high = 0;
}

// Written out byte by byte (the fold unrolls it) so that the compiler merges it
// into one plain or byte-swapped store.
template <bool BigEndian, typename Word>
inline void block_store_word(std::uint8_t* p, Word v) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((p[I] = static_cast<std::uint8_t>(v >> (BigEndian ? 8 * (sizeof(Word) - 1 - I) : 8 * I))), ...);
    }(std::make_index_sequence<sizeof(Word)>{});
}

// Adds `length` bytes. The count grows by 8 * length modulo 2^(2 * bits of W);
// whole blocks are compressed straight from the input and the buffer keeps
// (bit_count_low / 8) mod block bytes waiting.
template <typename Traits>
void block_update(typename Traits::Context& ctx, const void* data, std::size_t length) {
    using S = BlockBufferShape<Traits>;
    using Word = typename S::Word;
    constexpr std::size_t kBlock = S::kBlock;

    const std::size_t k = (ctx.bit_count_low >> 3) & (kBlock - 1);  // bytes waiting
    const Word low = ctx.bit_count_low;
    ctx.bit_count_low = low + (static_cast<Word>(length) << 3);
    if (ctx.bit_count_low < low) ++ctx.bit_count_high;
    ctx.bit_count_high += static_cast<Word>(std::uint64_t{length} >> (8 * S::kWordBytes - 3));
    if (length == 0) return;  // data may be null then

    const auto* p = static_cast<const std::uint8_t*>(data);
    const auto compress = Traits::compress();
    if (k > 0) {
        if (length < kBlock - k) {
            std::memcpy(ctx.buffer + k, p, length);
            return;
        }
        std::memcpy(ctx.buffer + k, p, kBlock - k);
        compress(ctx.state, ctx.buffer, 1);
        p += kBlock - k;
        length -= kBlock - k;
    }
    if (const std::size_t blocks = length / kBlock; blocks > 0) {
        // Copying only the last whole block leaves the buffer byte for byte as
        // copying each one in before compressing it would.
        compress(ctx.state, p, blocks);
        std::memcpy(ctx.buffer, p + kBlock * (blocks - 1), kBlock);
        p += kBlock * blocks;
        length -= kBlock * blocks;
    }
    std::memcpy(ctx.buffer, p, length);
}

// Pads (0x80, zeros, an extra block when the count no longer fits after the
// waiting bytes, then the bit count), writes every chaining word to `out` and
// wipes the whole context.
template <typename Traits>
void block_final(std::uint8_t* out, typename Traits::Context& ctx) {
    using S = BlockBufferShape<Traits>;
    constexpr bool kBig = Traits::kBigEndian;
    constexpr std::size_t kBlock = S::kBlock;
    constexpr std::size_t kCountAt = S::kCountAt;
    constexpr std::size_t kWordBytes = S::kWordBytes;

    const auto compress = Traits::compress();
    const std::size_t k = (ctx.bit_count_low >> 3) & (kBlock - 1);
    ctx.buffer[k] = 0x80;
    if (k >= kCountAt) {
        std::memset(ctx.buffer + k + 1, 0, kBlock - 1 - k);
        compress(ctx.state, ctx.buffer, 1);
        std::memset(ctx.buffer, 0, kCountAt);
    } else {
        std::memset(ctx.buffer + k + 1, 0, kCountAt - 1 - k);
    }
    // The count as one number of twice the word size, in the core's byte order.
    block_store_word<kBig>(ctx.buffer + kCountAt, kBig ? ctx.bit_count_high : ctx.bit_count_low);
    block_store_word<kBig>(ctx.buffer + kCountAt + kWordBytes, kBig ? ctx.bit_count_low : ctx.bit_count_high);
    compress(ctx.state, ctx.buffer, 1);
    for (std::size_t i = 0; i < S::kStateWords; ++i) block_store_word<kBig>(out + kWordBytes * i, ctx.state[i]);
    wipe_object(ctx);
}

}  // namespace quelvor
