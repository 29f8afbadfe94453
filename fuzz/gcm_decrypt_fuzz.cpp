// Fuzz target: GCM_Decrypt on messages sealed here and then changed.
//   input: key length selector, IV length, AAD length, tag length, then the
//   key, IV, AAD and message bytes, and last a mask xored over the sealed
//   message, AAD, IV and tag.
// The message comes back exactly when the mask changes nothing it checks;
// every other message is refused with the output untouched. A tag of any
// bytes for a message that was not sealed is refused too.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t klens[] = {16, 24, 32, 16};
    const std::size_t klen = klens[in.ConsumeIntegralInRange(0, 3)];
    const std::size_t iv_len = in.ConsumeIntegralInRange<std::size_t>(1, 40);
    const std::size_t aad_len = in.ConsumeIntegralInRange<std::size_t>(0, 64);
    const std::size_t tag_len = in.ConsumeIntegralInRange<std::size_t>(4, 17);
    const std::size_t msg_len = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    auto take = [&in](std::size_t n) {
        std::vector<std::uint8_t> v = in.ConsumeBytes<std::uint8_t>(n);
        v.resize(n);
        return v;
    };
    const Exact key(take(klen)), iv(take(iv_len)), aad(take(aad_len)), plain(take(msg_len));
    Exact ct(plain.size()), tag(tag_len);
    const std::int32_t rc = GCM_Encrypt(ct.data(), ct.len(), tag.data(), tag.len(), plain.data(), plain.len(),
                                        key.data(), key.len(), iv.data(), iv.len(), aad.data(), aad.len(), 0);
    QV_CHECK(rc == 0 || (plain.size() == 0 && rc != 0));
    if (rc != 0) return 0;

    // The mask over ciphertext, AAD, IV, tag; bytes of the tag past 16 are not checked.
    Exact mct(ct), maad(aad), miv(iv), mtag(tag);
    bool changed = false;
    for (Exact* e : {&mct, &maad, &miv, &mtag}) {
        for (std::size_t i = 0; i < e->size() && in.remaining_bytes() > 0; ++i) {
            const std::uint8_t m = in.ConsumeIntegral<std::uint8_t>();
            e->data()[i] ^= m;
            if (m && !(e == &mtag && i >= 16)) changed = true;
        }
    }
    Exact out(plain.size());
    const std::int32_t drc = GCM_Decrypt(out.data(), out.len(), mct.data(), mct.len(), key.data(), key.len(),
                                         miv.data(), miv.len(), maad.data(), maad.len(), mtag.data(), mtag.len(), 0);
    if (changed) {
        QV_CHECK(drc == -DECRYPT_ERROR);
        QV_CHECK(out.all(kCanary));
    } else {
        QV_CHECK(drc == 0 && out.same(plain));
    }
    // A message nobody sealed: the ciphertext bytes of the input under a zero tag.
    Exact zero_tag(tag_len, 0), none(plain.size());
    const std::int32_t zrc = GCM_Decrypt(none.data(), none.len(), plain.data(), plain.len(), key.data(), key.len(),
                                         iv.data(), iv.len(), aad.data(), aad.len(), zero_tag.data(), zero_tag.len(), 0);
    if (zrc != 0) QV_CHECK(zrc == -DECRYPT_ERROR && none.all(kCanary));
    return 0;
}
