// The thirteen functions of a block-cipher family (Bytes, BytesMode, Hex,
// HexMode, B64Mode, File, FileHex, Init, InitHex, Update, UpdateHex, Final,
// InitError), written once over a family's traits. Each export is a one-line
// call into this template, in the plain frame: the thread's last error is
// neither reset nor set. Every check runs before anything is written.
//
// A family's traits F provide:
//   using Context = ...;                      the cipher context of the mode layer
//   static constexpr std::size_t kBlock;      the block length B (the IV length)
//   static constexpr std::size_t kMaxTextKey; bytes of a decoded text key kept
//   static constexpr CipherSlot<Context> ThreadBlock::* kSlot;
//   static constexpr FamilyRules kRules;      the family's differences
//   static bool key_length_ok(std::size_t n); for keys given as text
//   static std::int32_t init(Context&, std::int32_t mode, const std::uint8_t* key,
//                            std::size_t key_length, const std::uint8_t* iv, std::uint32_t encrypt);
//   static std::int32_t transform(Context&, std::uint8_t* out, const std::uint8_t* in, std::size_t n);
//   static void wipe(Context&);
// Byte keys come with their length from the export (a fixed-key family passes
// its own; a variable-key family passes the caller's).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/modes.hpp"
#include "encode/base64.hpp"
#include "encode/hex.hpp"
#include "err/memory.hpp"
#include "local/thread_block.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"

namespace quelvor {

struct FamilyRules {
    // B64Mode reports missing or empty arguments as NULL_ERROR (not BAD_PARAM_ERROR).
    bool b64_missing_is_null = false;
    // Bytes and BytesMode test the mode string before everything else
    // (missing: NULL_ERROR; unrecognised: BAD_MODE_ERROR, even without an IV).
    bool bytes_mode_first = false;
};

inline bool text_missing(const char* s) { return s == nullptr || s[0] == '\0'; }

// The output file must not be the input: opening it for writing (and deleting
// it first) would destroy the data before it is read.
inline bool output_is_input(const char* output_name, const char* input_name) {
    return platform::same_file(output_name, input_name);
}

// How run_file_stream treats the output after an error.
struct FileOutputRules {
    bool delete_on_error;   // remove the output again after any error
    bool close_error_wins;  // a failed close is WRITE_ERROR whatever the stream gave
};

// Runs a file stream from an opened input into a created output. Returns
// OPEN_ERROR, CREATE_ERROR, the stream's code, or WRITE_ERROR when the output
// cannot be closed (after a good stream, or always with close_error_wins).
template <class Stream>
std::int32_t run_file_stream(const char* output_name, const char* input_name, FileOutputRules rules,
                             Stream&& stream) {
    platform::InputFile input(input_name, false);
    if (!input.is_open()) return OPEN_ERROR;
    platform::OutputFile output(output_name);
    if (!output.is_open()) return CREATE_ERROR;
    std::int32_t rc = stream(input, output);
    if (!output.close() && (rc == 0 || rules.close_error_wins)) rc = WRITE_ERROR;
    if (rc != 0 && rules.delete_on_error) platform::file_remove(output_name);
    return rc;
}

// The end of every Init: records the result in the slot; a failure leaves the
// slot empty with its context wiped, a success draws the new handle (never 0,
// never the previous one).
template <class Slot, class Wipe>
std::int32_t slot_open(Slot& s, std::uint32_t previous, std::int32_t rc, Wipe&& wipe) {
    s.init_error = static_cast<std::uint32_t>(rc);
    if (rc != 0) {
        wipe(s.context);
        return 0;
    }
    s.handle = handle_next_nonzero(previous);
    return static_cast<std::int32_t>(s.handle);
}

// Decodes a hex text (strictly), lets `transform` work on the bytes in place
// and, when it succeeds, writes the result back over the text in upper-case
// hex, the same number of characters. BAD_FORMAT_ERROR for a text that does
// not decode; on any error the text stays as it was.
template <class Transform>
std::int32_t transform_hex_in_place(char* text, Transform&& transform) {
    const std::size_t chars = std::strlen(text);
    SecureBuffer data(chars / 2 + 1);
    const std::size_t n = hex_decode_strict(data.data(), data.size(), text);
    if (n == 0) return BAD_FORMAT_ERROR;
    const std::int32_t rc = transform(data.data(), n);
    if (rc == 0) hex_encode(text, static_cast<std::int32_t>(chars), data.data(), n, HexCase::upper);
    return rc;
}

template <class F>
struct CipherFamily {
    using Context = typename F::Context;
    using Slot = CipherSlot<Context>;
    static constexpr std::size_t B = F::kBlock;

    static Slot& slot() { return thread_block_get().*F::kSlot; }

    // ---- One-shot functions. ----

    static std::int32_t bytes_mode(std::uint8_t* out, const std::uint8_t* in, std::int32_t length,
                                   const std::uint8_t* key, std::size_t key_length, std::uint32_t encrypt,
                                   const char* mode, const std::uint8_t* iv) {
        if (F::kRules.bytes_mode_first) {
            if (mode == nullptr) return NULL_ERROR;
            if (parse_mode(mode) < 0) return BAD_MODE_ERROR;
        }
        if (out == nullptr || in == nullptr || key == nullptr || mode == nullptr) return NULL_ERROR;
        if (length < 0) return BAD_PARAM_ERROR;
        Context ctx;
        WipeOnExit<Context> wipe_ctx(ctx);
        const std::int32_t rc = F::init(ctx, parse_mode(mode), key, key_length, iv, encrypt);
        if (rc != 0) return rc;
        return F::transform(ctx, out, in, static_cast<std::size_t>(length));
    }

    static std::int32_t hex_mode(char* out, const char* in, const char* key_hex, std::uint32_t encrypt,
                                 const char* mode, const char* iv_hex) {
        if (out == nullptr || text_missing(in) || text_missing(key_hex) || text_missing(mode)) return BAD_PARAM_ERROR;
        const std::int32_t m = parse_mode(mode);
        if (m < 0) return BAD_MODE_ERROR;
        std::uint8_t iv[B];
        WipeOnExit<std::uint8_t[B]> wipe_iv(iv);
        if (m != static_cast<std::int32_t>(kModeEcb) &&
            (text_missing(iv_hex) || hex_decode_strict(iv, B, iv_hex) != B))
            return BAD_IV_ERROR;
        const std::size_t chars = std::strlen(in);
        if (chars < 2) return TOO_SHORT_ERROR;
        SecureBuffer data(chars / 2);
        const std::size_t n = hex_decode_strict(data.data(), data.size(), in);
        if (n == 0) return BAD_FORMAT_ERROR;
        std::uint8_t key[F::kMaxTextKey];
        WipeOnExit<std::uint8_t[F::kMaxTextKey]> wipe_key(key);
        const std::size_t key_length = hex_decode_strict(key, sizeof key, key_hex);
        if (key_length == 0) return BAD_KEY_ERROR;
        if (!F::key_length_ok(key_length)) return BAD_KEY_LEN_ERROR;
        const std::int32_t rc = transform_once(data.data(), n, key, key_length, encrypt, m, iv);
        if (rc == 0) hex_encode(out, static_cast<std::int32_t>(2 * n), data.data(), n, HexCase::upper);
        return rc;
    }

    // The result replaces the input text in a buffer of the input's length
    // plus one: the limit passed to the encoder is the input's length, so the
    // NUL fits; a result that would not fit in it (an input without its
    // padding) is SHORT_BUF_ERROR rather than a cut text.
    static std::int32_t b64_mode(char* out, const char* in, const char* key_b64, std::uint32_t encrypt,
                                 const char* mode, const char* iv_b64) {
        if (out == nullptr || text_missing(in) || text_missing(key_b64) || text_missing(mode))
            return F::kRules.b64_missing_is_null ? NULL_ERROR : BAD_PARAM_ERROR;
        const std::int32_t m = parse_mode(mode);
        if (m < 0) return BAD_MODE_ERROR;
        std::uint8_t iv[B];
        WipeOnExit<std::uint8_t[B]> wipe_iv(iv);
        if (m != static_cast<std::int32_t>(kModeEcb)) {
            if (text_missing(iv_b64) || base64_decode_count(iv_b64) != B) return BAD_IV_ERROR;
            base64_decode(iv, B, iv_b64);
        }
        const std::size_t chars = std::strlen(in);
        SecureBuffer data((chars + 3) / 4 * 3 + 1);
        const std::size_t n = base64_decode(data.data(), data.size(), in);
        if (n == 0) return BAD_FORMAT_ERROR;
        std::uint8_t key[F::kMaxTextKey];
        WipeOnExit<std::uint8_t[F::kMaxTextKey]> wipe_key(key);
        const std::size_t key_length = base64_decode_count(key_b64);
        if (key_length == 0) return BAD_KEY_ERROR;
        if (!F::key_length_ok(key_length) || key_length > sizeof key) return BAD_KEY_LEN_ERROR;
        base64_decode(key, sizeof key, key_b64);
        if ((n + 2) / 3 * 4 > chars) return SHORT_BUF_ERROR;
        const std::int32_t rc = transform_once(data.data(), n, key, key_length, encrypt, m, iv);
        if (rc == 0) base64_encode(out, static_cast<std::int32_t>(chars), data.data(), n);
        return rc;
    }

    // Deletes an older output file first (also when a later check fails), and
    // the output again after any error once both files are open.
    static std::int32_t file(const char* out_name, const char* in_name, const std::uint8_t* key,
                             std::size_t key_length, std::uint32_t encrypt, const char* mode, const std::uint8_t* iv) {
        if (text_missing(out_name) || text_missing(in_name) || text_missing(mode)) return BAD_PARAM_ERROR;
        if (key == nullptr) return NULL_ERROR;
        if (output_is_input(out_name, in_name)) return BAD_PARAM_ERROR;
        platform::file_remove(out_name);
        const std::int32_t m = parse_mode(mode);
        if (m < 0) return BAD_MODE_ERROR;
        Context ctx;
        WipeOnExit<Context> wipe_ctx(ctx);
        const std::int32_t rc = F::init(ctx, m, key, key_length, iv, encrypt);
        if (rc != 0) return rc;
        return run_file_stream(out_name, in_name, {true, false}, [&](platform::InputFile& i, platform::OutputFile& o) {
            return encrypt ? file_encrypt_stream<Context>(ctx, i, o, F::transform, B)
                           : file_decrypt_stream<Context>(ctx, i, o, F::transform, B);
        });
    }

    static std::int32_t file_hex(const char* out_name, const char* in_name, const char* key_hex, std::uint32_t encrypt,
                                 const char* mode, const char* iv_hex) {
        if (text_missing(out_name) || text_missing(in_name) || text_missing(mode)) return BAD_PARAM_ERROR;
        std::uint8_t iv[B];
        WipeOnExit<std::uint8_t[B]> wipe_iv(iv);
        const bool needs_iv = parse_mode(mode) != static_cast<std::int32_t>(kModeEcb);
        if (needs_iv) {
            if (text_missing(iv_hex)) return BAD_PARAM_ERROR;
            if (hex_decode_strict(iv, B, iv_hex) != B) return BAD_IV_ERROR;
        }
        if (text_missing(key_hex)) return BAD_PARAM_ERROR;
        std::uint8_t key[F::kMaxTextKey];
        WipeOnExit<std::uint8_t[F::kMaxTextKey]> wipe_key(key);
        const std::size_t key_length = hex_decode_strict(key, sizeof key, key_hex);
        if (key_length == 0) return BAD_KEY_ERROR;
        if (!F::key_length_ok(key_length)) return BAD_KEY_LEN_ERROR;
        return file(out_name, in_name, key, key_length, encrypt, mode, needs_iv ? iv : nullptr);
    }

    // ---- Streaming through the thread's slot. ----

    static std::int32_t init(const std::uint8_t* key, std::size_t key_length, std::uint32_t encrypt, const char* mode,
                             const std::uint8_t* iv) {
        Slot& s = slot();
        const std::uint32_t previous = s.handle;
        s.handle = 0;  // the context opened before is dead, whatever follows
        std::int32_t rc;
        const std::int32_t m = parse_mode(mode);
        if (key == nullptr) rc = BAD_KEY_ERROR;
        else if (m < 0) rc = BAD_MODE_ERROR;
        else if (m != static_cast<std::int32_t>(kModeEcb) && iv == nullptr) rc = BAD_IV_ERROR;
        else rc = F::init(s.context, m, key, key_length, iv, encrypt);
        return open(s, previous, rc);
    }

    static std::int32_t init_hex(const char* key_hex, std::uint32_t encrypt, const char* mode, const char* iv_hex) {
        Slot& s = slot();
        const std::uint32_t previous = s.handle;
        s.handle = 0;
        std::uint8_t iv[B];
        std::uint8_t key[F::kMaxTextKey];
        WipeOnExit<std::uint8_t[B]> wipe_iv(iv);
        WipeOnExit<std::uint8_t[F::kMaxTextKey]> wipe_key(key);
        const std::int32_t m = parse_mode(mode);
        std::int32_t rc = 0;
        std::size_t key_length = 0;
        if (text_missing(key_hex) || text_missing(mode)) rc = BAD_PARAM_ERROR;
        else if (m < 0) rc = BAD_MODE_ERROR;
        else if (m != static_cast<std::int32_t>(kModeEcb) &&
                 (text_missing(iv_hex) || hex_decode_strict(iv, B, iv_hex) != B))
            rc = BAD_IV_ERROR;
        else if ((key_length = hex_decode_strict(key, sizeof key, key_hex)) == 0) rc = BAD_KEY_ERROR;
        else if (!F::key_length_ok(key_length)) rc = BAD_KEY_LEN_ERROR;
        else rc = F::init(s.context, m, key, key_length, m == static_cast<std::int32_t>(kModeEcb) ? nullptr : iv, encrypt);
        return open(s, previous, rc);
    }

    static std::int32_t update(std::int32_t handle, std::uint8_t* data, std::int32_t length) {
        if (data == nullptr) return NULL_ERROR;
        if (length < 0) return BAD_PARAM_ERROR;
        Slot& s = slot();
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        return F::transform(s.context, data, data, static_cast<std::size_t>(length));
    }

    static std::int32_t update_hex(std::int32_t handle, char* text) {
        if (text_missing(text)) return BAD_PARAM_ERROR;
        Slot& s = slot();
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        return transform_hex_in_place(text, [&](std::uint8_t* data, std::size_t n) {
            return F::transform(s.context, data, data, n);
        });
    }

    static std::int32_t final(std::int32_t handle) {
        Slot& s = slot();
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        F::wipe(s.context);
        s.handle = 0;
        return 0;
    }

    static std::int32_t init_error() { return static_cast<std::int32_t>(slot().init_error); }

private:
    static std::int32_t transform_once(std::uint8_t* data, std::size_t n, const std::uint8_t* key,
                                       std::size_t key_length, std::uint32_t encrypt, std::int32_t mode,
                                       const std::uint8_t* iv) {
        Context ctx;
        WipeOnExit<Context> wipe_ctx(ctx);
        const std::int32_t rc = F::init(ctx, mode, key, key_length, mode == 0 ? nullptr : iv, encrypt);
        return rc != 0 ? rc : F::transform(ctx, data, data, n);
    }

    static std::int32_t open(Slot& s, std::uint32_t previous, std::int32_t rc) {
        return slot_open(s, previous, rc, F::wipe);
    }
};

}  // namespace quelvor
