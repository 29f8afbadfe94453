// OpenSSL's side of the MAC rows (HMAC and CMAC), through EVP_MAC.
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>

#include "side_by_side/harness.hpp"

namespace qvbench {

namespace {

// State shared by `op` and `output` of one OpenSSL MAC row. `len` stays 0 until a final writes it,
// so reading the output before that gives no bytes.
struct EvpMac {
    Owned<EVP_MAC, EVP_MAC_free> mac;
    Owned<EVP_MAC_CTX, EVP_MAC_CTX_free> ctx;
    Bytes in;
    unsigned char out[EVP_MAX_MD_SIZE];
    std::size_t len = 0;
};

}  // namespace

// The returned Side keeps the pointers, not copies, so the strings must live until it has run and
// the key until the last op.
Side openssl_mac(const char* mac, const char* param, const char* value, const unsigned char* key,
                 std::size_t key_len, std::size_t n) {
    return [=] {
        auto s = std::make_shared<EvpMac>();
        s->mac.reset(EVP_MAC_fetch(nullptr, mac, nullptr));
        require(s->mac != nullptr, mac);
        s->ctx.reset(EVP_MAC_CTX_new(s->mac.get()));
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(param, const_cast<char*>(value), 0),
                               OSSL_PARAM_construct_end()};
        // The digest or cipher name is set before the first init, because the key can't be
        // processed without it.
        require(s->ctx && EVP_MAC_CTX_set_params(s->ctx.get(), params) == 1, value);
        s->in = message(n);
        return Prepared{[s, key, key_len] {
                            // Init with the key restarts the MAC, which lets one context serve
                            // every op.
                            EVP_MAC_init(s->ctx.get(), key, key_len, nullptr);
                            EVP_MAC_update(s->ctx.get(), s->in.data(), s->in.size());
                            EVP_MAC_final(s->ctx.get(), s->out, &s->len, sizeof s->out);
                        },
                        [s] { return Bytes(s->out, s->out + s->len); }};
    };
}

}  // namespace qvbench
