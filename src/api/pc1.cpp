// The PC1_ exports: the stream cipher on bytes, on hex text and on files.
// Every call starts a fresh keystream from the key; they leave the thread's
// last error untouched.
#include <cstring>

#include "cipher/pc1.hpp"
#include "encode/hex.hpp"
#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

void pc1_once(std::uint8_t* output, const std::uint8_t* input, std::size_t length, const std::uint8_t* key,
              std::size_t key_length) {
    Pc1State state;
    WipeOnExit<Pc1State> wipe_state(state);
    pc1_setup(state, key, key_length);
    pc1_crypt(state, output, input, length);
}

// Streams the input through the keystream. Reads and writes are buffered
// (the output is what a byte-at-a-time pass would write); a read error is
// READ_ERROR rather than the end of the input, and a short write WRITE_ERROR.
std::int32_t pc1_file(const char* output_name, const char* input_name, const std::uint8_t* key,
                      std::size_t key_length) {
    // Creating the output would truncate the input before it is read.
    if (platform::same_file(output_name, input_name)) return BAD_PARAM_ERROR;
    platform::InputFile input(input_name, false);
    if (!input.is_open()) return OPEN_ERROR;
    platform::OutputFile output(output_name);
    if (!output.is_open()) return CREATE_ERROR;
    Pc1State state;
    WipeOnExit<Pc1State> wipe_state(state);
    pc1_setup(state, key, key_length);
    std::uint8_t buffer[4096];
    WipeOnExit<decltype(buffer)> wipe_buffer(buffer);
    std::int32_t rc = 0;
    for (std::size_t n; (n = input.read(buffer, sizeof buffer)) > 0;) {
        pc1_crypt(state, buffer, buffer, n);
        if (!output.write(buffer, n)) {
            rc = WRITE_ERROR;
            break;
        }
    }
    if (rc == 0 && input.failed()) rc = READ_ERROR;
    if (!output.close() && rc == 0) rc = WRITE_ERROR;
    return rc;
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

QV_API std::int32_t PC1_Bytes(unsigned char* output, const unsigned char* input, std::int32_t length,
                              const unsigned char* key, std::int32_t key_length) noexcept {
    if (length < 0 || key_length <= 0) return BAD_PARAM_ERROR;
    if (output == nullptr || input == nullptr || key == nullptr) return NULL_ERROR;
    pc1_once(output, input, static_cast<std::size_t>(length), key, static_cast<std::size_t>(key_length));
    return 0;
}

QV_API std::int32_t PC1_Hex(char* output, std::int32_t max_chars, const char* input_hex,
                            const char* key_hex) noexcept {
    // A buffer without room even for the NUL is refused as a missing one is,
    // as the other hex outputs of this kind refuse it; 0 holds the empty text.
    if (output == nullptr || max_chars < 0) return NULL_ERROR;
    if (input_hex == nullptr || *input_hex == '\0' || key_hex == nullptr || *key_hex == '\0')
        return BAD_PARAM_ERROR;
    // Each text must be an even number of hex digits and nothing else: a
    // skipped character or an odd last digit leaves fewer than (length + 1) / 2
    // bytes.
    const std::size_t n = (std::strlen(input_hex) + 1) / 2;
    const std::size_t k = (std::strlen(key_hex) + 1) / 2;
    SecureBuffer data(n);
    if (hex_decode_lenient(data.data(), n, input_hex) != n) return BAD_FORMAT_ERROR;
    SecureBuffer key(k);
    if (hex_decode_lenient(key.data(), k, key_hex) != k) return BAD_FORMAT_ERROR;
    pc1_once(data.data(), data.data(), n, key.data(), k);
    hex_encode(output, max_chars, data.data(), n, HexCase::upper);
    return 0;
}

// Neither file is deleted on an error; an existing output file is replaced.
QV_API std::int32_t PC1_File(const char* output_file, const char* input_file, const unsigned char* key,
                             std::int32_t key_length) noexcept {
    if (key_length <= 0 || output_file == nullptr || input_file == nullptr) return BAD_PARAM_ERROR;
    if (key == nullptr) return NULL_ERROR;
    return pc1_file(output_file, input_file, key, static_cast<std::size_t>(key_length));
}

}  // extern "C"
