// PKCS #5 / #7 padding: the check of the last block, which runs in the same
// time whichever byte is wrong.
#pragma once

#include "err/memory.hpp"

namespace quelvor {

// Checks the padding of the last block without an early exit, so the time
// taken does not tell which byte was wrong: n must be 1..B and the n bytes
// ending at last[0] (counting backwards) must all equal n. Returns n, or 0.
template <class ByteAt>
unsigned check_padding(unsigned n, unsigned block, ByteAt byte_back) {
    unsigned bad = static_cast<unsigned>(n == 0) | static_cast<unsigned>(n > block);
    for (unsigned i = 1; i < block; ++i) {
        const unsigned in_pad = 0u - static_cast<unsigned>(i < n);
        bad |= in_pad & (byte_back(i) ^ n);
    }
    // bad < 2^31: its negation has the top bit set exactly when bad is not 0.
    const unsigned keep = ((0u - bad) >> 31) - 1u;  // all ones when bad is 0
    unsigned result = n & keep;
    ct_public(&result, sizeof result);  // the length removed is the caller's answer
    return result;
}

}  // namespace quelvor
