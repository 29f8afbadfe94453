// CIPHER_KeyWrap and CIPHER_KeyUnwrap: a count or a negated error code, the
// thread's last error reset first and any failure recorded.
#include "cipher/keywrap.hpp"
#include "frame/frame.hpp"
#include "quelvor.h"

using namespace quelvor;

extern "C" {

int32_t CIPHER_KeyWrap(unsigned char* output, int32_t output_length, const unsigned char* data, int32_t data_length,
                       const unsigned char* kek, int32_t kek_length, uint32_t options) noexcept {
    return frame_record_negative_stir([&]() -> std::int32_t {
        if (data == nullptr || kek == nullptr) return -NULL_ERROR;
        return key_wrap_by_option(output, output_length, data, data_length, kek, kek_length, options, true);
    });
}

int32_t CIPHER_KeyUnwrap(unsigned char* output, int32_t output_length, const unsigned char* data, int32_t data_length,
                         const unsigned char* kek, int32_t kek_length, uint32_t options) noexcept {
    return frame_record_negative_stir([&]() -> std::int32_t {
        if (data == nullptr || kek == nullptr) return -NULL_ERROR;
        return key_wrap_by_option(output, output_length, data, data_length, kek, kek_length, options, false);
    });
}

}  // extern "C"
