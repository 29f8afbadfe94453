// The own mode loops of DES, Triple DES and Blowfish against the mode layer's
// generic loops over their single blocks: the same output and register for
// every mode and direction, for runs of odd and even lengths (the loops take
// blocks in pairs), in place and out of place, and CTR registers next to a
// carry and at the wrap. The CBC-MAC that CMAC runs on DES and Triple DES.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cipher/blowfish.hpp"
#include "cipher/des.hpp"
#include "cipher/modes.hpp"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 29 + (i >> 3));
    return b;
}

template <class C, class Init>
void agree_with_generic_loops(Init&& init) {
    const Bytes data = pattern(8 * 19, 7);
    const Bytes ivs[] = {pattern(8, 200), qvtest::from_hex("00000000FFFFFFFE"), qvtest::from_hex("FFFFFFFFFFFFFFFF")};
    for (std::int32_t mode = 0; mode <= 4; ++mode)
        for (std::uint32_t encrypt : {1u, 0u})
            for (const Bytes& iv : ivs) {
                if (mode != kModeCtr && &iv != &ivs[0]) continue;
                typename C::Context want_ctx, got_ctx;
                ASSERT_EQ(init(want_ctx, mode, encrypt, iv.data()), 0);
                got_ctx = want_ctx;
                for (const std::size_t blocks : {1u, 2u, 3u, 4u, 5u, 19u}) {
                    SCOPED_TRACE(testing::Message() << "mode " << mode << ", encrypt " << encrypt << ", iv "
                                                    << qvtest::to_hex(iv.data(), 8, true) << ", " << blocks
                                                    << " blocks");
                    const std::size_t n = 8 * blocks;
                    std::uint8_t scratch[mode_detail::kRunBlocks * 8];
                    Bytes want(n), got(n);
                    mode_detail::whole_blocks<C>(want_ctx, want.data(), data.data(), blocks, scratch);
                    C::whole_blocks(got_ctx, got.data(), data.data(), blocks);
                    EXPECT_EQ(got, want) << "out of place";
                    EXPECT_EQ(0, std::memcmp(got_ctx.chain, want_ctx.chain, 8)) << "register";
                    Bytes in_place(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
                    mode_detail::whole_blocks<C>(want_ctx, want.data(), data.data(), blocks, scratch);
                    C::whole_blocks(got_ctx, in_place.data(), in_place.data(), blocks);
                    EXPECT_EQ(in_place, want) << "in place";
                    EXPECT_EQ(0, std::memcmp(got_ctx.chain, want_ctx.chain, 8)) << "register";
                }
            }
}

TEST(Block64Modes, DesAgreesWithTheGenericLoops) {
    const Bytes key = qvtest::from_hex("133457799BBCDFF1");
    agree_with_generic_loops<DesCipher>([&](DesContext& c, std::int32_t mode, std::uint32_t encrypt,
                                            const std::uint8_t* iv) {
        return des_init(c, mode, key.data(), 8, encrypt, iv);
    });
}

TEST(Block64Modes, TdeaAgreesWithTheGenericLoops) {
    const Bytes key = qvtest::from_hex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    agree_with_generic_loops<TdeaCipher>([&](TdeaContext& c, std::int32_t mode, std::uint32_t encrypt,
                                             const std::uint8_t* iv) { return tdea_init(c, mode, key.data(), encrypt, iv); });
}

TEST(Block64Modes, BlowfishAgreesWithTheGenericLoops) {
    const Bytes key = pattern(13, 91);
    agree_with_generic_loops<BlfCipher>([&](BlfContext& c, std::int32_t mode, std::uint32_t encrypt,
                                            const std::uint8_t* iv) {
        return blf_init(c, mode, key.data(), key.size(), encrypt, iv);
    });
}

// CMAC's chain: the CBC-MAC of n blocks is the register that CBC encryption
// from the same IV leaves behind, for every run length (none at all included).
template <class C>
void cbc_mac_is_the_cbc_register(const typename C::Context& keyed) {
    const Bytes data = pattern(8 * 19, 41), iv = pattern(8, 77);
    for (const std::size_t blocks : {0u, 1u, 2u, 3u, 19u}) {
        SCOPED_TRACE(testing::Message() << blocks << " blocks");
        typename C::Context cbc = keyed;
        std::memcpy(cbc.chain, iv.data(), 8);
        cbc.mode = kModeCbc;
        cbc.encrypt = 1;
        std::uint8_t scratch[mode_detail::kRunBlocks * 8];
        Bytes out(8 * blocks + 8);
        if (blocks > 0) mode_detail::whole_blocks<C>(cbc, out.data(), data.data(), blocks, scratch);
        Bytes mac = iv;
        C::cbc_mac(keyed, mac.data(), data.data(), blocks);
        EXPECT_EQ(mac, Bytes(cbc.chain, cbc.chain + 8));
    }
}

TEST(Block64Modes, CbcMacOfDesAndTdeaIsTheCbcRegister) {
    const Bytes des_key = qvtest::from_hex("133457799BBCDFF1");
    DesContext des;
    ASSERT_EQ(des_init(des, kModeEcb, des_key.data(), 8, 1, nullptr), 0);
    cbc_mac_is_the_cbc_register<DesCipher>(des);
    const Bytes tdea_key = qvtest::from_hex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    TdeaContext tdea;
    ASSERT_EQ(tdea_init(tdea, kModeEcb, tdea_key.data(), 1, nullptr), 0);
    cbc_mac_is_the_cbc_register<TdeaCipher>(tdea);
}

}  // namespace
