// Context handles: a process-wide 32-bit state stepped by Park-Miller.
#include <atomic>

#include "local/thread_block.hpp"
#include "platform/platform.hpp"

namespace quelvor {

namespace {

std::atomic<std::uint32_t> g_handle_state{0};

}  // namespace

std::int32_t park_miller_next(std::int32_t x) {
    // Schrage's method keeps 16807 * x mod (2^31 - 1) within 32-bit signed
    // arithmetic; the subtraction may wrap, so it is done unsigned.
    const std::int32_t hi = x / 127773;
    const std::int32_t lo = x - 127773 * hi;
    std::int32_t t = static_cast<std::int32_t>(static_cast<std::uint32_t>(16807 * lo) -
                                               static_cast<std::uint32_t>(2836 * hi));
    if (t <= 0) t = static_cast<std::int32_t>(static_cast<std::uint32_t>(t) + 2147483647u);
    return t;
}

std::uint32_t handle_next() {
    // Each draw is one atomic read-modify-write of the whole state, so two
    // threads never interleave inside a step.
    std::uint32_t old = g_handle_state.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        std::uint32_t x = old + 1;
        if (x == 1) {
            x = static_cast<std::uint32_t>(platform::calendar_seconds()) ^ platform::ms_since_load();
        }
        const std::int32_t v = park_miller_next(static_cast<std::int32_t>(x));
        const std::int32_t w = park_miller_next(v);
        next = ((static_cast<std::uint32_t>(v) << 16) | (static_cast<std::uint32_t>(w) & 0xFFFF)) & 0x7FFFFFFF;
        // The step has a fixed point (0x22BCF71C maps to itself); leave it
        // through the clock as on the first draw, or every handle would repeat.
        if (next == old) next = static_cast<std::uint32_t>(platform::calendar_seconds()) ^ platform::ms_since_load() ^ 0x5A5A5A5Au;
    } while (!g_handle_state.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return next & 0x3FFFFFFF;
}

void handle_state_set_for_tests(std::uint32_t state) { g_handle_state.store(state); }

std::uint32_t handle_next_nonzero(std::uint32_t previous) {
    std::uint32_t h;
    do {
        h = handle_next();
    } while (h == 0 || h == previous);
    return h;
}

}  // namespace quelvor
