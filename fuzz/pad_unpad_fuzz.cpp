// Fuzz target: PAD_UnpadBytes and PAD_UnpadHex on any input.
//   input: 1 byte block length selector, then the padded data.
// A success removes 1 to B bytes that all equal their count, keeps the rest
// as it was, and padding the result again gives the input back; a failure
// leaves the output untouched. The hex form agrees with the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::int32_t blocks[] = {8, 16, 8, 16, 0, 7, 32, -8};
    const std::int32_t block = blocks[data[0] & 7];
    const Exact input(data + 1, size - 1);
    const std::size_t room = (data[0] >> 3) % 3 == 0 ? input.size() - (input.size() > 0) : input.size();
    Exact out(room);
    const std::int32_t rc = PAD_UnpadBytes(out.data(), out.len(), input.data(), input.len(), block, 0);
    if (rc < 0) {
        QV_CHECK(out.all(kCanary));
    } else {
        QV_CHECK(block == 8 || block == 16);
        const std::size_t keep = static_cast<std::size_t>(rc), pad = input.size() - keep;
        QV_CHECK(input.size() % static_cast<std::size_t>(block) == 0 && pad >= 1 &&
                 pad <= static_cast<std::size_t>(block));
        for (std::size_t i = keep; i < input.size(); ++i) QV_CHECK(input.data()[i] == pad);
        QV_CHECK(keep == 0 || std::memcmp(out.data(), input.data(), keep) == 0);
        QV_CHECK(out.all(kCanary, keep));
        Exact again(input.size());
        QV_CHECK(PAD_BytesBlock(again.data(), again.len(), out.data(), rc, block, 0) == input.len());
        QV_CHECK(again.same(input));
    }

    // The same bytes as hex text give the same answer with room enough; the
    // input read as text is checked for what it leaves alone.
    Exact full(input.size());
    const std::int32_t want = PAD_UnpadBytes(full.data(), full.len(), input.data(), input.len(), block, 0);
    const std::string canonical = hex_of(input.data(), input.size(), data[0] & 0x80);
    const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const std::string& t : {canonical, raw.substr(0, raw.find('\0'))}) {
        const Exact hex = text(t);
        Exact hout(hex.size());
        const std::int32_t hrc = PAD_UnpadHex(hout.chars(), hout.len() - 1, hex.chars(), block, 0);
        if (t == canonical) QV_CHECK(want < 0 ? hrc < 0 : hrc == 2 * want);
        if (want == -DECRYPT_ERROR && t == canonical) QV_CHECK(hrc == -DECRYPT_ERROR);
        if (hrc < 0) {
            QV_CHECK(hout.all(kCanary));
        } else if (hrc > 0) {
            QV_CHECK(hrc % 2 == 0 && static_cast<std::size_t>(hrc) < hex.size() && hout.chars()[hrc] == '\0');
            QV_CHECK(std::memcmp(hout.data(), hex.data(), static_cast<std::size_t>(hrc)) == 0);
        }
    }
    return 0;
}
