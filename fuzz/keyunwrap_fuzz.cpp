// Fuzz target: CIPHER_KeyUnwrap on any wrapped data and key-encryption key.
//   input: 1 byte option selector, 1 byte KEK length, the KEK, then the data.
// A failed integrity check zeroes the whole output; another failure leaves it
// untouched; a success wraps back (AES) or unwraps again (Triple DES, whose
// wrap draws a fresh IV) to the same key data.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t opts[] = {CIPHER_OPT_AES128, CIPHER_OPT_AES192, CIPHER_OPT_AES256, CIPHER_OPT_TDEA,
                                  CIPHER_OPT_AES256 | 0x0F, 0x50, 0, CIPHER_OPT_AES128 | 0x100};
    const std::uint32_t opt = opts[data[0] & 7];
    const std::size_t kek_len = data[1] % 40 < size - 2 ? data[1] % 40 : size - 2;
    const Exact kek(data + 2, kek_len);
    const Exact wrapped(data + 2 + kek_len, size - 2 - kek_len);
    const std::size_t room = wrapped.size() >= 8 && (data[0] & 8) ? wrapped.size() - 8 : wrapped.size();
    Exact out(room);
    const std::int32_t rc = CIPHER_KeyUnwrap(out.data(), out.len(), wrapped.data(), wrapped.len(), kek.data(),
                                             kek.len(), opt);
    if (rc == -DECRYPT_ERROR) {
        QV_CHECK(out.all(0));
        return 0;
    }
    if (rc < 0) {
        QV_CHECK(out.all(kCanary));
        return 0;
    }
    QV_CHECK(static_cast<std::size_t>(rc) <= room && out.all(kCanary, static_cast<std::size_t>(rc)));
    const Exact key(out.data(), static_cast<std::size_t>(rc));
    Exact again(wrapped.size());
    QV_CHECK(CIPHER_KeyWrap(again.data(), again.len(), key.data(), key.len(), kek.data(), kek.len(), opt) ==
             wrapped.len());
    if ((opt & 0xF0) != CIPHER_OPT_TDEA) QV_CHECK(again.same(wrapped));
    Exact back(key.size());
    QV_CHECK(CIPHER_KeyUnwrap(back.data(), back.len(), again.data(), again.len(), kek.data(), kek.len(), opt) == rc);
    QV_CHECK(back.same(key));
    return 0;
}
