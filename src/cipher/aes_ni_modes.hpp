// The mode loops of the AES-NI engines, written once over a register type:
// Xmm holds one block per register, Ymm (VAES) two. Included only by the
// engine files, each of which defines QV_AES_TARGET, the instruction sets its
// functions are compiled for, before including it. Everything here has
// internal linkage, so no code of one instruction set can stand in for
// another's at link time.
//
// Round keys come from the context's big-endian words, byte-swapped once per
// run into the order the AES instructions take; the decryption form built by
// the key schedule is the one AESDEC expects (the equivalent inverse cipher).
// No branch and no memory address depends on a key or on the data.
//
// Parallel modes (ECB, CTR, CBC and CFB decryption) keep eight registers in
// flight. The serial ones (CBC and CFB encryption, OFB) cannot overlap blocks;
// they fold the next block's first round-key XOR into the last round of the
// block before (AESENCLAST XORs its key), so that only the AES rounds remain
// on the chain from one block to the next.
//
// The speed must not depend on the optimiser's choices: GCC unrolls a loop
// over a small array only at -O3, and at -O2 the eight registers of a group
// then live in memory and every round goes through loads and stores (a third
// of the speed). So the round count is a template parameter (each entry
// switches once on the context's Nr), and the rounds and the registers of a
// group are expanded by pack expansions over index sequences: the code that
// runs is written out here, the same at -O2 and -O3, with GCC and MinGW.
// Every helper is always_inline so that the registers of a group stay
// registers across it (an out-of-line call would pass them through memory).
#pragma once
#ifndef QV_AES_TARGET
#error "define QV_AES_TARGET before including aes_ni_modes.hpp"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "cipher/aes.hpp"
#include "cipher/modes.hpp"
#include "err/memory.hpp"
#include "err/vector_wipe.hpp"

#define QV_AES_INLINE [[gnu::target(QV_AES_TARGET), gnu::always_inline]] inline
#define QV_AES_FN [[gnu::target(QV_AES_TARGET)]]

namespace quelvor {
namespace {

// Reverses the bytes of each 32-bit word: big-endian key words to the byte
// order of a block, and back.
QV_AES_INLINE __m128i swap_words(__m128i v) {
    return _mm_shuffle_epi8(v, _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3));
}

// Reverses the 16 bytes: a block read as a big-endian counter to the
// little-endian lanes that integer additions work on, and back.
QV_AES_INLINE __m128i swap_block(__m128i v) {
    return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// Reverses the bytes of the last word only: GCM's big-endian 32-bit counter
// to a little-endian lane, and back, the first twelve bytes as they are.
QV_AES_INLINE __m128i swap_last_word(__m128i v) {
    return _mm_shuffle_epi8(v, _mm_set_epi8(12, 13, 14, 15, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

QV_AES_INLINE __m128i load128(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
QV_AES_INLINE void store128(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

struct Xmm {
    using V = __m128i;
    static constexpr std::size_t kBlocks = 1;
    static constexpr std::size_t kBytes = 16;
    QV_AES_INLINE static V load(const std::uint8_t* p) { return load128(p); }
    QV_AES_INLINE static void store(std::uint8_t* p, V v) { store128(p, v); }
    QV_AES_INLINE static V broadcast(__m128i k) { return k; }
    QV_AES_INLINE static __m128i low(V v) { return v; }
    QV_AES_INLINE static V xor_(V a, V b) { return _mm_xor_si128(a, b); }
    QV_AES_INLINE static V enc(V a, V k) { return _mm_aesenc_si128(a, k); }
    QV_AES_INLINE static V enclast(V a, V k) { return _mm_aesenclast_si128(a, k); }
    QV_AES_INLINE static V dec(V a, V k) { return _mm_aesdec_si128(a, k); }
    QV_AES_INLINE static V declast(V a, V k) { return _mm_aesdeclast_si128(a, k); }
    // The register whose first block is `before`, followed by the blocks at p.
    QV_AES_INLINE static V with_before(__m128i before, const std::uint8_t*) { return before; }
    // The byte offsets j * kBlocks, j * kBlocks + 1, ... of the register's
    // blocks, in the last byte of each block (the low byte of a big-endian
    // counter).
    QV_AES_INLINE static V offsets(int j) { return _mm_set_epi8(static_cast<char>(j), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
    // From a counter c in every block (little-endian lanes), the counters
    // c + n, c + n + 1, ... of the register's blocks; only the low halves
    // add, the caller makes sure that they do not carry.
    QV_AES_INLINE static V counters(V c, long long n) { return _mm_add_epi64(c, _mm_set_epi64x(0, n)); }
    QV_AES_INLINE static V swap(V v) { return swap_block(v); }
    // n in the last byte of the block, and the byte-wise sum.
    QV_AES_INLINE static V offsets_add(int n) { return offsets(n); }
    QV_AES_INLINE static V add_bytes(V a, V b) { return _mm_add_epi8(a, b); }
    // GCM's counters: the last word of each block (little-endian) plus n,
    // n + 1, ... modulo 2^32.
    QV_AES_INLINE static V counters32(V c, int n) { return _mm_add_epi32(c, _mm_set_epi32(n, 0, 0, 0)); }
    QV_AES_INLINE static V swap32(V v) { return swap_last_word(v); }
};

// The round keys of one run, in the register type L (a key in both halves of
// a Ymm register), with the running state of the mode. Nr is the number of
// rounds (10, 12 or 14).
template <class L, int Nr>
struct Run {
    static constexpr int kRounds = Nr;
    typename L::V k[Nr + 1];
    __m128i chain;             // CBC and CFB: the register (the last ciphertext block)
    std::uint64_t lo, hi;      // CTR: the counter, low and high 64 bits
    __m128i c32;               // GCM: the counter block, its last word little-endian

    template <class M>
    QV_AES_INLINE typename M::V key(int r) const {
        if constexpr (std::is_same_v<M, L>) return k[r];
        else return L::low(k[r]);
    }
};

// Written out: GCC leaves this loop rolled at -O2, a tenth of a 256-byte call.
template <class L, int Nr, std::size_t... R>
QV_AES_INLINE void load_keys(Run<L, Nr>& st, const AesContext& ctx, std::index_sequence<R...>) {
    const auto* keys = reinterpret_cast<const std::uint8_t*>(ctx.round_keys);
    ((st.k[R] = L::broadcast(swap_words(load128(keys + 16 * R)))), ...);
}

template <class L, int Nr>
QV_AES_INLINE void load_keys(Run<L, Nr>& st, const AesContext& ctx) {
    load_keys(st, ctx, std::make_index_sequence<Nr + 1>{});
}

// Every vector register the engine used, zeroed (err/vector_wipe.hpp); the
// engine files built with AVX define QV_AES_AVX.
QV_AES_INLINE void wipe_registers() {
#if defined(QV_AES_AVX)
    wipe_vector_registers_avx();
#else
    wipe_vector_registers_sse();
#endif
}

// The run's key copy as a place the compiler cannot see into: every group of
// the parallel modes, every block of the serial ones and every use outside a
// loop reads the round keys through this, where they are used (the state of
// the mode, the register and the counter, is reached directly and may stay in
// registers). Without it the compiler holds the keys in registers from the key
// set-up on, or hoists them out of a loop; fifteen keys and a group of eight
// registers do not fit in sixteen registers, and it spills copies of the keys
// into stack slots of its own, which the wipe of this copy at the end of the
// call does not reach (tests/api/stack_residue_test.cpp looks for them). Read
// where it is used, a key is one load a round for the whole group (or the
// memory operand of AESENC), and the only copy on the stack is the one
// finish() clears.
//
// In the parallel modes the statement may be hoisted out of the loop: the
// pointer then stays unknown, and since every group stores its output, which
// for all the compiler knows could be the keys, the keys are still read again
// in every group (and the compiler keeps the rest of its freedom; a statement
// in every group measured 4% slower in CTR). The serial modes store nothing
// in some loops (CBC-MAC), so theirs is volatile: never hoisted, one for every
// block.
template <class R>
QV_AES_INLINE R& keys_of(R& st) {
    R* p = &st;
    asm("" : "+r"(p));
    return *p;
}

template <class R>
QV_AES_INLINE R& in_memory(R& st) {
    R* p = &st;
    asm volatile("" : "+r"(p));
    return *p;
}

// Zero stores over the n 16-byte pieces at p, written out (a memset of a
// few hundred bytes becomes REP STOS or a call, each slower to start than
// the stores themselves).
template <std::size_t... I>
QV_AES_INLINE void store_zeros(std::uint8_t* p, std::index_sequence<I...>) {
    const __m128i zero = _mm_setzero_si128();
    (store128(p + 16 * I, zero), ...);
}

// The engine calls no function while round keys may be in the vector
// registers: a callee may write them to its stack (a lazy binding saves
// every register; on 64-bit Windows a callee that uses xmm6-xmm15 saves them
// first). So the few copies it makes are its own loops; the empty statement
// keeps the compiler from turning one into a call of memcpy.
QV_AES_INLINE void copy_blocks(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        __m128i v = load128(from + 16 * i);
        asm("" : "+x"(v));
        store128(to + 16 * i, v);
    }
}

QV_AES_INLINE void copy_bytes(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t b = from[i];
        asm("" : "+r"(b));
        to[i] = b;
    }
}

// The counter's two halves as one register, from the integer registers: a
// 16-byte load of the two words just stored one by one would wait for both
// stores to reach the cache (the processor cannot forward two stores into
// one load), some 15 cycles for every counter taken this way.
QV_AES_INLINE __m128i counter_block(std::uint64_t lo, std::uint64_t hi) {
    __m128i v = _mm_cvtsi64_si128(static_cast<long long>(lo));
    asm("" : "+x"(v));  // kept from being merged back into one load
    return _mm_insert_epi64(v, static_cast<long long>(hi), 1);
}

// ---- The rounds, written out. ----

enum class Step { whiten, enc, enclast, dec, declast };

template <Step S, class M>
QV_AES_INLINE typename M::V step(typename M::V a, typename M::V k) {
    if constexpr (S == Step::whiten) return M::xor_(a, k);
    else if constexpr (S == Step::enc) return M::enc(a, k);
    else if constexpr (S == Step::enclast) return M::enclast(a, k);
    else if constexpr (S == Step::dec) return M::dec(a, k);
    else return M::declast(a, k);
}

// One round key applied to every register of a group.
template <Step S, class M, std::size_t N, std::size_t... J>
QV_AES_INLINE void step_all(typename M::V (&x)[N], typename M::V k, std::index_sequence<J...>) {
    ((x[J] = step<S, M>(x[J], k)), ...);
}

// Rounds 1 .. Nr - 1 (the middle rounds) over a group, round by round.
template <Step S, class M, std::size_t N, class R, int... I>
QV_AES_INLINE void middle_rounds(typename M::V (&x)[N], const R& st, std::integer_sequence<int, I...>) {
    (step_all<S, M>(x, st.template key<M>(I + 1), std::make_index_sequence<N>{}), ...);
}

// Every round but the last: the modes that XOR something into the result
// fold it into the last round key instead (AESENCLAST and AESDECLAST end with
// the XOR of their key), off the chain of the rounds.
template <Step Middle, class M, std::size_t N, class R>
QV_AES_INLINE void all_but_last(typename M::V (&x)[N], const R& st) {
    step_all<Step::whiten, M>(x, st.template key<M>(0), std::make_index_sequence<N>{});
    middle_rounds<Middle, M>(x, st, std::make_integer_sequence<int, R::kRounds - 1>{});
}

template <Step Middle, Step Last, class M, std::size_t N, class R>
QV_AES_INLINE void cipher_regs(typename M::V (&x)[N], const R& st) {
    all_but_last<Middle, M>(x, st);
    step_all<Last, M>(x, st.template key<M>(R::kRounds), std::make_index_sequence<N>{});
}

template <class M, std::size_t N, class R>
QV_AES_INLINE void encrypt_regs(typename M::V (&x)[N], const R& st) {
    cipher_regs<Step::enc, Step::enclast, M>(x, st);
}

template <class M, std::size_t N, class R>
QV_AES_INLINE void decrypt_regs(typename M::V (&x)[N], const R& st) {
    cipher_regs<Step::dec, Step::declast, M>(x, st);
}

// The middle rounds of one block, for the serial modes.
template <class R, int... I>
QV_AES_INLINE __m128i middle_enc(__m128i y, const R& st, std::integer_sequence<int, I...>) {
    ((y = _mm_aesenc_si128(y, st.template key<Xmm>(I + 1))), ...);
    return y;
}

template <class R>
QV_AES_INLINE __m128i middle_enc(__m128i y, const R& st) {
    return middle_enc(y, st, std::make_integer_sequence<int, R::kRounds - 1>{});
}

// ---- One group of N registers of the parallel modes. ----
// Each group reads its registers, runs the rounds and writes them, every
// register by its own index; run() takes the index sequence of the group.

template <class M, std::size_t N>
struct EcbEncrypt {
    template <class R, std::size_t... J>
    QV_AES_INLINE static void run(R& st, std::uint8_t* out, const std::uint8_t* in, std::index_sequence<J...>) {
        const R& keys = keys_of(st);
        typename M::V x[N] = {M::load(in + J * M::kBytes)...};
        encrypt_regs<M>(x, keys);
        (M::store(out + J * M::kBytes, x[J]), ...);
    }
};

template <class M, std::size_t N>
struct EcbDecrypt {
    template <class R, std::size_t... J>
    QV_AES_INLINE static void run(R& st, std::uint8_t* out, const std::uint8_t* in, std::index_sequence<J...>) {
        const R& keys = keys_of(st);
        typename M::V x[N] = {M::load(in + J * M::kBytes)...};
        decrypt_regs<M>(x, keys);
        (M::store(out + J * M::kBytes, x[J]), ...);
    }
};

// P = D(C) xor the ciphertext block before. Every ciphertext block before is
// read before anything is written, so that an output in place of the input
// overwrites nothing still to be read; the stores then go in order.
template <class M, std::size_t N>
struct CbcDecrypt {
    template <class R, std::size_t... J>
    QV_AES_INLINE static void run(R& st, std::uint8_t* out, const std::uint8_t* in, std::index_sequence<J...>) {
        typename M::V x[N] = {M::load(in + J * M::kBytes)...};
        const __m128i next = load128(in + (N * M::kBlocks - 1) * 16);
        const R& keys = keys_of(st);
        all_but_last<Step::dec, M>(x, keys);
        const typename M::V kl = keys.template key<M>(R::kRounds);
        ((x[J] = M::declast(x[J], M::xor_(kl, J == 0 ? M::with_before(st.chain, in)
                                                     : M::load(in + J * M::kBytes - 16)))),
         ...);
        (M::store(out + J * M::kBytes, x[J]), ...);
        st.chain = next;
    }
};

// P = E(the ciphertext block before) xor C. Every block to encipher is read
// before anything is written.
template <class M, std::size_t N>
struct CfbDecrypt {
    template <class R, std::size_t... J>
    QV_AES_INLINE static void run(R& st, std::uint8_t* out, const std::uint8_t* in, std::index_sequence<J...>) {
        typename M::V x[N] = {(J == 0 ? M::with_before(st.chain, in) : M::load(in + J * M::kBytes - 16))...};
        const __m128i next = load128(in + (N * M::kBlocks - 1) * 16);
        const R& keys = keys_of(st);
        all_but_last<Step::enc, M>(x, keys);
        const typename M::V kl = keys.template key<M>(R::kRounds);
        ((x[J] = M::enclast(x[J], M::xor_(kl, M::load(in + J * M::kBytes)))), ...);
        (M::store(out + J * M::kBytes, x[J]), ...);
        st.chain = next;
    }
};

// CTR with the whole block as one big-endian counter. The caller makes sure
// that the low half of the counter does not carry within the group.
template <class M, std::size_t N>
struct Ctr {
    template <class R, std::size_t... J>
    QV_AES_INLINE static void run(R& st, std::uint8_t* out, const std::uint8_t* in, std::index_sequence<J...>) {
        const __m128i c = counter_block(st.lo, st.hi);
        const typename M::V base = M::broadcast(c);
        typename M::V x[N] = {M::swap(M::counters(base, static_cast<long long>(J * M::kBlocks)))...};
        encrypt_regs<M>(x, keys_of(st));
        (M::store(out + J * M::kBytes, M::xor_(x[J], M::load(in + J * M::kBytes))), ...);
        st.lo += N * M::kBlocks;
    }
};

// CTR where the counter's low byte is a multiple of the group's block count,
// so that counter + j (j below that count) is counter xor j: the counters of
// a group are the first one, whitened once, xor constant offsets in the last
// byte. One vector operation per register instead of an addition, a byte
// swap and the whitening; the input joins the last round key (AESENCLAST
// ends with the XOR of its key), off the chain of the rounds.
//
// A run of aligned groups within one 256-block range of the counter's low
// byte: the counter stays in a register as the block it is (big-endian, in
// every lane), and each group moves it on by a byte addition to its last
// byte, which cannot carry within the range. Two vector operations a group
// instead of taking the counter from the integer registers, swapping and
// broadcasting it.
template <class M, int Nr, std::size_t... J>
QV_AES_INLINE void ctr_aligned_run(Run<M, Nr>& st, std::uint8_t* out, const std::uint8_t* in, std::size_t groups,
                                   std::index_sequence<J...>) {
    constexpr std::size_t N = sizeof...(J), G = N * M::kBlocks;
    const __m128i c = swap_block(counter_block(st.lo, st.hi));
    typename M::V block = M::broadcast(c);
    const typename M::V step = M::offsets_add(static_cast<int>(G));
    for (std::size_t g = 0; g < groups; ++g, in += 16 * G, out += 16 * G) {
        const Run<M, Nr>& keys = keys_of(st);
        const typename M::V w = M::xor_(block, keys.template key<M>(0));
        block = M::add_bytes(block, step);
        typename M::V x[N] = {M::xor_(w, M::offsets(static_cast<int>(J * M::kBlocks)))...};
        middle_rounds<Step::enc, M>(x, keys, std::make_integer_sequence<int, Nr - 1>{});
        const typename M::V kl = keys.template key<M>(Nr);
        ((x[J] = M::enclast(x[J], M::xor_(kl, M::load(in + J * M::kBytes)))), ...);
        (M::store(out + J * M::kBytes, x[J]), ...);
    }
    st.lo += groups * G;
}

// GCM's counter mode: only the last word counts, modulo 2^32, so no carry
// needs care.
template <class M, std::size_t N>
struct Ctr32 {
    template <class R, std::size_t... J>
    QV_AES_INLINE static void run(R& st, std::uint8_t* out, const std::uint8_t* in, std::index_sequence<J...>) {
        const typename M::V base = M::broadcast(st.c32);
        typename M::V x[N] = {M::swap32(M::counters32(base, static_cast<int>(J * M::kBlocks)))...};
        const R& keys = keys_of(st);
        all_but_last<Step::enc, M>(x, keys);
        const typename M::V kl = keys.template key<M>(R::kRounds);
        ((x[J] = M::enclast(x[J], M::xor_(kl, M::load(in + J * M::kBytes)))), ...);
        (M::store(out + J * M::kBytes, x[J]), ...);
        st.c32 = _mm_add_epi32(st.c32, _mm_set_epi32(static_cast<int>(N * M::kBlocks), 0, 0, 0));
    }
};

template <template <class, std::size_t> class Group, class M, std::size_t N, class R>
QV_AES_INLINE void run_group(R& st, std::uint8_t* out, const std::uint8_t* in) {
    Group<M, N>::run(st, out, in, std::make_index_sequence<N>{});
}

// Groups of eight registers, then single registers, then single blocks.
template <template <class, std::size_t> class Group, class L, int Nr>
QV_AES_INLINE void drive(Run<L, Nr>& st, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    constexpr std::size_t G = 8 * L::kBlocks;
    // The groups' own keys_of and this one besides: measured, the two give
    // the compiler the layout that runs GCM 2% faster (6.05 against 5.90
    // GB/s), the others unchanged.
    for (; n >= G; n -= G, in += 16 * G, out += 16 * G) run_group<Group, L, 8>(keys_of(st), out, in);
    if constexpr (L::kBlocks > 1)
        for (; n >= L::kBlocks; n -= L::kBlocks, in += L::kBytes, out += L::kBytes)
            run_group<Group, L, 1>(st, out, in);
    for (; n > 0; --n, in += 16, out += 16) run_group<Group, Xmm, 1>(st, out, in);
}

// The first `count` blocks (fewer than a group) of a group of the general
// form, over a copy; the counter moves on by count.
template <class L, int Nr>
QV_AES_INLINE void ctr_part(Run<L, Nr>& st, std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
    constexpr std::size_t G = 8 * L::kBlocks;
    alignas(32) std::uint8_t part[16 * G];
    copy_blocks(part, in, count);
    run_group<Ctr, L, 8>(st, part, part);
    copy_blocks(out, part, count);
    store_zeros(part, std::make_index_sequence<G>{});
    st.lo -= G - count;
}

// As drive, but a group runs whole only where the low half of the counter
// cannot carry in it; near a carry the blocks go one at a time. Groups start
// at counters that are multiples of the group size, where they take the
// aligned form: a counter that starts elsewhere (most IVs) first runs one
// group of the general form over a copy of the few blocks up to the next
// multiple.
template <class L, int Nr>
QV_AES_INLINE void drive_ctr(Run<L, Nr>& st, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    constexpr std::size_t G = 8 * L::kBlocks;
    constexpr std::uint64_t kMax = ~std::uint64_t{0};
    while (n > 0) {
        if (n >= G && st.lo <= kMax - G) {
            if (const std::size_t lead = (G - st.lo % G) % G; lead != 0) {
                ctr_part(st, out, in, lead);
                n -= lead, in += 16 * lead, out += 16 * lead;
                continue;
            }
            // The groups up to the next wrap of the counter's low byte, and
            // short of the low half's wrap (whose carry the blocks one at a
            // time take).
            std::size_t room = (256 - st.lo % 256) / G;
            if (const std::uint64_t below_wrap = (kMax - st.lo) / G; below_wrap < room) room = below_wrap;
            const std::size_t groups = n / G < room ? n / G : room;
            ctr_aligned_run(st, out, in, groups, std::make_index_sequence<8>{});
            n -= G * groups, in += 16 * G * groups, out += 16 * G * groups;
        } else if (L::kBlocks == 1 && n >= 4 && st.lo <= kMax - 4) {
            // Four blocks in flight for a short message (a 64-byte one-shot).
            run_group<Ctr, L, 4>(st, out, in);
            n -= 4, in += 64, out += 64;
        } else if (L::kBlocks > 1 && n >= L::kBlocks && st.lo <= kMax - L::kBlocks) {
            run_group<Ctr, L, 1>(st, out, in);
            n -= L::kBlocks, in += L::kBytes, out += L::kBytes;
        } else {
            run_group<Ctr, Xmm, 1>(st, out, in);  // adds 1 to the low half, which may wrap
            if (st.lo == 0) ++st.hi;
            n -= 1, in += 16, out += 16;
        }
    }
}

// ---- The serial modes, one block at a time. ----

// C = E(P xor R); the next plain block and the first round key are folded
// into the last round key.
template <class R>
QV_AES_INLINE void cbc_encrypt(R& st, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    const R& keys = in_memory(st);
    const __m128i k0 = keys.template key<Xmm>(0), kl = keys.template key<Xmm>(R::kRounds);
    __m128i y = _mm_xor_si128(_mm_xor_si128(load128(in), st.chain), k0);
    for (std::size_t i = 0; i < n; ++i, in += 16, out += 16) {
        y = middle_enc(y, in_memory(st));
        if (i + 1 < n) {
            const __m128i fold = _mm_xor_si128(load128(in + 16), k0);  // read before this block is written
            y = _mm_aesenclast_si128(y, _mm_xor_si128(kl, fold));
            store128(out, _mm_xor_si128(y, fold));
        } else {
            y = _mm_aesenclast_si128(y, kl);
            store128(out, y);
        }
    }
    st.chain = y;
}

// C = E(R) xor P, and R = C.
template <class R>
QV_AES_INLINE void cfb_encrypt(R& st, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    const R& keys = in_memory(st);
    const __m128i k0 = keys.template key<Xmm>(0), kl = _mm_xor_si128(keys.template key<Xmm>(R::kRounds), k0);
    __m128i y = _mm_xor_si128(st.chain, k0);
    for (std::size_t i = 0; i < n; ++i, in += 16, out += 16) {
        y = middle_enc(y, in_memory(st));
        y = _mm_aesenclast_si128(y, _mm_xor_si128(kl, load128(in)));  // C xor the first round key
        store128(out, _mm_xor_si128(y, k0));
    }
    st.chain = _mm_xor_si128(y, k0);
}

// R = E(R), and the output is the input xor R.
template <class R>
QV_AES_INLINE void ofb(R& st, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    const R& keys = in_memory(st);
    const __m128i k0 = keys.template key<Xmm>(0), kl = _mm_xor_si128(keys.template key<Xmm>(R::kRounds), k0);
    __m128i y = _mm_xor_si128(st.chain, k0);
    for (std::size_t i = 0; i < n; ++i, in += 16, out += 16) {
        y = middle_enc(y, in_memory(st));
        y = _mm_aesenclast_si128(y, kl);  // R xor the first round key
        store128(out, _mm_xor_si128(load128(in), _mm_xor_si128(y, k0)));
    }
    st.chain = _mm_xor_si128(y, k0);
}

// CBC-MAC: R = E(R xor P) for every block, R held in a register from the
// first block to the last and written once. As in CBC encryption, the next
// block and the first round key are folded into the last round key.
template <class R>
QV_AES_INLINE __m128i cbc_mac_run(const R& st, __m128i mac, const std::uint8_t* in, std::size_t n) {
    const R& keys = in_memory(st);
    const __m128i k0 = keys.template key<Xmm>(0), kl = keys.template key<Xmm>(R::kRounds);
    const __m128i fold_key = _mm_xor_si128(kl, k0);
    __m128i y = _mm_xor_si128(_mm_xor_si128(load128(in), mac), k0);
    for (; n > 1; --n) {
        in += 16;
        const __m128i fold = _mm_xor_si128(fold_key, load128(in));
        y = middle_enc(y, in_memory(st));
        y = _mm_aesenclast_si128(y, fold);  // E(R xor P) xor the next block xor the first round key
    }
    return _mm_aesenclast_si128(middle_enc(y, in_memory(st)), kl);
}

// ---- The engine's entries, one instance per round count. ----

#if defined(QV_AES_AVX)
// With AVX, 32 bytes a store, and a last 16-byte store when n is odd.
template <std::size_t N, std::size_t... I>
QV_AES_INLINE void store_zeros_wide(std::uint8_t* p, std::index_sequence<I...>) {
    const __m256i zero = _mm256_setzero_si256();
    (_mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * I), zero), ...);
    if constexpr (N % 2 != 0) store128(p + 32 * (N / 2), _mm_setzero_si128());
}
#endif

// The end of every entry: the run's copy of the round keys on the stack is
// cleared (the empty statement that may read it keeps the compiler from
// dropping the stores), then the registers.
template <class R>
QV_AES_INLINE void finish(R& st) {
    static_assert(sizeof st % 16 == 0);
#if defined(QV_AES_AVX)
    constexpr std::size_t n = sizeof st / 16;
    store_zeros_wide<n>(reinterpret_cast<std::uint8_t*>(&st), std::make_index_sequence<n / 2>{});
#else
    store_zeros(reinterpret_cast<std::uint8_t*>(&st), std::make_index_sequence<sizeof st / 16>{});
#endif
    asm volatile("" : : "r"(&st) : "memory");
    wipe_registers();
}

template <class L, int Nr>
QV_AES_INLINE void ecb_blocks_n(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n,
                                bool encrypt) {
    Run<L, Nr> st;
    load_keys(st, ctx);
    if (encrypt) drive<EcbEncrypt>(st, out, in, n);
    else drive<EcbDecrypt>(st, out, in, n);
    finish(st);
}

template <class L, int Nr>
QV_AES_INLINE void mode_blocks_n(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    Run<L, Nr> st;
    load_keys(st, ctx);
    st.chain = load128(ctx.chain);
    switch (ctx.mode) {
        case kModeEcb:
            if (ctx.encrypt) drive<EcbEncrypt>(st, out, in, n);
            else drive<EcbDecrypt>(st, out, in, n);
            break;
        case kModeCbc:
            if (ctx.encrypt) cbc_encrypt(st, out, in, n);
            else drive<CbcDecrypt>(st, out, in, n);
            store128(ctx.chain, st.chain);  // CBC keeps the last ciphertext block as the next IV
            break;
        case kModeCfb:
            if (ctx.encrypt) cfb_encrypt(st, out, in, n);
            else drive<CfbDecrypt>(st, out, in, n);
            store128(ctx.chain, st.chain);
            break;
        case kModeOfb:
            ofb(st, out, in, n);
            store128(ctx.chain, st.chain);
            break;
        default: {
            const __m128i c = swap_block(st.chain);  // the register as one 128-bit number
            st.lo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(c));
            st.hi = static_cast<std::uint64_t>(_mm_extract_epi64(c, 1));
            drive_ctr(st, out, in, n);
            store128(ctx.chain, swap_block(counter_block(st.lo, st.hi)));
            break;
        }
    }
    finish(st);
}

template <class L, int Nr>
QV_AES_INLINE void cbc_mac_n(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n) {
    Run<L, Nr> st;
    load_keys(st, ctx);
    store128(mac, cbc_mac_run(st, load128(mac), in, n));
    finish(st);
}

template <class L, int Nr>
QV_AES_INLINE void ctr32_start_n(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0) {
    Run<L, Nr> st;
    load_keys(st, ctx);
    __m128i x[1] = {load128(j0)};
    encrypt_regs<Xmm>(x, in_memory(st));
    store128(e_j0, x[0]);
    finish(st);
}

template <class L, int Nr>
QV_AES_INLINE void ctr32_xor_n(const AesContext& ctx, const std::uint8_t* j0, std::uint32_t first,
                               const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    Run<L, Nr> st;
    load_keys(st, ctx);
    st.c32 = _mm_insert_epi32(swap_last_word(load128(j0)), static_cast<int>(first), 3);
    drive<Ctr32>(st, out, in, length / 16);
    if (const std::size_t rest = length % 16; rest != 0) {
        alignas(16) std::uint8_t block[16] = {};
        const std::size_t whole = length - rest;
        copy_bytes(block, in + whole, rest);
        run_group<Ctr32, Xmm, 1>(st, block, block);
        copy_bytes(out + whole, block, rest);
        store_zeros(block, std::make_index_sequence<1>{});
    }
    finish(st);
}

// The entries switch once on the round count; everything below is one
// straight instance per count.
template <class L>
QV_AES_INLINE void ecb_blocks(const AesContext& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n,
                              bool encrypt) {
    if (ctx.rounds == 14) ecb_blocks_n<L, 14>(ctx, in, out, n, encrypt);
    else if (ctx.rounds == 12) ecb_blocks_n<L, 12>(ctx, in, out, n, encrypt);
    else ecb_blocks_n<L, 10>(ctx, in, out, n, encrypt);
}

template <class L>
QV_AES_INLINE void mode_blocks(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    if (ctx.rounds == 14) mode_blocks_n<L, 14>(ctx, out, in, n);
    else if (ctx.rounds == 12) mode_blocks_n<L, 12>(ctx, out, in, n);
    else mode_blocks_n<L, 10>(ctx, out, in, n);
}

template <class L>
QV_AES_INLINE void cbc_mac(const AesContext& ctx, std::uint8_t* mac, const std::uint8_t* in, std::size_t n) {
    if (n == 0) return;
    if (ctx.rounds == 14) cbc_mac_n<L, 14>(ctx, mac, in, n);
    else if (ctx.rounds == 12) cbc_mac_n<L, 12>(ctx, mac, in, n);
    else cbc_mac_n<L, 10>(ctx, mac, in, n);
}

// E(j0) for GCM. The engine keeps nothing per message beyond j0 itself,
// which ctr32_xor is given again.
template <class L>
QV_AES_INLINE void ctr32_start(const AesContext& ctx, const std::uint8_t* j0, std::uint8_t* e_j0,
                               std::uint32_t* cache) {
    if (ctx.rounds == 14) ctr32_start_n<L, 14>(ctx, j0, e_j0);
    else if (ctx.rounds == 12) ctr32_start_n<L, 12>(ctx, j0, e_j0);
    else ctr32_start_n<L, 10>(ctx, j0, e_j0);
    std::memset(cache, 0, 16);
}

// The keystream of the counters first, first + 1, ... (the last word of j0
// replaced) over length bytes; a last partial block takes a whole keystream
// block.
template <class L>
QV_AES_INLINE void ctr32_xor(const AesContext& ctx, const std::uint8_t* j0, std::uint32_t first,
                             const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    if (ctx.rounds == 14) ctr32_xor_n<L, 14>(ctx, j0, first, in, out, length);
    else if (ctx.rounds == 12) ctr32_xor_n<L, 12>(ctx, j0, first, in, out, length);
    else ctr32_xor_n<L, 10>(ctx, j0, first, in, out, length);
}

}  // namespace
}  // namespace quelvor
