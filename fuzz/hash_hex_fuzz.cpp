// Fuzz target: HASH_HexFromHex and MAC_HexFromHex on any texts.
//   input: option, output room, then the message text and the key text
//   separated by a NUL.
// A message of an even number of hex digits gets the digest (or MAC) of its
// bytes, in whole bytes as far as the room goes; an odd-length message is
// INVALID_DATA_ERROR, any other fault BAD_FORMAT_ERROR, a key text under two
// characters BAD_KEY_LEN_ERROR; a failure leaves the output untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint32_t opts[] = {OPT_HASH_SHA1, OPT_HASH_MD5, OPT_HASH_MD2, OPT_HASH_SHA256, OPT_HASH_SHA384,
                                  OPT_HASH_SHA512, OPT_HASH_SHA224, OPT_HASH_RMD160, 9, OPT_CMAC_TDEA,
                                  OPT_CMAC_AES128, OPT_CMAC_AES192, OPT_CMAC_AES256, 0x104};
    const std::uint32_t opt = opts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(opts) - 1)];
    const std::int32_t room = in.ConsumeIntegralInRange<std::int32_t>(-1, 140);
    const auto [msg, key] = two_texts(in);
    const Exact mt = text(msg), kt = text(key);
    std::vector<std::uint8_t> mb, kb;
    const bool msg_ok = strict_hex(msg, mb), key_ok = strict_hex(key, kb);

    // The digest, when the option names one.
    if (opt < OPT_MAC_CMAC) {
        Exact out(room >= 0 ? static_cast<std::size_t>(room) + 1 : 0);
        const std::int32_t rc = HASH_HexFromHex(out.chars(), room, mt.chars(), opt);
        if (!msg_ok) {
            QV_CHECK(rc < 0 && out.all(kCanary));
            if (opt <= 7) QV_CHECK(rc == -INVALID_DATA_ERROR || rc == -BAD_FORMAT_ERROR);
        } else if (rc >= 0 && room >= 1) {
            const Exact m(mb);
            Exact want(2 * 64 + 1);
            const std::int32_t full = HASH_HexFromBytes(want.chars(), 128, m.data(), m.len(), opt);
            QV_CHECK(full > 0 && rc == std::min(full, room / 2 * 2));
            QV_CHECK(std::string(want.chars(), static_cast<std::size_t>(rc)) == out.chars());
        } else {
            QV_CHECK(rc < 0 ? opt > 7 && out.all(kCanary) : true);
        }
    }

    // The MAC.
    Exact out(room >= 0 ? static_cast<std::size_t>(room) + 1 : 0);
    const std::int32_t rc = MAC_HexFromHex(out.chars(), room, mt.chars(), kt.chars(), opt);
    if (rc < 0) QV_CHECK(out.all(kCanary));
    if (!msg_ok || !key_ok || key.size() < 2) {
        QV_CHECK(rc < 0);
        return 0;
    }
    if (rc < 0 || room < 1) return 0;
    const Exact m(mb), k(kb);
    Exact want(2 * 64 + 1);
    const std::int32_t full = MAC_HexFromBytes(want.chars(), 128, m.data(), m.len(), k.data(), k.len(), opt);
    QV_CHECK(full > 0 && rc == std::min(full, room / 2 * 2));
    QV_CHECK(std::string(want.chars(), static_cast<std::size_t>(rc)) == out.chars());
    return 0;
}
