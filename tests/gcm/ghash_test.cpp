// The GHASH engines against the 8-bit table method: for subkeys that vary
// (among them 1 and H with the lowest and the highest bit set alone), from a
// nonzero accumulator, over block counts on both sides of the engines' groups
// of 8 and 16 blocks. An engine this CPU lacks is skipped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gcm/ghash.hpp"
#include "platform/cpu.hpp"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

class GhashEngine : public ::testing::TestWithParam<std::size_t> {};

std::string engine_name(const ::testing::TestParamInfo<std::size_t>& info) { return ghash_impls()[info.param].name; }

TEST_P(GhashEngine, AgreesWithTheTableMethod) {
    const GhashImpl& ref = ghash_impls()[0];
    const GhashImpl& impl = ghash_impls()[GetParam()];
    if (!impl.usable()) GTEST_SKIP() << impl.name << " is not available on this CPU";
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    Bytes data(16 * 80);
    for (auto& b : data) b = next();
    Bytes random_h(16);
    for (auto& b : random_h) b = next();
    const Bytes subkeys[] = {
        qvtest::from_hex("80000000000000000000000000000000"),  // the polynomial 1
        qvtest::from_hex("00000000000000000000000000000001"),  // x^127
        qvtest::from_hex("66e94bd4ef8a2c3b884cfa59ca342b2e"),  // E(0) under the zero AES-128 key
        random_h,
    };
    static GhashTable want_table, got_table;
    for (const Bytes& h : subkeys) {
        ref.init(want_table, h.data());
        impl.init(got_table, h.data());
        for (const std::size_t n : {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 31u, 32u, 33u, 80u}) {
            std::uint8_t want[16], got[16];
            std::memcpy(want, data.data() + 16 * 79, 16);  // an accumulator already in use
            std::memcpy(got, want, 16);
            ref.absorb(want_table, want, data.data(), n);
            impl.absorb(got_table, got, data.data(), n);
            EXPECT_EQ(qvtest::to_hex(got, 16), qvtest::to_hex(want, 16))
                << "H " << qvtest::to_hex(h) << ", " << n << " blocks";
        }
    }
}

// Without carry-less multiplication the choice falls on the constant-time
// engine, never on the table method, whose lookups follow the data and H.
TEST(GhashChoice, WithoutPclmulTheConstantTimeEngineIsChosen) {
    cpu_features_mask_for_tests(CpuFeatures{});
    ghash_impl_select_best();
    EXPECT_STREQ(ghash_impl().name, "ct64");
    cpu_features_reset_for_tests();
    ghash_impl_select_best();
    EXPECT_STRNE(ghash_impl().name, "table");
}

INSTANTIATE_TEST_SUITE_P(Engines, GhashEngine, ::testing::Range<std::size_t>(0, ghash_impls().size()), engine_name);

}  // namespace
