// The AES128_, AES192_ and AES256_ families over the table-driven engine:
// 16-, 24- and 32-byte keys, 16-byte IVs. The three share one slot and one
// Update, UpdateHex, Final and InitError, so a handle from any of the three
// Init functions is accepted by any of the three Update functions.
#include "cipher/aes.hpp"
#include "api/cipher_family.hpp"

namespace quelvor {

namespace {

// The policy type that CipherFamily is instantiated with: constants, the slot and the engine
// calls. K enters only key_length_ok; block size, slot, init, transform and wipe are the same for
// 16, 24 and 32. That is why one instantiation can continue a stream that another one opened, and
// making a further member depend on K would end that.
template <std::size_t K>
struct AesFamily {
    using Context = AesContext;
    static constexpr std::size_t kBlock = kAesBlock;
    // The longest AES key, not K. For K = 16 this bound alone would let a 24-byte key through, so
    // key_length_ok is what tells the three sizes apart.
    static constexpr std::size_t kMaxTextKey = 32;
    // A pointer to member names a field, not an object, so it has to be applied to a ThreadBlock
    // before use. All three sizes name the same field with its single context, so an AES128_
    // stream and an AES256_ stream cannot be held in one ThreadBlock side by side.
    static constexpr CipherSlot<AesContext> ThreadBlock::*kSlot = &ThreadBlock::aes;
    // Every rule keeps its default here, whereas the Blowfish family switches b64_missing_is_null
    // on.
    static constexpr FamilyRules kRules{};
    // An exact match: with K = 24, lengths 16 and 32 are both refused.
    static bool key_length_ok(std::size_t n) { return n == K; }
    // The engine is given the run-time key_length rather than K, so the same body serves all three
    // sizes, and its status code is returned unchanged.
    static std::int32_t init(AesContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                             const std::uint8_t* iv, std::uint32_t encrypt) {
        return aes_init(ctx, mode, key, key_length, iv, encrypt);
    }
    static std::int32_t transform(AesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
        return aes_transform(ctx, out, in, n);
    }
    static void wipe(AesContext& ctx) { aes_wipe(&ctx); }
};

using Aes128 = CipherFamily<AesFamily<16>>;
using Aes192 = CipherFamily<AesFamily<24>>;
using Aes256 = CipherFamily<AesFamily<32>>;
using AesShared = Aes128;  // Update, UpdateHex, Final and InitError of all three

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

// ---- AES128_: 16-byte keys. ----

int32_t AES128_Bytes(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                    uint32_t encrypt) noexcept {
    // The raw key pointer carries no length, so the literal 16 supplies it and has to agree with
    // the template argument of Aes128. The caller must provide that many readable bytes. ECB
    // chains nothing from block to block, hence the null IV.
    return Aes128::bytes_mode(output, input, length, key, 16, encrypt, "ECB", nullptr);
}

int32_t AES128_BytesMode(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                        uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    // Only the mode and IV differ from AES128_Bytes; both end in the same template function, so a
    // change there reaches both calls.
    return Aes128::bytes_mode(output, input, length, key, 16, encrypt, mode, iv);
}

int32_t AES128_Hex(char* output, const char* input, const char* key, uint32_t encrypt) noexcept {
    // No key length is passed, because the key is text here: 16 bytes are written as 32 hex
    // digits.
    return Aes128::hex_mode(output, input, key, encrypt, "ECB", nullptr);
}

int32_t AES128_HexMode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                      const char* iv) noexcept {
    return Aes128::hex_mode(output, input, key, encrypt, mode, iv);
}

int32_t AES128_B64Mode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                      const char* iv) noexcept {
    return Aes128::b64_mode(output, input, key, encrypt, mode, iv);
}

int32_t AES128_File(const char* output_file, const char* input_file, const unsigned char* key, uint32_t encrypt,
                   const char* mode, const unsigned char* iv) noexcept {
    // The output name comes before the input name, and the key and IV are raw bytes.
    return Aes128::file(output_file, input_file, key, 16, encrypt, mode, iv);
}

int32_t AES128_FileHex(const char* output_file, const char* input_file, const char* key, uint32_t encrypt,
                      const char* mode, const char* iv) noexcept {
    // Only the key and IV become text compared with AES128_File; the two file names keep their
    // meaning and order.
    return Aes128::file_hex(output_file, input_file, key, encrypt, mode, iv);
}

int32_t AES128_Init(const unsigned char* key, uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    // Unlike the one-call functions, this leaves a context in the shared slot for the Update calls
    // that follow, which name it by handle.
    return Aes128::init(key, 16, encrypt, mode, iv);
}

int32_t AES128_InitHex(const char* key, uint32_t encrypt, const char* mode, const char* iv) noexcept {
    return Aes128::init_hex(key, encrypt, mode, iv);
}

int32_t AES128_Update(int32_t handle, unsigned char* data, int32_t length) noexcept {
    // No key size is needed, since the context already holds the key set up by Init. There is one
    // buffer parameter, so the result replaces the input in place.
    return AesShared::update(handle, data, length);
}

int32_t AES128_UpdateHex(int32_t handle, char* data) noexcept { return AesShared::update_hex(handle, data); }

// Ends the stream by handle alone, so it must come after the last Update.
int32_t AES128_Final(int32_t handle) noexcept { return AesShared::final(handle); }

int32_t AES128_InitError(void) noexcept { return AesShared::init_error(); }

// ---- AES192_: 24-byte keys. ----

int32_t AES192_Bytes(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                    uint32_t encrypt) noexcept {
    // 24 is the key length; the block stays at 16 bytes, so length is still counted against
    // 16-byte blocks.
    return Aes192::bytes_mode(output, input, length, key, 24, encrypt, "ECB", nullptr);
}

int32_t AES192_BytesMode(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                        uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return Aes192::bytes_mode(output, input, length, key, 24, encrypt, mode, iv);
}

int32_t AES192_Hex(char* output, const char* input, const char* key, uint32_t encrypt) noexcept {
    return Aes192::hex_mode(output, input, key, encrypt, "ECB", nullptr);
}

int32_t AES192_HexMode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                      const char* iv) noexcept {
    // The key is 48 hex digits for 24 bytes, while an IV is 32 digits for 16 bytes, so the two
    // texts differ in length here.
    return Aes192::hex_mode(output, input, key, encrypt, mode, iv);
}

int32_t AES192_B64Mode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                      const char* iv) noexcept {
    return Aes192::b64_mode(output, input, key, encrypt, mode, iv);
}

int32_t AES192_File(const char* output_file, const char* input_file, const unsigned char* key, uint32_t encrypt,
                   const char* mode, const unsigned char* iv) noexcept {
    return Aes192::file(output_file, input_file, key, 24, encrypt, mode, iv);
}

int32_t AES192_FileHex(const char* output_file, const char* input_file, const char* key, uint32_t encrypt,
                      const char* mode, const char* iv) noexcept {
    return Aes192::file_hex(output_file, input_file, key, encrypt, mode, iv);
}

int32_t AES192_Init(const unsigned char* key, uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    // The length passed must satisfy key_length_ok of this instantiation, which for Aes192 means
    // 24 and nothing else.
    return Aes192::init(key, 24, encrypt, mode, iv);
}

int32_t AES192_InitHex(const char* key, uint32_t encrypt, const char* mode, const char* iv) noexcept {
    return Aes192::init_hex(key, encrypt, mode, iv);
}

int32_t AES192_Update(int32_t handle, unsigned char* data, int32_t length) noexcept {
    // Goes through the Aes128 instantiation although the key has 24 bytes; this works because
    // AesFamily's transform never looks at K.
    return AesShared::update(handle, data, length);
}

int32_t AES192_UpdateHex(int32_t handle, char* data) noexcept { return AesShared::update_hex(handle, data); }

int32_t AES192_Final(int32_t handle) noexcept { return AesShared::final(handle); }

int32_t AES192_InitError(void) noexcept { return AesShared::init_error(); }

// ---- AES256_: 32-byte keys. ----

int32_t AES256_Bytes(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                    uint32_t encrypt) noexcept {
    // A 32-byte key is twice the block size, so a buffer sized for one block is too small to hold
    // it.
    return Aes256::bytes_mode(output, input, length, key, 32, encrypt, "ECB", nullptr);
}

int32_t AES256_BytesMode(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                        uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return Aes256::bytes_mode(output, input, length, key, 32, encrypt, mode, iv);
}

int32_t AES256_Hex(char* output, const char* input, const char* key, uint32_t encrypt) noexcept {
    return Aes256::hex_mode(output, input, key, encrypt, "ECB", nullptr);
}

int32_t AES256_HexMode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                      const char* iv) noexcept {
    // 64 hex digits give the 32 key bytes, which exactly fills kMaxTextKey; the IV remains at 32
    // digits.
    return Aes256::hex_mode(output, input, key, encrypt, mode, iv);
}

int32_t AES256_B64Mode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                      const char* iv) noexcept {
    return Aes256::b64_mode(output, input, key, encrypt, mode, iv);
}

int32_t AES256_File(const char* output_file, const char* input_file, const unsigned char* key, uint32_t encrypt,
                   const char* mode, const unsigned char* iv) noexcept {
    return Aes256::file(output_file, input_file, key, 32, encrypt, mode, iv);
}

int32_t AES256_FileHex(const char* output_file, const char* input_file, const char* key, uint32_t encrypt,
                      const char* mode, const char* iv) noexcept {
    return Aes256::file_hex(output_file, input_file, key, encrypt, mode, iv);
}

int32_t AES256_Init(const unsigned char* key, uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    // Uses the same slot as AES128_Init and AES192_Init, so a stream of another size should be
    // finished first.
    return Aes256::init(key, 32, encrypt, mode, iv);
}

int32_t AES256_InitHex(const char* key, uint32_t encrypt, const char* mode, const char* iv) noexcept {
    return Aes256::init_hex(key, encrypt, mode, iv);
}

int32_t AES256_Update(int32_t handle, unsigned char* data, int32_t length) noexcept {
    return AesShared::update(handle, data, length);
}

// The text buffer is not const because it is overwritten with the result.
int32_t AES256_UpdateHex(int32_t handle, char* data) noexcept { return AesShared::update_hex(handle, data); }

int32_t AES256_Final(int32_t handle) noexcept { return AesShared::final(handle); }

// Reads through the Aes128 instantiation, which reaches the same slot that AES256_Init works on.
int32_t AES256_InitError(void) noexcept { return AesShared::init_error(); }

}  // extern "C"
