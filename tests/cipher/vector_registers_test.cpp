// What the routines that hold keys in vector registers leave there: nothing.
// Each case zeroes every vector register, runs the routine and reads every
// register back at once (inline assembly, x86-64 with GCC or Clang), with no
// code of the test in between. The hardware cores (AES-NI and VAES modes and
// key schedules, carry-less GHASH, the SHA instruction and AVX2 compressions)
// must leave every register zero; the exports over them (AES256_BytesMode,
// an AES-256 handle, key wrap) must leave no round key in any register, in
// either byte order (their portable parts may leave data, such as a copied
// output block).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cipher/aes.hpp"
#include "cipher/modes.hpp"
#include "cipher/rijndael.hpp"
#include "digest/sha1.hpp"
#include "digest/sha256.hpp"
#include "digest/sha512.hpp"
#include "gcm/ghash.hpp"
#include "platform/cpu.hpp"
#include "quelvor.h"
#include "support/key_material.hpp"

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

using namespace quelvor;
using Bytes = qvtest::KeyBytes;

// The sixteen registers, 32 bytes each (the upper halves read only with AVX).
struct Registers {
    alignas(32) std::uint8_t r[16][32];
};

using Routine = void (*)(const std::function<void()>*);

void call(const std::function<void()>* f) { (*f)(); }

// Each register XORed with itself: "op r, r" (SSE) or "op r, r, r" (AVX).
#define QV_Z2(op, r) op " %%" r ", %%" r "\n\t"
#define QV_Z3(op, r) op " %%" r ", %%" r ", %%" r "\n\t"
#define QV_ZERO_XMM(Z, op)                                                                                     \
    Z(op, "xmm0") Z(op, "xmm1") Z(op, "xmm2") Z(op, "xmm3") Z(op, "xmm4") Z(op, "xmm5") Z(op, "xmm6")         \
        Z(op, "xmm7") Z(op, "xmm8") Z(op, "xmm9") Z(op, "xmm10") Z(op, "xmm11") Z(op, "xmm12") Z(op, "xmm13") \
            Z(op, "xmm14") Z(op, "xmm15")
#define QV_CLOBBERS                                                                                              \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", \
        "xmm13", "xmm14", "xmm15", "memory"
// All sixteen registers stored at %0, 32 bytes apart: "op" with the register
// names of kind "x" (xmm) or "y" (ymm).
#define QV_STORE(op, k, n, at) op " %%" k "mm" #n ", " #at "(%0)\n\t"
#define QV_STORE_ALL(op, k)                                                                                          \
    QV_STORE(op, k, 0, 0) QV_STORE(op, k, 1, 32) QV_STORE(op, k, 2, 64) QV_STORE(op, k, 3, 96)                       \
        QV_STORE(op, k, 4, 128) QV_STORE(op, k, 5, 160) QV_STORE(op, k, 6, 192) QV_STORE(op, k, 7, 224)             \
            QV_STORE(op, k, 8, 256) QV_STORE(op, k, 9, 288) QV_STORE(op, k, 10, 320) QV_STORE(op, k, 11, 352)       \
                QV_STORE(op, k, 12, 384) QV_STORE(op, k, 13, 416) QV_STORE(op, k, 14, 448) QV_STORE(op, k, 15, 480)

// Registers the calling convention keeps for the caller (xmm6-xmm15 on
// 64-bit Windows) come back as they were, which is zero here.
[[gnu::noinline, gnu::target("avx")]] void run_avx(Routine routine, const std::function<void()>* f, Registers& out) {
    asm volatile(QV_ZERO_XMM(QV_Z3, "vpxor") ::: QV_CLOBBERS);
    routine(f);
    asm volatile(QV_STORE_ALL("vmovdqu", "y") : : "r"(out.r) : "memory");
}

[[gnu::noinline]] void run_sse(Routine routine, const std::function<void()>* f, Registers& out) {
    asm volatile(QV_ZERO_XMM(QV_Z2, "pxor") ::: QV_CLOBBERS);
    routine(f);
    asm volatile(QV_STORE_ALL("movdqu", "x") : : "r"(out.r) : "memory");
}

Registers after(const std::function<void()>& f) {
    Registers regs{};
    if (cpu_features().avx) run_avx(call, &f, regs);
    else run_sse(call, &f, regs);
    return regs;
}

// The registers (and halves) that are not zero, as text; empty when all are.
std::string nonzero(const Registers& regs) {
    static const std::uint8_t zero[32] = {};
    std::string s;
    for (int i = 0; i < 16; ++i)
        if (std::memcmp(regs.r[i], zero, 32) != 0) s += " ymm" + std::to_string(i);
    return s;
}

// The 16-byte values that must not be left behind, found in any register
// half in either byte order.
std::string holding(const Registers& regs, const std::vector<Bytes>& secrets) {
    std::string s;
    for (int i = 0; i < 16; ++i)
        for (int half = 0; half < 2; ++half)
            for (std::size_t k = 0; k < secrets.size(); ++k)
                if (qvtest::holds_secret(regs.r[i] + 16 * half, secrets[k]))
                    s += " ymm" + std::to_string(i) + (half ? " (upper)" : "") + " holds secret " + std::to_string(k);
    return s;
}

using qvtest::pattern;

TEST(VectorRegisters, HardwareAesEnginesLeaveEveryRegisterZero) {
    int ran = 0;
    for (const AesImpl& impl : aes_impls()) {
        if (std::string(impl.name) == "portable" || !impl.usable()) continue;
        for (const int bits : {128, 192, 256}) {
            const Bytes key = pattern(static_cast<std::size_t>(bits / 8), bits), data = pattern(16 * 40, 1);
            AesContext ctx{};
            ctx.key_bits = static_cast<std::uint64_t>(bits);
            std::memset(ctx.chain, 0x3C, 16);
            Bytes out(data.size());
            std::uint8_t mac[16] = {}, e_j0[16];
            std::uint32_t cache[4];
            const struct {
                const char* what;
                std::function<void()> run;
            } cases[] = {
                {"decryption schedule", [&] { impl.expand_dec_key(ctx.round_keys, key.data(), bits); }},
                {"encryption schedule", [&] { ctx.rounds = impl.expand_key(ctx.round_keys, key.data(), bits); }},
                {"one block", [&] { impl.encrypt_blocks(ctx, data.data(), out.data(), 1); }},
                {"40 blocks", [&] { impl.encrypt_blocks(ctx, data.data(), out.data(), 40); }},
                {"40 blocks decrypted", [&] { impl.decrypt_blocks(ctx, data.data(), out.data(), 40); }},
                {"CTR", [&] { ctx.mode = kModeCtr, ctx.encrypt = 1, impl.whole_blocks(ctx, out.data(), data.data(), 40); }},
                {"CTR, 3 blocks", [&] { impl.whole_blocks(ctx, out.data(), data.data(), 3); }},
                {"CBC encryption", [&] { ctx.mode = kModeCbc, impl.whole_blocks(ctx, out.data(), data.data(), 40); }},
                {"CBC decryption", [&] { ctx.encrypt = 0, impl.whole_blocks(ctx, out.data(), data.data(), 40); }},
                {"CFB decryption", [&] { ctx.mode = kModeCfb, impl.whole_blocks(ctx, out.data(), data.data(), 40); }},
                {"OFB", [&] { ctx.mode = kModeOfb, impl.whole_blocks(ctx, out.data(), data.data(), 40); }},
                {"CBC-MAC", [&] { impl.cbc_mac(ctx, mac, data.data(), 40); }},
                {"GCM's E(J0)", [&] { impl.ctr32_start(ctx, data.data(), e_j0, cache); }},
                {"GCM's counter mode", [&] { impl.ctr32_xor(ctx, data.data(), cache, 7, data.data(), out.data(), 16 * 40 - 3); }},
            };
            for (const auto& c : cases) {
                EXPECT_EQ(nonzero(after(c.run)), "") << impl.name << ", " << bits << " bits: " << c.what;
                ++ran;
            }
        }
    }
    if (ran == 0) GTEST_SKIP() << "no hardware AES engine on this CPU";
}

// The variable-block engines other than the log-table reference: key set-up,
// ECB and CBC both ways, every block size.
TEST(VectorRegisters, VariableBlockEnginesLeaveEveryRegisterZero) {
    int ran = 0;
    const Bytes key = pattern(32, 41), iv = pattern(32, 43), data = pattern(96 * 4, 47);
    for (const RijndaelImpl& impl : rijndael_impls()) {
        if (&impl == &rijndael_impls()[0] || !impl.usable()) continue;
        ASSERT_TRUE(rijndael_impl_select(impl));
        for (const int block_bits : {128, 192, 256}) {
            RijndaelContext ctx{};
            Bytes out(data.size());
            const struct {
                const char* what;
                std::function<void()> run;
            } cases[] = {
                {"key set-up", [&] { rijndael_init(ctx, 1, key.data(), 32, block_bits, iv.data(), 1); }},
                {"CBC encryption", [&] { rijndael_transform(ctx, out.data(), data.data(), data.size()); }},
                {"ECB decryption", [&] { rijndael_ecb(ctx, out.data(), data.data(), data.size(), false); }},
                {"CBC decryption", [&] { ctx.encrypt = 0, rijndael_transform(ctx, out.data(), data.data(), data.size()); }},
            };
            for (const auto& c : cases) {
                EXPECT_EQ(nonzero(after(c.run)), "") << impl.name << ", " << block_bits << "-bit blocks: " << c.what;
                ++ran;
            }
            rijndael_wipe(&ctx);
        }
    }
    rijndael_impl_select_best();
    if (ran == 0) GTEST_SKIP() << "only the reference engine here";
}

TEST(VectorRegisters, CarryLessGhashAndShaCoresLeaveEveryRegisterZero) {
    const Bytes h = pattern(16, 9), data = pattern(16 * 40, 2);
    static GhashTable table;
    std::uint8_t z[16] = {1};
    std::uint32_t s1[5] = {1, 2, 3, 4, 5}, s256[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint64_t s512[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* what;
        bool usable;
        std::function<void()> run;
    } cases[] = {
        {"GHASH set-up", ghash_clmul_usable(), [&] { ghash_clmul_init(table, h.data()); }},
        {"GHASH, 40 blocks", ghash_clmul_usable(), [&] { ghash_clmul_absorb(table, z, data.data(), 40); }},
        {"GHASH, 3 blocks", ghash_clmul_usable(), [&] { ghash_clmul_absorb(table, z, data.data(), 3); }},
        {"wide GHASH, 40 blocks", ghash_vclmul_usable(), [&] { ghash_vclmul_absorb(table, z, data.data(), 40); }},
        {"wide GHASH, 32 blocks", ghash_vclmul_usable(), [&] { ghash_vclmul_absorb(table, z, data.data(), 32); }},
        {"short GHASH set-up", ghash_clmul_usable(), [&] { ghash_clmul_init_short(table, h.data()); }},
        {"SHA-1", sha1_impl_shani_usable(), [&] { sha1_compress_shani(s1, data.data(), 3); }},
        {"SHA-256", sha256_impl_shani_usable(), [&] { sha256_compress_shani(s256, data.data(), 3); }},
        {"SHA-512", sha512_impl_avx2_usable(), [&] { sha512_compress_avx2(s512, data.data(), 3); }},
    };
    int ran = 0;
    for (const auto& c : cases) {
        if (!c.usable) continue;
        EXPECT_EQ(nonzero(after(c.run)), "") << c.what;
        ++ran;
    }
    if (ran == 0) GTEST_SKIP() << "no carry-less multiplication or SHA instructions on this CPU";
}

TEST(VectorRegisters, AesExportsLeaveNoRoundKey) {
    if (!aes_ni_usable()) GTEST_SKIP() << "no AES-NI on this CPU";
    const Bytes key = pattern(32, 77), iv = pattern(16, 5), data = pattern(16 * 40, 3);
    const std::vector<Bytes> secrets = qvtest::aes_round_keys(key);
    Bytes out(data.size() + 8), back(data.size());
    std::int32_t handle = 0;
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"AES256_BytesMode CBC", [&] { AES256_BytesMode(out.data(), data.data(), 640, key.data(), 1, "CBC", iv.data()); }},
        {"AES256_BytesMode CTR", [&] { AES256_BytesMode(out.data(), data.data(), 64, key.data(), 1, "CTR", iv.data()); }},
        {"AES256_BytesMode ECB decryption", [&] { AES256_BytesMode(out.data(), data.data(), 640, key.data(), 0, "ECB", nullptr); }},
        {"AES256_Init", [&] { handle = AES256_Init(key.data(), 1, "CTR", iv.data()); }},
        {"AES256_Update", [&] { AES256_Update(handle, out.data(), 640); }},
        {"AES256_Final", [&] { AES256_Final(handle); }},
        {"CIPHER_KeyWrap", [&] { CIPHER_KeyWrap(out.data(), 648, data.data(), 640, key.data(), 32, 0x40); }},
        {"CIPHER_KeyUnwrap", [&] { CIPHER_KeyUnwrap(back.data(), 640, out.data(), 648, key.data(), 32, 0x40); }},
    };
    for (const auto& c : cases) EXPECT_EQ(holding(after(c.run), secrets), "") << c.what;
    EXPECT_EQ(back, data);  // the wrap round trip did run
}

}  // namespace

#endif
