// What the exported functions leave on the stack below the caller once they
// return: no round key and no GHASH key. The engines keep copies of the round
// keys in their frames (and the compiler may spill more copies there); a
// later call, a signal frame or a core dump could read them back long after
// the key is gone. Each case paints the stack below with a pattern, runs the
// export (with its handle closed, where it has one), then copies what lies
// below the stack pointer, without a call that would write there, and looks
// for every round key of both schedules in both byte orders. Every engine
// the library may choose runs the cases (the table-driven references, which
// it never chooses, are left out). The promise is for optimised builds: at
// -O0 the compiler gives every temporary a stack slot of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cipher/aes.hpp"
#include "cipher/rijndael.hpp"
#include "quelvor.h"
#include "support/key_material.hpp"

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

using Bytes = qvtest::KeyBytes;
using qvtest::pattern;

// Deeper than any export's chain of frames.
constexpr std::size_t kDepth = 48 * 1024;
// The part just below the stack pointer that the copying function itself may
// use (its red zone) is left out.
constexpr std::size_t kRedZone = 256;

[[gnu::noinline]] void paint() {
    std::uint8_t area[kDepth];
    std::memset(area, 0xA5, sizeof area);
    asm volatile("" : : "r"(area) : "memory");  // the stores stay
}

[[gnu::noinline]] void run(const std::function<void()>* f) { (*f)(); }

// The bytes from kDepth below the stack pointer up to the red zone, read one
// word at a time in a loop without calls (nothing below the stack pointer is
// written meanwhile), into `out`.
[[gnu::noinline, gnu::no_sanitize_address]] void copy_below(std::uint64_t* out) {
    const std::uint8_t* sp;
    asm volatile("mov %%rsp, %0" : "=r"(sp));
    const auto* from = reinterpret_cast<const volatile std::uint64_t*>(sp - kDepth);
    for (std::size_t i = 0; i < (kDepth - kRedZone) / 8; ++i) out[i] = from[i];
}

// Where each secret is found (16 bytes in either byte order), as text; empty
// when none is.
std::string found(const std::vector<std::uint64_t>& below, const std::vector<Bytes>& secrets) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(below.data());
    const std::size_t n = below.size() * 8;
    std::string s;
    for (std::size_t k = 0; k < secrets.size(); ++k)
        for (std::size_t at = 0; at + 16 <= n; at += 4)
            if (qvtest::holds_secret(bytes + at, secrets[k])) {
                s += " secret " + std::to_string(k) + " at " + std::to_string(kDepth - at) + " bytes below";
                break;
            }
    return s;
}

std::string residue(const std::function<void()>& f, const std::vector<Bytes>& secrets) {
    std::vector<std::uint64_t> below((kDepth - kRedZone) / 8);
    paint();
    run(&f);
    copy_below(below.data());
    return found(below, secrets);
}

// The AES engine and the variable-block engine chosen together, from the
// list each has (the first of each, the reference, left out).
struct Engines {
    const quelvor::AesImpl* aes;
    const quelvor::RijndaelImpl* rijndael;
};

std::vector<Engines> engines() {
    std::vector<Engines> out;
    const auto aes = quelvor::aes_impls();
    const auto rijndael = quelvor::rijndael_impls();
    for (std::size_t i = 1; i < aes.size(); ++i) {
        if (!aes[i].usable()) continue;
        // The variable-block engine of the same kind: bitsliced with
        // bitsliced, AES-NI with the AES engines on it.
        const quelvor::RijndaelImpl* r = &rijndael[rijndael.size() - 1];
        if (std::string(aes[i].name) == "bitsliced") r = &rijndael[1];
        if (!r->usable()) r = &rijndael[1];
        out.push_back({&aes[i], r});
    }
    return out;
}

class StackResidue : public ::testing::Test {
protected:
    void TearDown() override {
        quelvor::aes_impl_select_best();
        quelvor::rijndael_impl_select_best();
    }
};

TEST_F(StackResidue, AesExportsLeaveNoRoundKeyBelowTheCaller) {
#if !defined(__OPTIMIZE__)
    GTEST_SKIP() << "an unoptimised build keeps every temporary on the stack; the check is for optimised builds";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer moves frames and pads them; the check is for plain builds";
#endif
    const Bytes data = pattern(16 * 40, 3), iv = pattern(16, 5);
    for (const Engines& e : engines())
    for (const std::size_t key_len : {16, 24, 32}) {
        ASSERT_TRUE(quelvor::aes_impl_select(*e.aes));
        ASSERT_TRUE(quelvor::rijndael_impl_select(*e.rijndael));
        const Bytes key = pattern(key_len, static_cast<int>(key_len));
        std::vector<Bytes> secrets = qvtest::aes_round_keys(key);
        // GCM's hash key H = E(0) as the engines take it in (the powers of H
        // they compute from it are in their own forms, not looked for).
        Bytes h(16, 0);
        const std::int32_t h_rc = key_len == 16   ? AES128_BytesMode(h.data(), h.data(), 16, key.data(), 1, "ECB", nullptr)
                                  : key_len == 24 ? AES192_BytesMode(h.data(), h.data(), 16, key.data(), 1, "ECB", nullptr)
                                                  : AES256_BytesMode(h.data(), h.data(), 16, key.data(), 1, "ECB", nullptr);
        ASSERT_EQ(h_rc, 0);
        secrets.push_back(h);
        Bytes out(data.size() + 8), back(data.size());
        const std::uint32_t wrap = key_len == 16 ? CIPHER_OPT_AES128 : key_len == 24 ? CIPHER_OPT_AES192 : CIPHER_OPT_AES256;
        std::uint8_t tag[16];
        const auto one_shot = [&](std::uint32_t encrypt, const char* mode) {
            const std::int32_t rc =
                key_len == 16   ? AES128_BytesMode(out.data(), data.data(), 640, key.data(), encrypt, mode, iv.data())
                : key_len == 24 ? AES192_BytesMode(out.data(), data.data(), 640, key.data(), encrypt, mode, iv.data())
                                : AES256_BytesMode(out.data(), data.data(), 640, key.data(), encrypt, mode, iv.data());
            ASSERT_EQ(rc, 0);
        };
        const struct {
            const char* what;
            std::function<void()> run;
        } cases[] = {
            {"BytesMode ECB", [&] { one_shot(1, "ECB"); }},
            {"BytesMode ECB decryption", [&] { one_shot(0, "ECB"); }},
            {"BytesMode CBC", [&] { one_shot(1, "CBC"); }},
            {"BytesMode CBC decryption", [&] { one_shot(0, "CBC"); }},
            {"BytesMode CFB decryption", [&] { one_shot(0, "CFB"); }},
            {"BytesMode OFB", [&] { one_shot(1, "OFB"); }},
            {"BytesMode CTR", [&] { one_shot(1, "CTR"); }},
            {"a handle, CTR",
             [&] {
                 const std::int32_t h = key_len == 16 ? AES128_Init(key.data(), 1, "CTR", iv.data())
                                        : key_len == 24 ? AES192_Init(key.data(), 1, "CTR", iv.data())
                                                        : AES256_Init(key.data(), 1, "CTR", iv.data());
                 ASSERT_GT(h, 0);
                 ASSERT_EQ(AES128_Update(h, out.data(), 640), 0);
                 ASSERT_EQ(AES128_Final(h), 0);
             }},
            {"a handle, CBC decryption",
             [&] {
                 const std::int32_t h = key_len == 16 ? AES128_Init(key.data(), 0, "CBC", iv.data())
                                        : key_len == 24 ? AES192_Init(key.data(), 0, "CBC", iv.data())
                                                        : AES256_Init(key.data(), 0, "CBC", iv.data());
                 ASSERT_GT(h, 0);
                 ASSERT_EQ(AES128_Update(h, out.data(), 640), 0);
                 ASSERT_EQ(AES128_Final(h), 0);
             }},
            {"GCM_Encrypt",
             [&] {
                 ASSERT_EQ(GCM_Encrypt(out.data(), 640, tag, 16, data.data(), 640, key.data(),
                                       static_cast<std::int32_t>(key_len), iv.data(), 12, nullptr, 0, 0),
                           0);
             }},
            {"GCM_Decrypt",
             [&] {
                 ASSERT_EQ(GCM_Decrypt(back.data(), 640, out.data(), 640, key.data(), static_cast<std::int32_t>(key_len),
                                       iv.data(), 12, nullptr, 0, tag, 16, 0),
                           0);
             }},
            {"a GCM key handle",
             [&] {
                 const std::int32_t g = GCM_InitKey(key.data(), static_cast<std::int32_t>(key_len), 0);
                 ASSERT_GT(g, 0);
                 ASSERT_EQ(GCM_NextEncrypt(g, out.data(), 640, tag, 16, data.data(), 640, iv.data(), 12, nullptr, 0), 0);
                 ASSERT_GE(GCM_FinishKey(g), 0);
             }},
            {"key wrap", [&] { ASSERT_EQ(CIPHER_KeyWrap(out.data(), 648, data.data(), 640, key.data(), static_cast<std::int32_t>(key_len), wrap), 648); }},
            {"key unwrap", [&] { ASSERT_EQ(CIPHER_KeyUnwrap(back.data(), 640, out.data(), 648, key.data(), static_cast<std::int32_t>(key_len), wrap), 640); }},
            {"AES_BytesMode, 128-bit blocks, CBC decryption",
             [&] {
                 ASSERT_EQ(AES_BytesMode(out.data(), data.data(), 640, key.data(), static_cast<std::int32_t>(8 * key_len),
                                         128, 0, "CBC", iv.data()),
                           0);
             }},
        };
        for (const auto& c : cases)
            EXPECT_EQ(residue(c.run, secrets), "")
                << e.aes->name << " and " << e.rijndael->name << ", " << key_len * 8 << "-bit key: " << c.what;
        EXPECT_EQ(back, data);  // the GCM and wrap round trips did run
    }
}

}  // namespace

#endif
