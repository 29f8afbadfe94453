// Blowfish engine on the published reference vectors.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cipher/blowfish.hpp"
#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BlowfishEngine, VariableKeyVectorsBothWays) {
    const auto records = qvtest::load_vec("cipher/blowfish.vec");
    auto ctx = std::make_unique<quelvor::BlfContext>();
    int seen = 0;
    for (const auto& r : records) {
        if (r.section != "variable-key") continue;
        ++seen;
        const Bytes key = r.bytes("Key"), in = r.bytes("In"), out = r.bytes("Out");
        quelvor::blf_key_schedule(*ctx, key.data(), key.size());
        Bytes got(8);
        ASSERT_EQ(quelvor::blf_ecb(*ctx, got.data(), in.data(), 8, true), 0);
        EXPECT_EQ(qvtest::to_hex(got), qvtest::to_hex(out)) << r.where();
        ASSERT_EQ(quelvor::blf_ecb(*ctx, got.data(), got.data(), 8, false), 0);  // in place
        EXPECT_EQ(got, in) << r.where();
    }
    EXPECT_EQ(seen, 24);
}

TEST(BlowfishEngine, EcbTakesWholeBlocksOnly) {
    auto ctx = std::make_unique<quelvor::BlfContext>();
    const std::uint8_t key[3] = {1, 2, 3};
    quelvor::blf_key_schedule(*ctx, key, sizeof key);
    Bytes data(24, 0xA5), copy = data;
    for (std::size_t n : {1u, 7u, 9u, 12u, 23u}) {
        EXPECT_EQ(quelvor::blf_ecb(*ctx, data.data(), data.data(), n, true), BAD_LENGTH_ERROR) << n;
        EXPECT_EQ(data, copy) << n;
    }
    EXPECT_EQ(quelvor::blf_ecb(*ctx, data.data(), data.data(), 0, true), 0);
    EXPECT_EQ(data, copy);
    ASSERT_EQ(quelvor::blf_ecb(*ctx, data.data(), data.data(), 24, true), 0);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), Bytes(data.begin() + 16, data.end()));  // ECB
    EXPECT_NE(data, copy);
}

TEST(BlowfishEngine, SelfTestPasses) { EXPECT_EQ(quelvor::blf_self_test(), 0); }

TEST(BlowfishEngine, CbcVectorAndEcbLeavesTheRegister) {
    for (const auto& r : qvtest::load_vec("cipher/blowfish.vec")) {
        if (r.section != "cbc") continue;
        const Bytes key = r.bytes("Key"), iv = r.bytes("IV"), in = r.bytes("In"), out = r.bytes("Out");
        auto ctx = std::make_unique<quelvor::BlfContext>();
        ASSERT_EQ(quelvor::blf_init(*ctx, 1, key.data(), key.size(), 1, iv.data()), 0);
        // blf_ecb with the same context between two CBC halves changes nothing.
        Bytes got = in, scratch(8, 0);
        ASSERT_EQ(quelvor::blf_transform(*ctx, got.data(), got.data(), 16), 0);
        ASSERT_EQ(quelvor::blf_ecb(*ctx, scratch.data(), scratch.data(), 8, false), 0);
        ASSERT_EQ(quelvor::blf_transform(*ctx, got.data() + 16, got.data() + 16, 16), 0);
        EXPECT_EQ(qvtest::to_hex(got), qvtest::to_hex(out)) << r.where();
        ASSERT_EQ(quelvor::blf_init(*ctx, 1, key.data(), key.size(), 0, iv.data()), 0);
        ASSERT_EQ(quelvor::blf_transform(*ctx, got.data(), got.data(), 32), 0);
        EXPECT_EQ(got, in) << r.where();
    }
}

TEST(BlowfishEngine, InitErrors) {
    auto ctx = std::make_unique<quelvor::BlfContext>();
    const Bytes key(57, 0x5A), iv(8, 1);
    EXPECT_EQ(quelvor::blf_init(*ctx, 0, key.data(), 57, 1, nullptr), BAD_KEY_LEN_ERROR);
    EXPECT_EQ(quelvor::blf_init(*ctx, 0, key.data(), 56, 1, nullptr), 0);
    EXPECT_EQ(quelvor::blf_init(*ctx, 2, key.data(), 56, 1, nullptr), BAD_IV_ERROR);
    EXPECT_EQ(quelvor::blf_init(*ctx, 7, key.data(), 56, 1, iv.data()), BAD_MODE_ERROR);
}

}  // namespace
