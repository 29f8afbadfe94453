// The AES_ family: Rijndael with key and block lengths of 128, 192 or 256 bits
// chosen per call, ECB and CBC only, on the variable-block engine. Its byte,
// hex and streaming functions transform the whole blocks and leave a trailing
// partial block as it was; its files are padded to the key length. Its slot is
// apart from the fixed-key AES families'.
#include <cstring>

#include "api/cipher_family.hpp"
#include "cipher/rijndael.hpp"

namespace quelvor {

namespace {

using Slot = CipherSlot<RijndaelContext>;

Slot& slot() { return thread_block_get().rijndael; }

void wipe(RijndaelContext& ctx) { rijndael_wipe(&ctx); }

// Key bytes for a number of key bits; 0 (refused by the engine) for anything
// but 128, 192 and 256.
std::size_t key_bytes(std::int32_t key_bits) {
    return key_bits == 128 || key_bits == 192 || key_bits == 256 ? static_cast<std::size_t>(key_bits / 8) : 0;
}

// The IV length a text must decode to; block lengths the engine refuses
// later still need an IV text of blockBits / 8 bytes here.
std::size_t iv_bytes(std::int32_t block_bits) { return block_bits > 0 ? static_cast<std::size_t>(block_bits / 8) : 0; }

std::int32_t bytes_mode(std::uint8_t* out, const std::uint8_t* in, std::int32_t length, const std::uint8_t* key,
                        std::int32_t key_bits, std::int32_t block_bits, std::uint32_t encrypt, const char* mode,
                        const std::uint8_t* iv) {
    if (out == nullptr || in == nullptr || key == nullptr || mode == nullptr) return NULL_ERROR;
    if (length < 0) return BAD_PARAM_ERROR;
    RijndaelContext ctx;
    WipeOnExit<RijndaelContext> wipe_ctx(ctx);
    const std::int32_t rc = rijndael_init(ctx, parse_mode(mode), key, key_bytes(key_bits), block_bits, iv, encrypt);
    if (rc != 0) return rc;
    return rijndael_transform(ctx, out, in, static_cast<std::size_t>(length));
}

std::int32_t hex_mode(char* out, const char* in, const char* key_hex, std::int32_t key_bits, std::int32_t block_bits,
                      std::uint32_t encrypt, const char* mode, const char* iv_hex) {
    if (out == nullptr || text_missing(in) || text_missing(key_hex) || text_missing(mode)) return BAD_PARAM_ERROR;
    const std::int32_t m = parse_mode(mode);
    if (m < 0) return BAD_MODE_ERROR;
    std::uint8_t iv[32];
    std::uint8_t key[32];
    WipeOnExit<std::uint8_t[32]> wipe_iv(iv);
    WipeOnExit<std::uint8_t[32]> wipe_key(key);
    if (m != 0 && (text_missing(iv_hex) || hex_decode_strict(iv, sizeof iv, iv_hex) != iv_bytes(block_bits)))
        return BAD_IV_ERROR;
    const std::size_t key_length = hex_decode_strict(key, sizeof key, key_hex);
    if (key_length == 0 || key_length != key_bytes(key_bits)) return BAD_KEY_LEN_ERROR;
    const std::size_t chars = std::strlen(in);
    if (chars < 32) return TOO_SHORT_ERROR;
    SecureBuffer data(chars / 2);
    const std::size_t n = hex_decode_strict(data.data(), data.size(), in);
    if (n == 0) return BAD_FORMAT_ERROR;
    RijndaelContext ctx;
    WipeOnExit<RijndaelContext> wipe_ctx(ctx);
    std::int32_t rc = rijndael_init(ctx, m, key, key_length, block_bits, m == 0 ? nullptr : iv, encrypt);
    if (rc == 0) rc = rijndael_transform(ctx, data.data(), data.data(), n);
    if (rc == 0) hex_encode(out, static_cast<std::int32_t>(2 * n), data.data(), n, HexCase::upper);
    return rc;
}

// Files in units of U = key length bytes. Encryption pads the last unit with
// U - n bytes of value U - n (1 to U bytes, always). Decryption holds the last
// unit back and removes as many bytes as its last byte says; a last byte above
// U writes the whole unit and is DECRYPT_ERROR. A tail shorter than a unit is
// BAD_LENGTH_ERROR; a read error is READ_ERROR.
std::int32_t unit_encrypt(RijndaelContext& ctx, platform::InputFile& in, platform::OutputFile& out, std::size_t u) {
    std::uint8_t unit[32];
    WipeOnExit<std::uint8_t[32]> wipe_unit(unit);
    std::size_t n;
    while ((n = in.read(unit, u)) == u) {
        rijndael_transform(ctx, unit, unit, u);
        if (!out.write(unit, u)) return WRITE_ERROR;
    }
    if (in.failed()) return READ_ERROR;
    std::memset(unit + n, static_cast<int>(u - n), u - n);
    rijndael_transform(ctx, unit, unit, u);
    return out.write(unit, u) ? 0 : WRITE_ERROR;
}

std::int32_t unit_decrypt(RijndaelContext& ctx, platform::InputFile& in, platform::OutputFile& out, std::size_t u) {
    std::uint8_t unit[32], held[32];
    WipeOnExit<std::uint8_t[32]> wipe_unit(unit);
    WipeOnExit<std::uint8_t[32]> wipe_held(held);
    bool holding = false;
    std::size_t n;
    while ((n = in.read(unit, u)) == u) {
        if (holding && !out.write(held, u)) return WRITE_ERROR;
        rijndael_transform(ctx, held, unit, u);
        holding = true;
    }
    if (in.failed()) return READ_ERROR;
    if (!holding) return TOO_SHORT_ERROR;
    if (n != 0) return BAD_LENGTH_ERROR;
    const std::size_t p = held[u - 1];
    if (p > u) return out.write(held, u) ? DECRYPT_ERROR : WRITE_ERROR;
    return out.write(held, u - p) ? 0 : WRITE_ERROR;
}

// The mode is its first character: C or c is CBC (so "CTR" too), E or e ECB.
std::int32_t file_mode(const char* mode) {
    switch (mode[0]) {
        case 'C': case 'c': return 1;
        case 'E': case 'e': return 0;
        default: return -1;
    }
}

// A key that is not a whole number of blocks would leave part of every unit
// unencrypted (all of it with a 128-bit key and a 256-bit block) while the
// call succeeds, so such combinations are refused.
std::int32_t file(const char* out_name, const char* in_name, const std::uint8_t* key, std::int32_t key_bits,
                  std::int32_t block_bits, std::uint32_t encrypt, const char* mode, const std::uint8_t* iv) {
    if (out_name == nullptr || in_name == nullptr || key == nullptr || mode == nullptr) return NULL_ERROR;
    if (output_is_input(out_name, in_name)) return BAD_PARAM_ERROR;
    const std::int32_t m = file_mode(mode);
    if (m < 0) return BAD_MODE_ERROR;
    if (m == 1 && iv == nullptr) return BAD_IV_ERROR;
    RijndaelContext ctx;
    WipeOnExit<RijndaelContext> wipe_ctx(ctx);
    const std::size_t u = key_bytes(key_bits);
    std::int32_t rc = rijndael_init(ctx, m, key, u, block_bits, iv, encrypt);
    if (rc != 0) return rc;
    if (u % static_cast<std::size_t>(block_bits / 8) != 0) return BAD_BLK_LEN_ERROR;
    return run_file_stream(out_name, in_name, {false, true}, [&](platform::InputFile& i, platform::OutputFile& o) {
        return encrypt ? unit_encrypt(ctx, i, o, u) : unit_decrypt(ctx, i, o, u);
    });
}

// The key text decodes to 16-32 bytes, of which the first keyBits / 8 are the
// key; the IV text to at least blockBits / 8 bytes, of which those are the IV.
std::int32_t file_hex(const char* out_name, const char* in_name, const char* key_hex, std::int32_t key_bits,
                      std::int32_t block_bits, std::uint32_t encrypt, const char* mode, const char* iv_hex) {
    std::uint8_t key[32], iv[32];
    WipeOnExit<std::uint8_t[32]> wipe_key(key);
    WipeOnExit<std::uint8_t[32]> wipe_iv(iv);
    const std::size_t key_length = key_hex == nullptr ? 0 : hex_decode_strict(key, sizeof key, key_hex);
    if (key_length == 0) return BAD_KEY_ERROR;
    if (key_length < 16 || key_length > 32 || key_length < key_bytes(key_bits)) return BAD_KEY_LEN_ERROR;
    if (mode == nullptr) return NULL_ERROR;
    const bool needs_iv = mode[0] != 'E' && mode[0] != 'e';
    if (needs_iv) {
        const std::size_t iv_length = iv_hex == nullptr ? 0 : hex_decode_strict(iv, sizeof iv, iv_hex);
        if (iv_length == 0 || iv_length < iv_bytes(block_bits)) return BAD_IV_ERROR;
    }
    return file(out_name, in_name, key, key_bits, block_bits, encrypt, mode, needs_iv ? iv : nullptr);
}

std::int32_t init(const std::uint8_t* key, std::int32_t key_bits, std::int32_t block_bits, std::uint32_t encrypt,
                  const char* mode, const std::uint8_t* iv) {
    Slot& s = slot();
    const std::uint32_t previous = s.handle;
    s.handle = 0;
    const std::int32_t m = parse_mode(mode);
    std::int32_t rc;
    if (key == nullptr) rc = BAD_KEY_ERROR;
    else if (m < 0) rc = BAD_MODE_ERROR;
    else if (m != 0 && iv == nullptr) rc = BAD_IV_ERROR;
    else rc = rijndael_init(s.context, m, key, key_bytes(key_bits), block_bits, iv, encrypt);
    return slot_open(s, previous, rc, wipe);
}

std::int32_t init_hex(const char* key_hex, std::int32_t key_bits, std::int32_t block_bits, std::uint32_t encrypt,
                      const char* mode, const char* iv_hex) {
    Slot& s = slot();
    const std::uint32_t previous = s.handle;
    s.handle = 0;
    std::uint8_t key[32], iv[32];
    WipeOnExit<std::uint8_t[32]> wipe_key(key);
    WipeOnExit<std::uint8_t[32]> wipe_iv(iv);
    const std::int32_t m = parse_mode(mode);
    std::size_t key_length = 0;
    std::int32_t rc;
    if (m < 0) rc = BAD_MODE_ERROR;
    else if (m != 0 && (text_missing(iv_hex) || hex_decode_strict(iv, sizeof iv, iv_hex) != iv_bytes(block_bits)))
        rc = BAD_IV_ERROR;
    else if ((key_length = key_hex == nullptr ? 0 : hex_decode_strict(key, sizeof key, key_hex)) == 0)
        rc = BAD_KEY_ERROR;
    else if (key_length != key_bytes(key_bits)) rc = BAD_KEY_LEN_ERROR;
    else rc = rijndael_init(s.context, m, key, key_length, block_bits, m == 0 ? nullptr : iv, encrypt);
    return slot_open(s, previous, rc, wipe);
}

std::int32_t update(std::int32_t handle, std::uint8_t* data, std::int32_t length) {
    if (data == nullptr) return NULL_ERROR;
    if (length < 0) return BAD_PARAM_ERROR;
    Slot& s = slot();
    if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
    return rijndael_transform(s.context, data, data, static_cast<std::size_t>(length));
}

std::int32_t update_hex(std::int32_t handle, char* text) {
    if (text == nullptr) return NULL_ERROR;
    Slot& s = slot();
    if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
    return transform_hex_in_place(text, [&](std::uint8_t* data, std::size_t n) {
        return rijndael_transform(s.context, data, data, n);
    });
}

std::int32_t ecb(std::int32_t handle, std::uint8_t* data, std::int32_t length, std::uint32_t encrypt) {
    if (data == nullptr) return NULL_ERROR;
    if (length < 0) return BAD_PARAM_ERROR;
    Slot& s = slot();
    if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
    rijndael_ecb(s.context, data, data, static_cast<std::size_t>(length), encrypt);
    return 0;
}

std::int32_t ecb_hex(std::int32_t handle, char* text, std::uint32_t encrypt) {
    if (text == nullptr) return NULL_ERROR;
    Slot& s = slot();
    if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
    return transform_hex_in_place(text, [&](std::uint8_t* data, std::size_t n) {
        rijndael_ecb(s.context, data, data, n, encrypt);
        return 0;
    });
}

std::int32_t final(std::int32_t handle) {
    Slot& s = slot();
    if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
    rijndael_wipe(&s.context);
    s.handle = 0;
    return 0;
}

}  // namespace

}  // namespace quelvor

extern "C" {

int32_t AES_Bytes(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                  int32_t key_bits, int32_t block_bits, uint32_t encrypt) noexcept {
    return quelvor::bytes_mode(output, input, length, key, key_bits, block_bits, encrypt, "ECB", nullptr);
}

int32_t AES_BytesMode(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                      int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char* mode,
                      const unsigned char* iv) noexcept {
    return quelvor::bytes_mode(output, input, length, key, key_bits, block_bits, encrypt, mode, iv);
}

int32_t AES_Hex(char* output, const char* input, const char* key, int32_t key_bits, int32_t block_bits,
                uint32_t encrypt) noexcept {
    return quelvor::hex_mode(output, input, key, key_bits, block_bits, encrypt, "ECB", nullptr);
}

int32_t AES_HexMode(char* output, const char* input, const char* key, int32_t key_bits, int32_t block_bits,
                    uint32_t encrypt, const char* mode, const char* iv) noexcept {
    return quelvor::hex_mode(output, input, key, key_bits, block_bits, encrypt, mode, iv);
}

int32_t AES_File(const char* output_file, const char* input_file, const unsigned char* key, int32_t key_bits,
                 int32_t block_bits, uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return quelvor::file(output_file, input_file, key, key_bits, block_bits, encrypt, mode, iv);
}

int32_t AES_FileHex(const char* output_file, const char* input_file, const char* key, int32_t key_bits,
                    int32_t block_bits, uint32_t encrypt, const char* mode, const char* iv) noexcept {
    return quelvor::file_hex(output_file, input_file, key, key_bits, block_bits, encrypt, mode, iv);
}

int32_t AES_Init(const unsigned char* key, int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char* mode,
                 const unsigned char* iv) noexcept {
    return quelvor::init(key, key_bits, block_bits, encrypt, mode, iv);
}

int32_t AES_InitHex(const char* key, int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char* mode,
                    const char* iv) noexcept {
    return quelvor::init_hex(key, key_bits, block_bits, encrypt, mode, iv);
}

int32_t AES_Update(int32_t handle, unsigned char* data, int32_t length) noexcept {
    return quelvor::update(handle, data, length);
}

int32_t AES_UpdateHex(int32_t handle, char* data) noexcept { return quelvor::update_hex(handle, data); }

int32_t AES_Ecb(int32_t handle, unsigned char* data, int32_t length, uint32_t encrypt) noexcept {
    return quelvor::ecb(handle, data, length, encrypt);
}

int32_t AES_EcbHex(int32_t handle, char* data, uint32_t encrypt) noexcept {
    return quelvor::ecb_hex(handle, data, encrypt);
}

int32_t AES_Final(int32_t handle) noexcept { return quelvor::final(handle); }

int32_t AES_InitError(void) noexcept { return static_cast<int32_t>(quelvor::slot().init_error); }

}  // extern "C"
