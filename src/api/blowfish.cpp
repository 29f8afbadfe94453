// The BLF_ family and the older bf_ functions: Blowfish with keys of 1 to 56
// bytes whose length the caller passes (text keys take it from the decoded
// text), 8-byte IVs. Both share the thread's one BLF_ slot, so a handle of
// either kind works with the streaming functions of both.
#include <cstring>

#include "cipher/blowfish.hpp"
#include "api/cipher_family.hpp"

namespace quelvor {

namespace {

// A negative key length reaches init as a size above any int32_t; an empty
// key has nothing for the schedule to cycle through and is refused like an
// empty text key.
std::int32_t blf_family_init(BlfContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                             const std::uint8_t* iv, std::uint32_t encrypt) {
    if (key_length > 0x7FFFFFFF) return BAD_PARAM_ERROR;
    if (key_length == 0) return BAD_KEY_ERROR;
    return blf_init(ctx, mode, key, key_length, encrypt, iv);
}

struct BlfFamily {
    using Context = BlfContext;
    static constexpr std::size_t kBlock = kBlfBlock;
    static constexpr std::size_t kMaxTextKey = kBlfMaxKey;
    static constexpr CipherSlot<BlfContext> ThreadBlock::*kSlot = &ThreadBlock::blf;
    static constexpr FamilyRules kRules{.b64_missing_is_null = true};
    static bool key_length_ok(std::size_t n) { return n <= kBlfMaxKey; }
    static std::int32_t init(BlfContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                             const std::uint8_t* iv, std::uint32_t encrypt) {
        return blf_family_init(ctx, mode, key, key_length, iv, encrypt);
    }
    static std::int32_t transform(BlfContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
        return blf_transform(ctx, out, in, n);
    }
    static void wipe(BlfContext& ctx) { blf_wipe(&ctx); }
};

using Blf = CipherFamily<BlfFamily>;

// The caller's signed key length as the family template takes it; a negative
// one stays recognisable (see blf_family_init).
std::size_t key_size(std::int32_t key_length) {
    return key_length < 0 ? std::size_t{0x80000000} : static_cast<std::size_t>(key_length);
}

std::int32_t bytes_mode(std::uint8_t* out, const std::uint8_t* in, std::int32_t length, const std::uint8_t* key,
                        std::int32_t key_length, std::uint32_t encrypt, const char* mode, const std::uint8_t* iv) {
    // A negative key length is refused together with a negative data length,
    // after the missing pointers.
    if (out && in && key && mode && key_length < 0) return BAD_PARAM_ERROR;
    return Blf::bytes_mode(out, in, length, key, key_size(key_length), encrypt, mode, iv);
}

std::int32_t file(const char* out_name, const char* in_name, const std::uint8_t* key, std::int32_t key_length,
                  std::uint32_t encrypt, const char* mode, const std::uint8_t* iv) {
    if (key_length < 0) return BAD_PARAM_ERROR;  // before an older output file is deleted
    return Blf::file(out_name, in_name, key, key_size(key_length), encrypt, mode, iv);
}

// ECB with the key of the open context, in the direction of the call; the
// context's mode and register stay as they are.
std::int32_t ecb(std::int32_t handle, std::uint8_t* data, std::int32_t length, std::uint32_t encrypt) {
    if (data == nullptr) return NULL_ERROR;
    if (length < 0) return BAD_PARAM_ERROR;
    CipherSlot<BlfContext>& s = Blf::slot();
    if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
    return blf_ecb(s.context, data, data, static_cast<std::size_t>(length), encrypt != 0);
}

// The text is decoded first (BAD_FORMAT_ERROR), then the bytes go through the
// checks of BLF_Ecb, the handle's among them.
std::int32_t ecb_hex(std::int32_t handle, char* text, std::uint32_t encrypt) {
    if (text_missing(text)) return BAD_PARAM_ERROR;
    return transform_hex_in_place(text, [&](std::uint8_t* data, std::size_t n) {
        CipherSlot<BlfContext>& s = Blf::slot();
        if (!slot_owns(s, handle)) return INVALID_HANDLE_ERROR;
        return blf_ecb(s.context, data, data, n, encrypt != 0);
    });
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

int32_t BLF_Bytes(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                  int32_t key_length, uint32_t encrypt) noexcept {
    return bytes_mode(output, input, length, key, key_length, encrypt, "ECB", nullptr);
}

int32_t BLF_BytesMode(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                      int32_t key_length, uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return bytes_mode(output, input, length, key, key_length, encrypt, mode, iv);
}

int32_t BLF_Hex(char* output, const char* input, const char* key, uint32_t encrypt) noexcept {
    return Blf::hex_mode(output, input, key, encrypt, "ECB", nullptr);
}

int32_t BLF_HexMode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                    const char* iv) noexcept {
    return Blf::hex_mode(output, input, key, encrypt, mode, iv);
}

int32_t BLF_B64Mode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                    const char* iv) noexcept {
    return Blf::b64_mode(output, input, key, encrypt, mode, iv);
}

int32_t BLF_File(const char* output_file, const char* input_file, const unsigned char* key, int32_t key_length,
                 uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return file(output_file, input_file, key, key_length, encrypt, mode, iv);
}

int32_t BLF_FileHex(const char* output_file, const char* input_file, const char* key, uint32_t encrypt,
                    const char* mode, const char* iv) noexcept {
    return Blf::file_hex(output_file, input_file, key, encrypt, mode, iv);
}

int32_t BLF_Init(const unsigned char* key, int32_t key_length, uint32_t encrypt, const char* mode,
                 const unsigned char* iv) noexcept {
    return Blf::init(key, key_size(key_length), encrypt, mode, iv);
}

int32_t BLF_InitHex(const char* key, uint32_t encrypt, const char* mode, const char* iv) noexcept {
    return Blf::init_hex(key, encrypt, mode, iv);
}

int32_t BLF_Update(int32_t handle, unsigned char* data, int32_t length) noexcept {
    return Blf::update(handle, data, length);
}

int32_t BLF_UpdateHex(int32_t handle, char* data) noexcept { return Blf::update_hex(handle, data); }

int32_t BLF_Ecb(int32_t handle, unsigned char* data, int32_t length, uint32_t encrypt) noexcept {
    return ecb(handle, data, length, encrypt);
}

int32_t BLF_EcbHex(int32_t handle, char* data, uint32_t encrypt) noexcept { return ecb_hex(handle, data, encrypt); }

int32_t BLF_Final(int32_t handle) noexcept { return Blf::final(handle); }

int32_t BLF_InitError(void) noexcept { return Blf::init_error(); }

// ---- bf_: ECB only, no IV; each is the BLF_ call it names. ----

int32_t bf_Init(const unsigned char* key, int32_t key_length) noexcept {
    return Blf::init(key, key_size(key_length), 1, "ECB", nullptr);
}

int32_t bf_BlockEnc(int32_t handle, unsigned char* block) noexcept { return ecb(handle, block, 8, 1); }

int32_t bf_BlockDec(int32_t handle, unsigned char* block) noexcept { return ecb(handle, block, 8, 0); }

int32_t bf_Final(int32_t handle) noexcept { return Blf::final(handle); }

int32_t bf_StringEnc(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                     int32_t key_length) noexcept {
    return bytes_mode(output, input, length, key, key_length, 1, "ECB", nullptr);
}

int32_t bf_StringDec(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                     int32_t key_length) noexcept {
    return bytes_mode(output, input, length, key, key_length, 0, "ECB", nullptr);
}

int32_t bf_FileEnc(const char* output_file, const char* input_file, const unsigned char* key,
                   int32_t key_length) noexcept {
    return file(output_file, input_file, key, key_length, 1, "ECB", nullptr);
}

int32_t bf_FileDec(const char* output_file, const char* input_file, const unsigned char* key,
                   int32_t key_length) noexcept {
    return file(output_file, input_file, key, key_length, 0, "ECB", nullptr);
}

}  // extern "C"
