// Rows of the random generator: 32-byte requests through RNG_KeyBytes beside
// RAND_bytes, on one thread and on eight at once (each thread has its own
// generator; the shared entropy pools are the only contended state). The
// outputs cannot match, so only each side's result code is checked.
#include <openssl/rand.h>

#include <memory>

#include "quelvor.h"
#include "quelvor_exports.h"
#include "side_by_side/harness.hpp"

namespace qvbench {

namespace {

[[maybe_unused]] constexpr std::size_t kRequest = 32;

const bool kRegistered = [] {
#if defined(QV_HAVE_RNG_KeyBytes)
    const Side ours = [] {
        auto out = std::make_shared<Bytes>(kRequest);
        return Prepared{[out] {
                            if (RNG_KeyBytes(out->data(), static_cast<int32_t>(kRequest), nullptr, 0) != 0)
                                require(false, "RNG_KeyBytes");
                        },
                        {}};
    };
    const Side openssl = [] {
        auto out = std::make_shared<Bytes>(kRequest);
        return Prepared{[out] { require(RAND_bytes(out->data(), static_cast<int>(kRequest)) == 1, "RAND_bytes"); },
                        {}};
    };
    add_row({"Random bytes", "32 B requests", 1, Unit::calls, 0}, ours, openssl);
    RowSpec eight{"Random bytes", "32 B requests", 1, Unit::calls, 0};
    eight.threads = 8;
    eight.scaling_target = 4.0;
    add_row(eight, ours, openssl);
#endif
    return true;
}();

}  // namespace

}  // namespace qvbench
