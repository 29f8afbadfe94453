// Fuzz target: PBE_Kdf2Hex on any password and salt text.
//   input: option, key length, count, output room, then the password and the
//   salt text separated by a NUL.
// A salt of an even number of hex digits gives the upper-case hex of what
// PBE_Kdf2 derives from its bytes; any other salt is BAD_FORMAT_ERROR; a
// failure leaves the output untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint32_t opt = in.ConsumeIntegralInRange<std::uint32_t>(0, 16);
    const std::int32_t klen = in.ConsumeIntegralInRange<std::int32_t>(-1, 70);
    const std::int32_t count = in.ConsumeIntegralInRange<std::int32_t>(-1, 2);
    const std::int32_t room = in.ConsumeIntegralInRange<std::int32_t>(-1, 150);
    const auto [pw, salt] = two_texts(in);
    const Exact pwt = text(pw), st = text(salt);
    Exact out(room >= 0 ? static_cast<std::size_t>(room) + 1 : 0);
    const std::int32_t rc = PBE_Kdf2Hex(out.chars(), room, klen, pwt.chars(), st.chars(), count, opt);
    std::vector<std::uint8_t> salt_bytes;
    const std::uint32_t prf = opt & 15;  // the other bits are not read
    const bool prf_ok = prf == OPT_HASH_SHA1 || prf == OPT_HASH_SHA224 || prf == OPT_HASH_SHA256 ||
                        prf == OPT_HASH_SHA384 || prf == OPT_HASH_SHA512;
    const bool salt_ok = strict_hex(salt, salt_bytes);
    if (!salt_ok && prf_ok && klen >= 1 && count >= 1 && room >= 2 * klen) QV_CHECK(rc == BAD_FORMAT_ERROR);
    if (rc != 0) {
        QV_CHECK(out.all(kCanary));
        return 0;
    }
    QV_CHECK(salt_ok && prf_ok && klen >= 1 && count >= 1 && room >= 2 * klen);
    Exact key(static_cast<std::size_t>(klen));
    const Exact pwb(reinterpret_cast<const std::uint8_t*>(pw.data()), pw.size()), sb(salt_bytes);
    QV_CHECK(PBE_Kdf2(key.data(), klen, pwb.data(), pwb.len(), sb.data(), sb.len(), count, opt) == 0);
    QV_CHECK(hex_of(key.data(), key.size()) == out.chars());
    return 0;
}
