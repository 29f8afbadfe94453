// CIPHER_KeyWrap and CIPHER_KeyUnwrap: a count or a negated error code, the
// thread's last error reset first and any failure recorded.
#include "cipher/keywrap.hpp"
#include "api/frame.hpp"
#include "quelvor.h"
#include "rng/random.hpp"

using namespace quelvor;

namespace {

// The Triple DES wrap's IV comes from the calling thread's generator.
std::int32_t thread_generator_iv(std::uint8_t* iv, std::size_t n) {
    return rng_bytes(iv, static_cast<std::int32_t>(n), nullptr, 0);
}

}  // namespace

extern "C" {

int32_t CIPHER_KeyWrap(unsigned char* output, int32_t output_length, const unsigned char* data, int32_t data_length,
                       const unsigned char* kek, int32_t kek_length, uint32_t options) noexcept {
    return frame_record_negative_stir([&]() -> std::int32_t {
        if (data == nullptr || kek == nullptr) return -NULL_ERROR;
        return key_wrap_by_option(output, output_length, data, data_length, kek, kek_length, options, true,
                                  thread_generator_iv);
    });
}

int32_t CIPHER_KeyUnwrap(unsigned char* output, int32_t output_length, const unsigned char* data, int32_t data_length,
                         const unsigned char* kek, int32_t kek_length, uint32_t options) noexcept {
    return frame_record_negative_stir([&]() -> std::int32_t {
        if (data == nullptr || kek == nullptr) return -NULL_ERROR;
        return key_wrap_by_option(output, output_length, data, data_length, kek, kek_length, options, false,
                                  thread_generator_iv);
    });
}

}  // extern "C"
