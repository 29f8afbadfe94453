// Digests and MACs computed over an input of any length, a piece at a time.
//
// The C interface streams SHA-1, SHA-256 and MD5 only, and offers HMAC and
// CMAC in one call over the whole message. The tool therefore runs the
// digests and HMAC on the library's own digest cores, compiled into it
// (src/digest; the results are the library's, as the tests check against its
// one-call functions), and CMAC on the library's block ciphers through their
// exported CBC mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tool.hpp"

namespace qvtool {

class Stream {
public:
    virtual ~Stream() = default;
    virtual void update(const unsigned char* data, std::size_t n) = 0;
    // Writes size() bytes; the stream is done (and wiped) afterwards.
    virtual void finish(unsigned char* out) = 0;
    virtual std::size_t size() const = 0;
};

std::unique_ptr<Stream> digest_stream(const HashAlg& alg);
// HMAC with any digest but MD2, under a key of any length.
std::unique_ptr<Stream> hmac_stream(const HashAlg& alg, const unsigned char* key, std::size_t key_length);

// CMAC over AES (16-, 24-, 32-byte key, 16-byte MAC) or three-key Triple DES
// (24-byte key, 8-byte MAC).
enum class CmacCipher { aes128, aes192, aes256, tdea };
// Null, with the library's code in `code`, when the cipher refuses the key.
std::unique_ptr<Stream> cmac_stream(CmacCipher cipher, const unsigned char* key, int32_t& code);

}  // namespace qvtool
