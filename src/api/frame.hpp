// The exported-call frames. Every export runs its body inside one of these, so
// the rules for the thread's last error and the entropy stir live in one place.
#pragma once
#include <cstdint>

#include "local/thread_block.hpp"
#include "rng/entropy.hpp"

namespace quelvor {

// Reset the last error, run the body, record a negative result by magnitude.
template <class Body>
std::int32_t frame_record_negative(Body&& body) {
    error_reset();
    const std::int32_t result = body();
    if (result < 0) error_record(result);  // recorded by magnitude
    return result;
}

// The same with the fast entropy stir before the reset (CNV_).
template <class Body>
std::int32_t frame_stir_record_negative(Body&& body) {
    entropy_stir(0);
    return frame_record_negative(static_cast<Body&&>(body));
}

// The same with the fast entropy stir between the reset and the body (key wrap).
template <class Body>
std::int32_t frame_record_negative_stir(Body&& body) {
    error_reset();
    entropy_stir(0);
    const std::int32_t result = body();
    if (result < 0) error_record(result);
    return result;
}

// Reset the last error, run the body, record any nonzero result by magnitude.
template <class Body>
std::int32_t frame_record_any(Body&& body) {
    error_reset();
    return error_record(body());
}

// Plain frame with the fast entropy stir first; the last error is untouched.
template <class Body>
std::int32_t frame_stir(Body&& body) {
    entropy_stir(0);
    return body();
}

}  // namespace quelvor
