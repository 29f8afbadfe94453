// The Triple DES known-answer test run at power-up.
#include <cstring>

#include "cipher/des.hpp"
#include "cipher/modes.hpp"

namespace quelvor {

namespace {

// Runs one vector through tdea_init, tdea_transform and tdea_wipe; true when
// the output is `expected`.
bool tdea_kat(std::int32_t mode, std::uint32_t encrypt, const std::uint8_t key[24], const std::uint8_t* iv,
              const std::uint8_t* in, const std::uint8_t* expected, std::size_t n) {
    TdeaContext ctx;
    std::uint8_t out[32];
    bool ok = tdea_init(ctx, mode, key, encrypt, iv) == 0 && tdea_transform(ctx, out, in, n) == 0 &&
              std::memcmp(out, expected, n) == 0;
    tdea_wipe(&ctx);
    return ok;
}

// K1 = K2 = K3 makes Triple DES single DES: NIST SP 800-20, the first entry of
// the variable-plaintext test and of the substitution-table test.
constexpr std::uint8_t kZeroKey[24] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kVarPlain[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kVarCipher[8] = {0x95, 0xF8, 0xA5, 0xE5, 0xDD, 0x31, 0xD9, 0x00};
constexpr std::uint8_t kSubKey[24] = {0x7C, 0xA1, 0x10, 0x45, 0x4A, 0x1A, 0x6E, 0x57, 0x7C, 0xA1, 0x10, 0x45,
                                      0x4A, 0x1A, 0x6E, 0x57, 0x7C, 0xA1, 0x10, 0x45, 0x4A, 0x1A, 0x6E, 0x57};
constexpr std::uint8_t kSubPlain[8] = {0x01, 0xA1, 0xD6, 0xD0, 0x39, 0x77, 0x67, 0x42};
constexpr std::uint8_t kSubCipher[8] = {0x69, 0x0F, 0x5B, 0x0D, 0x9A, 0x26, 0x93, 0x9B};

// Three distinct keys in CBC. The ciphertext was computed with the system's
// openssl, independently of this code:
//   printf 'This some sampe content.\x08\x08\x08\x08\x08\x08\x08\x08' |
//     openssl enc -des-ede3-cbc -nopad -K 0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123
//                 -iv 1234567890ABCDEF | xxd -p
constexpr std::uint8_t kCbcKey[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x23, 0x45, 0x67, 0x89,
                                      0xAB, 0xCD, 0xEF, 0x01, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23};
constexpr std::uint8_t kCbcIv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};
constexpr std::uint8_t kCbcPlain[32] = {'T', 'h', 'i', 's', ' ', 's', 'o', 'm', 'e', ' ', 's',
                                        'a', 'm', 'p', 'e', ' ', 'c', 'o', 'n', 't', 'e', 'n',
                                        't', '.', 8,   8,   8,   8,   8,   8,   8,   8};
constexpr std::uint8_t kCbcCipher[32] = {0x5F, 0x1F, 0x1A, 0xDC, 0x60, 0xD5, 0x54, 0x20, 0xD5, 0x31, 0x9F,
                                         0x49, 0x7F, 0xA2, 0x1B, 0x3C, 0x2D, 0xC4, 0xE8, 0x4D, 0x5B, 0x2F,
                                         0x84, 0xF8, 0xA1, 0xC8, 0xE9, 0x43, 0x15, 0xE5, 0xA8, 0x8A};

}  // namespace

int tdea_self_test() {
    const bool ok = tdea_kat(kModeEcb, 1, kZeroKey, nullptr, kVarPlain, kVarCipher, 8) &&
                    tdea_kat(kModeEcb, 0, kSubKey, nullptr, kSubCipher, kSubPlain, 8) &&
                    tdea_kat(kModeCbc, 1, kCbcKey, kCbcIv, kCbcPlain, kCbcCipher, 32) &&
                    tdea_kat(kModeCbc, 0, kCbcKey, kCbcIv, kCbcCipher, kCbcPlain, 32);
    return ok ? 0 : -1;
}

}  // namespace quelvor
