// The HASH_ and MAC_ exports: digests and MACs selected by an option word.
#include <cstring>

#include "cipher/cmac.hpp"
#include "digest/hash_option.hpp"
#include "encode/hex.hpp"
#include "err/memory.hpp"
#include "api/frame.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

// The recording frame of these exports, except that the BAD_PARAM_ERROR of
// their own argument checks is returned without being recorded.
template <class Body>
std::int32_t checked_frame(bool arguments_ok, Body&& body) {
    if (!arguments_ok) {
        // The reset still happens on a refused call, so an error left by an earlier call does not
        // outlive it.
        error_reset();
        return -BAD_PARAM_ERROR;
    }
    // The body runs only once the argument checks have passed, so the lambdas below may cast
    // lengths to size_t and call strlen without testing again.
    return frame_record_negative(static_cast<Body&&>(body));
}

// The hex-output rule over a raw result of `length` bytes (or a negated code).
std::int32_t hex_out(char* out, std::int32_t max_chars, const std::uint8_t* raw, std::int32_t length) {
    // A negated code passes straight through, so raw bytes that a failed call may not have filled
    // are not read.
    if (length < 0) return length;
    // A size query: a 32-byte digest answers 64, without the NUL. The digest has already been
    // computed by this point, so asking costs as much as hashing.
    if (out == nullptr || max_chars < 1) return 2 * length;
    return hex_encode(out, max_chars, raw, static_cast<std::size_t>(length), HexCase::lower);
}

// Null data is accepted only with length 0. Refusing negative lengths matters because -1 cast to
// size_t would become a huge count.
bool data_ok(const void* data, std::int32_t length) { return length >= 0 && (data != nullptr || length == 0); }

// Hashes into a local buffer of the largest digest size, so max_chars limits only the hex text and
// cannot make the digest itself fail for lack of room.
std::int32_t hash_hex(char* out, std::int32_t max_chars, const void* data, std::size_t n, std::uint32_t options) {
    std::uint8_t raw[kMaxDigestSize];
    const std::int32_t length = hash_by_option(raw, sizeof raw, data, n, options);
    const std::int32_t result = hex_out(out, max_chars, raw, length);
    // The wipe has to follow hex_out, which still reads raw; it also runs when hashing failed.
    wipe_bytes(raw, sizeof raw);
    return result;
}

// One option bit chooses between CMAC and HMAC. The whole option word is passed on, since the
// chosen function takes its algorithm from it.
std::int32_t mac_raw(std::uint8_t* out, std::int32_t out_len, const void* message, std::size_t message_len,
                     const void* key, std::size_t key_len, std::uint32_t options) {
    if (options & OPT_MAC_CMAC)
        return cmac_by_option(out, out_len, message, message_len, key, key_len, options);
    return hmac_by_option(out, out_len, message, message_len, key, key_len, options);
}

// Takes the same route as hash_hex, with mac_raw as the source, so a MAC follows the same
// size-query and error rules as a digest.
std::int32_t mac_hex(char* out, std::int32_t max_chars, const void* message, std::size_t message_len,
                     const void* key, std::size_t key_len, std::uint32_t options) {
    std::uint8_t raw[kMaxDigestSize];
    const std::int32_t length = mac_raw(raw, sizeof raw, message, message_len, key, key_len, options);
    const std::int32_t result = hex_out(out, max_chars, raw, length);
    wipe_bytes(raw, sizeof raw);
    return result;
}

// Decodes a whole hex text of even length into buf (text_len / 2 bytes);
// false when any character is not a hex digit.
bool decode_exact(SecureBuffer& buf, const char* text, std::size_t text_len) {
    // Empty text counts as decoded without calling the decoder. Otherwise the byte count must
    // match: "0a1b" has to yield exactly 2.
    return text_len == 0 || hex_decode_strict(buf.data(), buf.size(), text) == text_len / 2;
}

// The two faults have different codes: "abc" is INVALID_DATA_ERROR for its odd length, "zz" is
// BAD_FORMAT_ERROR for its characters. Empty text is valid and hashes zero bytes.
std::int32_t hash_hex_from_hex(char* out, std::int32_t max_chars, const char* data_hex, std::uint32_t options) {
    const std::size_t text_len = std::strlen(data_hex);
    if (text_len % 2 != 0) return -INVALID_DATA_ERROR;
    SecureBuffer data(text_len / 2);
    if (!decode_exact(data, data_hex, text_len)) return -BAD_FORMAT_ERROR;
    return hash_hex(out, max_chars, data.data(), data.size(), options);
}

// The key is checked completely before the message is looked at, so when both are bad the caller
// sees the key's error.
std::int32_t mac_hex_from_hex(char* out, std::int32_t max_chars, const char* message_hex, const char* key_hex,
                              std::uint32_t options) {
    const std::size_t key_text_len = std::strlen(key_hex);
    // At least one whole key byte is required, so an empty key text or a single digit is a length
    // error here.
    if (key_text_len < 2) return -BAD_KEY_LEN_ERROR;
    SecureBuffer key(key_text_len / 2);  // wiped on every path
    // An odd key is a format error, unlike an odd message below. Testing parity first keeps
    // decode_exact to even lengths; "abc" would have only a 1-byte buffer.
    if (key_text_len % 2 != 0 || !decode_exact(key, key_hex, key_text_len)) return -BAD_FORMAT_ERROR;
    const std::size_t message_text_len = std::strlen(message_hex);
    if (message_text_len % 2 != 0) return -INVALID_DATA_ERROR;
    SecureBuffer message(message_text_len / 2);
    if (!decode_exact(message, message_hex, message_text_len)) return -BAD_FORMAT_ERROR;
    return mac_hex(out, max_chars, message.data(), message.size(), key.data(), key.size(), options);
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

// Writes the raw digest straight into the caller's buffer. Output and its length are not checked
// here but handed to hash_by_option.
int32_t HASH_Bytes(unsigned char* output, int32_t output_length, const void* data, int32_t data_length,
                   uint32_t options) noexcept {
    return checked_frame(data_ok(data, data_length), [&] {
        return hash_by_option(output, output_length, data, static_cast<std::size_t>(data_length), options);
    });
}

// An empty name is refused like a null one, so neither reaches the file code nor is recorded as
// the last error.
int32_t HASH_File(unsigned char* output, int32_t output_length, const char* file_name, uint32_t options) noexcept {
    return checked_frame(file_name != nullptr && file_name[0] != '\0',
                         [&] { return hash_file_by_option(output, output_length, file_name, options); });
}

int32_t HASH_HexFromBytes(char* output, int32_t max_chars, const void* data, int32_t data_length,
                          uint32_t options) noexcept {
    return checked_frame(data_ok(data, data_length), [&] {
        return hash_hex(output, max_chars, data, static_cast<std::size_t>(data_length), options);
    });
}

int32_t HASH_HexFromFile(char* output, int32_t max_chars, const char* file_name, uint32_t options) noexcept {
    return checked_frame(file_name != nullptr && file_name[0] != '\0', [&] {
        // Mirrors hash_hex with a file as the source; a size query therefore also goes through the
        // full file hash call.
        std::uint8_t raw[kMaxDigestSize];
        const std::int32_t length = hash_file_by_option(raw, sizeof raw, file_name, options);
        const std::int32_t result = hex_out(output, max_chars, raw, length);
        wipe_bytes(raw, sizeof raw);
        return result;
    });
}

int32_t HASH_HexFromHex(char* output, int32_t max_chars, const char* data_hex, uint32_t options) noexcept {
    return checked_frame(data_hex != nullptr, [&] { return hash_hex_from_hex(output, max_chars, data_hex, options); });
}

// The key pointer must be non-null even when key_length is 0, whereas the message may be null if
// it is empty.
int32_t MAC_Bytes(unsigned char* output, int32_t output_length, const void* message, int32_t message_length,
                  const void* key, int32_t key_length, uint32_t options) noexcept {
    return checked_frame(data_ok(message, message_length) && key != nullptr && key_length >= 0, [&] {
        return mac_raw(output, output_length, message, static_cast<std::size_t>(message_length), key,
                       static_cast<std::size_t>(key_length), options);
    });
}

int32_t MAC_HexFromBytes(char* output, int32_t max_chars, const void* message, int32_t message_length,
                         const void* key, int32_t key_length, uint32_t options) noexcept {
    return checked_frame(data_ok(message, message_length) && key != nullptr && key_length >= 0, [&] {
        return mac_hex(output, max_chars, message, static_cast<std::size_t>(message_length), key,
                       static_cast<std::size_t>(key_length), options);
    });
}

// Only null texts are refused unrecorded here. An empty key text passes this check, fails in
// mac_hex_from_hex with BAD_KEY_LEN_ERROR, and is recorded.
int32_t MAC_HexFromHex(char* output, int32_t max_chars, const char* message_hex, const char* key_hex,
                       uint32_t options) noexcept {
    return checked_frame(message_hex != nullptr && key_hex != nullptr,
                         [&] { return mac_hex_from_hex(output, max_chars, message_hex, key_hex, options); });
}

}  // extern "C"
