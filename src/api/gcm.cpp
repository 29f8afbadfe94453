// The GCM_ exports: one-shot encryption and decryption with the key in every
// call, and the thread's key handle for many messages under one key. Each
// message call resets the thread's last error and records any nonzero result;
// an invalid handle is +64, every other failure a negated code. Nothing is
// written to the output or the tag before every check has passed.
#include <algorithm>
#include <cstring>

#include "err/memory.hpp"
#include "api/frame.hpp"
#include "gcm/gcm.hpp"
#include "local/thread_block.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

bool key_length_ok(std::int32_t n) { return n == 16 || n == 24 || n == 32; }

struct Message {
    const std::uint8_t* iv;
    std::int32_t iv_length;
    const std::uint8_t* input;
    std::int32_t input_length;
    const std::uint8_t* aad;
    std::int32_t aad_length;
};

// A null pointer with a nonzero length is a missing buffer; a negative length
// is refused outright, since it cannot be a length.
std::int32_t check_buffers(const Message& m) {
    if ((m.input == nullptr && m.input_length != 0) || (m.aad == nullptr && m.aad_length != 0))
        return -MISSING_POINTER_CODE;
    if (m.input_length < 0 || m.aad_length < 0) return -BAD_PARAM_ERROR;
    return 0;
}

std::int32_t check_iv(const Message& m) { return m.iv == nullptr || m.iv_length < 1 ? -BAD_IV_ERROR : 0; }

struct EncryptOut {
    std::uint8_t* output;
    std::int32_t output_length;
    std::uint8_t* tag;
    std::int32_t tag_length;
    // An output buffer counts only with a positive length.
    bool has_output() const { return output != nullptr && output_length > 0; }
};

// The checks on the output side before the key length (missing buffers, a
// tag buffer too short for a tag), and after it (an output shorter than the
// input).
// A negative output length: the keyed calls take it for 0 here; the one-shot
// call lets it pass these checks and refuses it with the room (below).
enum class NegativeOutput { as_zero, at_the_end };

std::int32_t check_encrypt_buffers(const EncryptOut& o, const Message& m, NegativeOutput negative) {
    const std::int32_t output_length =
        negative == NegativeOutput::as_zero && o.output_length < 0 ? 0 : o.output_length;
    // There must be something to produce, and ciphertext always needs room:
    // the tag would cover ciphertext that was never formed.
    if ((o.output == nullptr && o.tag == nullptr) || (output_length == 0 && o.tag_length == 0) ||
        (m.input_length != 0 && (o.output == nullptr || output_length == 0)))
        return -MISSING_POINTER_CODE;
    if (const std::int32_t rc = check_buffers(m); rc != 0) return rc;
    if (o.tag != nullptr && o.tag_length < 4) return -SHORT_BUF_ERROR;
    return 0;
}

std::int32_t check_encrypt_room(const EncryptOut& o, const Message& m) {
    if (m.input_length != 0 && o.output_length < 0) return -MISSING_POINTER_CODE;
    return o.has_output() && o.output_length < m.input_length ? -SHORT_BUF_ERROR : 0;
}

std::int32_t encrypt(GcmContext& ctx, const EncryptOut& o, const Message& m) {
    std::uint8_t tag[kGcmTag];
    gcm_encrypt(ctx, m.iv, static_cast<std::size_t>(m.iv_length), m.input, static_cast<std::size_t>(m.input_length),
                m.aad, static_cast<std::size_t>(m.aad_length), m.input_length > 0 ? o.output : nullptr, tag);
    if (o.tag != nullptr)
        std::memcpy(o.tag, tag, std::min(static_cast<std::size_t>(o.tag_length), kGcmTag));
    gcm_wipe_small(tag);
    return 0;
}

std::int32_t decrypt(GcmContext& ctx, std::uint8_t* output, const Message& m, const std::uint8_t* tag,
                     std::int32_t tag_length) {
    const int ok = gcm_decrypt(ctx, m.iv, static_cast<std::size_t>(m.iv_length), m.input,
                               static_cast<std::size_t>(m.input_length), tag, static_cast<std::size_t>(tag_length),
                               m.aad, static_cast<std::size_t>(m.aad_length), output);
    return ok ? 0 : -DECRYPT_ERROR;
}

// Wipes a one-shot key context on every path, as far as its key was written.
class WipeKeyOnExit {
public:
    explicit WipeKeyOnExit(GcmContext& ctx) : ctx_(ctx) { ctx_.table_bytes = sizeof ctx_.ghash_table; }
    ~WipeKeyOnExit() { gcm_wipe_key(ctx_); }
    WipeKeyOnExit(const WipeKeyOnExit&) = delete;
    WipeKeyOnExit& operator=(const WipeKeyOnExit&) = delete;

private:
    GcmContext& ctx_;
};

// The one-shot key context lives on the stack and is wiped on every path.
// Its table is neither cleared nor wiped beyond what the GHASH engine wrote
// (4 KiB of clearing would cost a short message more than its encryption).
template <class Body>
std::int32_t with_key(const std::uint8_t* key, std::int32_t key_length, const Message& m, Body&& body) {
    GcmContext ctx;
    WipeKeyOnExit wipe(ctx);
    const auto longest = static_cast<std::size_t>(std::max({m.iv_length, m.aad_length, m.input_length}));
    if (gcm_init_key_for(ctx, key, static_cast<std::size_t>(key_length), longest) != 0) return -BAD_KEY_LEN_ERROR;
    return body(ctx);
}

// The thread's key context when handle names it, else null.
GcmContext* keyed(std::int32_t handle) {
    ContextSlot<GcmContext>& s = thread_block_get().gcm;
    return slot_owns(s, handle) ? &s.context : nullptr;
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

int32_t GCM_Encrypt(unsigned char* output, int32_t output_length, unsigned char* tag, int32_t tag_length,
                    const unsigned char* input, int32_t input_length, const unsigned char* key, int32_t key_length,
                    const unsigned char* iv, int32_t iv_length, const unsigned char* aad, int32_t aad_length,
                    uint32_t) noexcept {
    return frame_record_any([&]() -> std::int32_t {
        const EncryptOut o{output, output_length, tag, tag_length};
        const Message m{iv, iv_length, input, input_length, aad, aad_length};
        if (key == nullptr || key_length == 0) return -BAD_KEY_ERROR;
        if (const std::int32_t rc = check_iv(m); rc != 0) return rc;
        if (const std::int32_t rc = check_encrypt_buffers(o, m, NegativeOutput::at_the_end); rc != 0) return rc;
        if (!key_length_ok(key_length)) return -BAD_KEY_LEN_ERROR;
        if (const std::int32_t rc = check_encrypt_room(o, m); rc != 0) return rc;
        return with_key(key, key_length, m, [&](GcmContext& ctx) { return encrypt(ctx, o, m); });
    });
}

int32_t GCM_Decrypt(unsigned char* output, int32_t output_length, const unsigned char* input, int32_t input_length,
                    const unsigned char* key, int32_t key_length, const unsigned char* iv, int32_t iv_length,
                    const unsigned char* aad, int32_t aad_length, const unsigned char* tag, int32_t tag_length,
                    uint32_t) noexcept {
    return frame_record_any([&]() -> std::int32_t {
        const Message m{iv, iv_length, input, input_length, aad, aad_length};
        if (key == nullptr || key_length == 0) return -BAD_KEY_ERROR;
        if (const std::int32_t rc = check_iv(m); rc != 0) return rc;
        if (output_length < input_length) return -SHORT_BUF_ERROR;
        if ((tag == nullptr && tag_length != 0) || (output == nullptr && input_length != 0))
            return -MISSING_POINTER_CODE;
        if (const std::int32_t rc = check_buffers(m); rc != 0) return rc;
        if (tag_length < 4) return -SHORT_BUF_ERROR;
        if (!key_length_ok(key_length)) return -BAD_KEY_LEN_ERROR;
        return with_key(key, key_length, m, [&](GcmContext& ctx) { return decrypt(ctx, output, m, tag, tag_length); });
    });
}

int32_t GCM_InitKey(const unsigned char* key, int32_t key_length, uint32_t) noexcept {
    return frame_stir([&]() -> std::int32_t {
        ContextSlot<GcmContext>& s = thread_block_get().gcm;
        const std::uint32_t previous = s.handle;
        s.handle = 0;  // the previous key is dead whatever follows
        wipe_object(s.context);
        error_reset();
        if (key == nullptr) return error_record(-BAD_KEY_ERROR), 0;
        if (!key_length_ok(key_length) || gcm_init_key(s.context, key, static_cast<std::size_t>(key_length)) != 0)
            return error_record(-BAD_KEY_LEN_ERROR), 0;
        s.handle = handle_next_nonzero(previous);
        return static_cast<std::int32_t>(s.handle);
    });
}

int32_t GCM_NextEncrypt(int32_t handle, unsigned char* output, int32_t output_length, unsigned char* tag,
                        int32_t tag_length, const unsigned char* input, int32_t input_length, const unsigned char* iv,
                        int32_t iv_length, const unsigned char* aad, int32_t aad_length) noexcept {
    return frame_record_any([&]() -> std::int32_t {
        GcmContext* ctx = keyed(handle);
        if (ctx == nullptr) return INVALID_HANDLE_ERROR;
        const EncryptOut o{output, output_length, tag, tag_length};
        const Message m{iv, iv_length, input, input_length, aad, aad_length};
        if (const std::int32_t rc = check_iv(m); rc != 0) return rc;
        if (const std::int32_t rc = check_encrypt_buffers(o, m, NegativeOutput::as_zero); rc != 0) return rc;
        if (const std::int32_t rc = check_encrypt_room(o, m); rc != 0) return rc;
        return encrypt(*ctx, o, m);
    });
}

int32_t GCM_NextDecrypt(int32_t handle, unsigned char* output, int32_t output_length, const unsigned char* input,
                        int32_t input_length, const unsigned char* iv, int32_t iv_length, const unsigned char* aad,
                        int32_t aad_length, const unsigned char* tag, int32_t tag_length) noexcept {
    return frame_record_any([&]() -> std::int32_t {
        GcmContext* ctx = keyed(handle);
        if (ctx == nullptr) return INVALID_HANDLE_ERROR;
        const Message m{iv, iv_length, input, input_length, aad, aad_length};
        if (const std::int32_t rc = check_iv(m); rc != 0) return rc;
        if (output == nullptr || output_length == 0 || (tag == nullptr && tag_length != 0))
            return -MISSING_POINTER_CODE;
        if (const std::int32_t rc = check_buffers(m); rc != 0) return rc;
        if (output_length < input_length) return -SHORT_BUF_ERROR;
        if (tag_length < 4) return -SHORT_BUF_ERROR;
        return decrypt(*ctx, output, m, tag, tag_length);
    });
}

int32_t GCM_FinishKey(int32_t handle) noexcept {
    return frame_stir([&]() -> std::int32_t {
        ContextSlot<GcmContext>& s = thread_block_get().gcm;
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        wipe_object(s.context);
        s.handle = 0;
        return 0;
    });
}

}  // extern "C"
