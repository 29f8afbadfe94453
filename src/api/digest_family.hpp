// The eleven functions of a digest family (SHA1_, SHA2_, MD5_), written once
// over a digest's traits and its slot in the ThreadBlock. Each export of a
// family is a one-line call into this template, in the plain frame: the
// thread's last error is neither reset nor set.
#pragma once
#include <cstdint>
#include <cstring>

#include "digest/digest_traits.hpp"
#include "digest/file_absorb.hpp"
#include "digest/hmac.hpp"
#include "encode/hex.hpp"
#include "err/memory.hpp"
#include "local/thread_block.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"

namespace quelvor {

template <class D, ContextSlot<typename D::Context> ThreadBlock::*Slot>
struct DigestFamily {
    using Context = typename D::Context;
    static constexpr std::int32_t kHexChars = 2 * D::kSize;

    static ContextSlot<Context>& slot() { return thread_block_get().*Slot; }

    // Digest bytes in lower-case hex; a null output writes nothing.
    static void write_hex(char* out, const std::uint8_t* digest) {
        hex_encode(out, kHexChars, digest, D::kSize, HexCase::lower);
    }

    // Opens (or restarts) the thread's context; the previous handle dies.
    static std::int32_t init() {
        ContextSlot<Context>& s = slot();
        D::init(s.context);
        s.handle = handle_next_nonzero(s.handle);
        return static_cast<std::int32_t>(s.handle);
    }

    static std::int32_t add_bytes(std::int32_t handle, const std::uint8_t* data, std::int32_t length) {
        ContextSlot<Context>& s = slot();
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        if (length < 0 || (data == nullptr && length > 0)) return BAD_PARAM_ERROR;
        if (length > 0) D::update(s.context, data, static_cast<std::size_t>(length));
        return 0;
    }

    // The string is measured before the handle is checked.
    static std::int32_t add_string(std::int32_t handle, const char* text) {
        if (text == nullptr) return BAD_PARAM_ERROR;
        const std::size_t n = std::strlen(text);
        ContextSlot<Context>& s = slot();
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        if (n != 0) D::update(s.context, text, n);
        return 0;
    }

    // Finishes the digest and closes the context, even with a null output.
    static std::int32_t hex_digest(char* out, std::int32_t handle) {
        ContextSlot<Context>& s = slot();
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        std::uint8_t digest[D::kSize];
        D::final(digest, s.context);
        s.handle = 0;
        write_hex(out, digest);
        wipe_bytes(digest, sizeof digest);
        return 0;
    }

    static std::int32_t reset(std::int32_t handle) {
        ContextSlot<Context>& s = slot();
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        wipe_object(s.context);
        s.handle = 0;
        return 0;
    }

    static void hash(std::uint8_t* out, const void* data, std::size_t n) {
        Context c;
        D::init(c);
        if (n != 0) D::update(c, data, n);
        D::final(out, c);
    }

    static std::int32_t bytes_hash(std::uint8_t* out, const std::uint8_t* data, std::int32_t length) {
        if (length < 0 || (data == nullptr && length > 0) || out == nullptr) return BAD_PARAM_ERROR;
        hash(out, data, static_cast<std::size_t>(length));
        return 0;
    }

    static std::int32_t bytes_hex_hash(char* out, const std::uint8_t* data, std::int32_t length) {
        if (length < 0 || (data == nullptr && length > 0)) return BAD_PARAM_ERROR;
        std::uint8_t digest[D::kSize];
        hash(digest, data, static_cast<std::size_t>(length));
        write_hex(out, digest);
        return 0;
    }

    static std::int32_t string_hex_hash(char* out, const char* text) {
        if (text == nullptr) return BAD_PARAM_ERROR;
        std::uint8_t digest[D::kSize];
        hash(digest, text, std::strlen(text));
        write_hex(out, digest);
        return 0;
    }

    // Mode "t..." or "T..." reads the file as text; anything else as binary.
    static std::int32_t file_hex_hash(char* out, const char* file_name, const char* mode) {
        if (file_name == nullptr || mode == nullptr) return BAD_PARAM_ERROR;
        platform::InputFile file(file_name, mode[0] == 't' || mode[0] == 'T');
        if (!file.is_open()) return OPEN_ERROR;
        Context c;
        D::init(c);
        const bool complete =
            file_absorb(file, [&](const std::uint8_t* chunk, std::size_t n) { D::update(c, chunk, n); });
        std::uint8_t digest[D::kSize];
        D::final(digest, c);
        if (!complete) return READ_ERROR;
        write_hex(out, digest);
        return 0;
    }

    static std::int32_t hmac_bytes(char* out, const std::uint8_t* data, std::int32_t data_len, const std::uint8_t* key,
                                   std::int32_t key_len) {
        if (data_len < 0 || key_len < 0) return BAD_PARAM_ERROR;
        if ((data == nullptr && data_len > 0) || (key == nullptr && key_len > 0)) return BAD_PARAM_ERROR;
        std::uint8_t mac[D::kSize];
        hmac<D>(mac, data, static_cast<std::size_t>(data_len), key, static_cast<std::size_t>(key_len));
        write_hex(out, mac);
        wipe_bytes(mac, sizeof mac);
        return 0;
    }

    // Both texts are read leniently: anything but hex digits is skipped.
    static std::int32_t hmac_hex(char* out, const char* data_hex, const char* key_hex) {
        if (data_hex == nullptr || key_hex == nullptr) return BAD_PARAM_ERROR;
        SecureBuffer data((std::strlen(data_hex) + 1) / 2);
        SecureBuffer key((std::strlen(key_hex) + 1) / 2);
        const std::size_t data_len = hex_decode_lenient(data.data(), data.size(), data_hex);
        const std::size_t key_len = hex_decode_lenient(key.data(), key.size(), key_hex);
        std::uint8_t mac[D::kSize];
        hmac<D>(mac, data.data(), data_len, key.data(), key_len);
        write_hex(out, mac);
        wipe_bytes(mac, sizeof mac);
        return 0;
    }
};

}  // namespace quelvor
