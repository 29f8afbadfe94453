// CMAC: the SP 800-38B examples and the block-edge cases through the cores and
// every MAC_ export, on every AES engine this CPU runs; the subkeys; the option
// table and its errors; the known-answer tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher/aes.hpp"
#include "cipher/cmac.hpp"
#include "quelvor.h"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

// Compares the CMAC cores, the MAC_ exports, the subkey derivation and the self tests with fixed
// expected results. Each vector record carries key, message and tag, and its section name picks
// the option; a name other than the three AES ones means Triple DES. The vector test switches the
// shared choice of AES engine as it goes and has to put the best one back afterwards. Output
// buffers start with a known fill, so a byte written past the reported result shows up.
std::uint32_t option_of(const std::string& section) {
    if (section == "AES-128") return OPT_CMAC_AES128;
    if (section == "AES-192") return OPT_CMAC_AES192;
    if (section == "AES-256") return OPT_CMAC_AES256;
    return OPT_CMAC_TDEA;
}

TEST(Cmac, VectorsThroughTheCoresAndEveryMacExport) {
    const auto records = qvtest::load_vec("cipher/cmac.vec");
    // A record file that loads empty or cut short would let the loops below pass without checking
    // anything.
    ASSERT_GE(records.size(), 16u);
    for (const AesImpl& impl : aes_impls()) {
        if (!aes_impl_select(impl)) continue;  // not available on this CPU
        for (const auto& r : records) {
            SCOPED_TRACE(r.where() + " " + impl.name);
            const Bytes key = r.bytes("Key"), msg = r.bytes("Msg"), mac = r.bytes("Mac");
            const std::uint32_t option = option_of(r.section);
            const auto n = static_cast<std::int32_t>(msg.size());

            Bytes core(mac.size());
            // The length of the expected tag doubles as the block size, 16 for AES and 8 for
            // Triple DES, and as the result the core must return.
            const std::int32_t block = static_cast<std::int32_t>(mac.size());
            if (option == OPT_CMAC_TDEA) EXPECT_EQ(cmac_tdea(core.data(), block, key.data(), msg.data(), msg.size()), block);
            else EXPECT_EQ(cmac_aes(core.data(), block, key.data(), key.size(), msg.data(), msg.size()), block);
            EXPECT_EQ(core, mac);

            // Four spare bytes are offered to the export as usable room. It must still return the
            // tag length, not the buffer length.
            Bytes out(mac.size() + 4, 0xEE);
            EXPECT_EQ(MAC_Bytes(out.data(), static_cast<std::int32_t>(out.size()), msg.data(), n, key.data(),
                                static_cast<std::int32_t>(key.size()), option),
                      block);
            EXPECT_EQ(Bytes(out.begin(), out.begin() + block), mac);
            EXPECT_EQ(out[mac.size()], 0xEE);

            // One character more than the digits, for the terminator: a 16-byte tag needs 33,
            // while the limit passed below is 32. The fill holds no terminator, so the comparison
            // fails unless the export writes one.
            std::string hex(2 * mac.size() + 1, 'x');
            EXPECT_EQ(MAC_HexFromBytes(hex.data(), 2 * block, msg.data(), n, key.data(),
                                       static_cast<std::int32_t>(key.size()), option),
                      2 * block);
            EXPECT_STREQ(hex.c_str(), qvtest::to_hex(mac).c_str());
            EXPECT_EQ(MAC_HexFromHex(hex.data(), 2 * block, qvtest::to_hex(msg).c_str(),
                                     qvtest::to_hex(key, true).c_str(), option),
                      2 * block);
            EXPECT_STREQ(hex.c_str(), qvtest::to_hex(mac).c_str());
        }
    }
    // The loop leaves the last available engine selected; without this the later tests would run
    // on that one.
    aes_impl_select_best();
}

TEST(Cmac, SubkeysDoubleTheBlockAndFoldInRb) {
    struct Case {
        const char* l;
        const char* k1;
        const char* k2;
    };
    // Each doubling shifts left by one bit and, if a one fell out, XORs Rb into the low byte: 0x87
    // for 16-byte blocks, 0x1b for 8-byte ones. In the third row K1 ends in 1b after a carry;
    // doubling that gives 36 with another carry, and 36 XOR 1b is 2d. The last row carries only
    // the second time: 02 doubles to 04, and 04 XOR 1b is 1f.
    const Case cases[] = {
        // SP 800-38B D.1: the AES-128 key's L, K1 (no carry) and K2 (carry).
        {"7df76b0c1ab899b33e42f047b91b546f", "fbeed618357133667c85e08f7236a8de", "f7ddac306ae266ccf90bc11ee46d513b"},
        // The top bit falls out of L and then out of K1: Rb goes in twice.
        {"c0000000000000000000000000000000", "80000000000000000000000000000087", "00000000000000000000000000000189"},
        {"c000000000000000", "800000000000001b", "000000000000002d"},
        {"4000000000000001", "8000000000000002", "000000000000001f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.l);
        const Bytes l = qvtest::from_hex(c.l);
        Bytes k1(l.size()), k2(l.size());
        cmac_subkeys(k1.data(), k2.data(), l.data(), l.size());
        EXPECT_EQ(qvtest::to_hex(k1), c.k1);
        EXPECT_EQ(qvtest::to_hex(k2), c.k2);
    }
}

TEST(Cmac, OptionTableKeyLengthsAndOutputRule) {
    const Bytes key(32, 0x42);
    const char msg[] = "message";
    struct Case {
        std::uint32_t options;
        std::int32_t key_len;
        std::int32_t out_len;  // -1: a null output
        std::int32_t result;
    };
    const Case cases[] = {
        {OPT_CMAC_TDEA, 24, 16, 8},     // the 8-byte tag in a 16-byte buffer
        {OPT_CMAC_AES128, 16, 16, 16},
        {OPT_CMAC_AES192, 24, 16, 16},
        {OPT_CMAC_AES256, 32, 20, 16},
        {OPT_CMAC_AES128, 16, 5, 5},    // truncated without an error
        {OPT_CMAC_TDEA, 24, -1, 8},     // a size query
        {OPT_CMAC_AES256, 32, 0, 16},
        {0x10101, 16, 16, 16},          // bits above the low twelve are ignored
        {0xF0100, 24, 16, 8},
        {OPT_CMAC_AES256, 24, 16, -BAD_KEY_LEN_ERROR},
        {OPT_CMAC_AES128, 0, 16, -BAD_KEY_LEN_ERROR},
        {OPT_CMAC_TDEA, 16, 16, -BAD_KEY_LEN_ERROR},
        {0x104, 16, 16, -NOT_SUPPORTED_CODE},
        {0x1FF, 16, 16, -NOT_SUPPORTED_CODE},
        {0x900, 16, 16, -NOT_SUPPORTED_CODE},  // the CMAC bit with another selector
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.options << std::dec << " key " << c.key_len << " out "
                                        << c.out_len);
        Bytes out(20, 0xEE);
        std::uint8_t* o = c.out_len < 0 ? nullptr : out.data();
        // A null output is passed with a length of 16, so it is the pointer and not the length
        // that makes the call a size query.
        EXPECT_EQ(MAC_Bytes(o, c.out_len < 0 ? 16 : c.out_len, msg, 7, key.data(), c.key_len, c.options), c.result);
        EXPECT_EQ(API_ErrorCode(), c.result < 0 ? static_cast<std::uint32_t>(-c.result) : 0u);
        // A positive result does not mean bytes were written: a null output and an output length
        // of 0 both report the full tag size and write nothing.
        const std::size_t written = c.result > 0 && o != nullptr && c.out_len > 0 ? static_cast<std::size_t>(c.result) : 0;
        for (std::size_t i = written; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "byte " << i;
        if (written > 0) {
            Bytes full(16);
            // The same masking the export applies: 0xF0100 becomes 0x100, the Triple DES row, and
            // 0x10101 becomes 0x101, the AES-128 one.
            const std::uint32_t row = c.options & 0xFFF;
            if (row == OPT_CMAC_TDEA) cmac_tdea(full.data(), 8, key.data(), reinterpret_cast<const std::uint8_t*>(msg), 7);
            else cmac_aes(full.data(), 16, key.data(), static_cast<std::size_t>(c.key_len),
                          reinterpret_cast<const std::uint8_t*>(msg), 7);
            EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written)),
                      Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(written)));
        }
    }
}

TEST(Cmac, HexOutputsAndErrorsOfTheMacExports) {
    const std::string key128(32, 'a');
    char hex[40] = "untouched";
    // max_chars 31 writes 15 whole bytes.
    EXPECT_EQ(MAC_HexFromHex(hex, 31, "00", key128.c_str(), OPT_CMAC_AES128), 30);
    EXPECT_EQ(std::string(hex).size(), 30u);
    EXPECT_EQ(MAC_HexFromHex(nullptr, 0, "00", key128.c_str(), OPT_CMAC_AES128), 32);
    std::strcpy(hex, "untouched");
    EXPECT_EQ(MAC_HexFromHex(hex, 39, "00", std::string(48, 'b').c_str(), OPT_CMAC_AES128), -BAD_KEY_LEN_ERROR);
    // The 1-byte key is wrong as well, but the option is judged first.
    EXPECT_EQ(MAC_HexFromBytes(hex, 39, "x", 1, "k", 1, 0x104), -NOT_SUPPORTED_CODE);
    EXPECT_EQ(API_ErrorCode(), static_cast<std::uint32_t>(NOT_SUPPORTED_CODE));
    EXPECT_STREQ(hex, "untouched");
    // The argument checks come first and are not recorded.
    EXPECT_EQ(MAC_Bytes(nullptr, 0, "x", 1, nullptr, 16, OPT_CMAC_AES128), -BAD_PARAM_ERROR);
    // Zero here also means that the code left by the unsupported option above is gone.
    EXPECT_EQ(API_ErrorCode(), 0u);
}

TEST(Cmac, CoresReportTheCipherSetupError) {
    std::uint8_t tag[16] = {};
    const std::uint8_t key[32] = {};
    EXPECT_EQ(cmac_aes(tag, 16, key, 20, nullptr, 0), -BAD_KEY_LEN_ERROR);
    EXPECT_EQ(cmac_aes(tag, 16, nullptr, 16, nullptr, 0), -BAD_KEY_ERROR);
    EXPECT_EQ(cmac_tdea(tag, 8, nullptr, nullptr, 0), -BAD_KEY_ERROR);
    // Output length shorter than the block: that many bytes, that result.
    EXPECT_EQ(cmac_aes(tag, 4, key, 16, nullptr, 0), 4);
}

TEST(Cmac, KnownAnswerTestsPass) {
    EXPECT_EQ(cmac_aes_self_test(), 0);
    EXPECT_EQ(cmac_tdea_self_test(), 0);
}

}  // namespace
