// The DES_ and TDEA_ families: DES with 8-byte keys and Triple DES with
// 24-byte keys, both with 8-byte IVs. Their B64Mode reports missing or empty
// arguments as NULL_ERROR; TDEA_Bytes and TDEA_BytesMode look at the mode
// string before anything else.
#include "api/cipher_family.hpp"
#include "cipher/des.hpp"

namespace quelvor {

namespace {

struct DesFamily {
    using Context = DesContext;
    static constexpr std::size_t kBlock = kDesBlock;
    static constexpr std::size_t kMaxTextKey = kDesKey;
    static constexpr CipherSlot<DesContext> ThreadBlock::*kSlot = &ThreadBlock::des;
    static constexpr FamilyRules kRules{.b64_missing_is_null = true};
    static bool key_length_ok(std::size_t n) { return n == kDesKey; }
    static std::int32_t init(DesContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t key_length,
                             const std::uint8_t* iv, std::uint32_t encrypt) {
        return des_init(ctx, mode, key, key_length, encrypt, iv);
    }
    static std::int32_t transform(DesContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
        return des_transform(ctx, out, in, n);
    }
    static void wipe(DesContext& ctx) { des_wipe(&ctx); }
};

struct TdeaFamily {
    using Context = TdeaContext;
    static constexpr std::size_t kBlock = kDesBlock;
    static constexpr std::size_t kMaxTextKey = kTdeaKey;
    static constexpr CipherSlot<TdeaContext> ThreadBlock::*kSlot = &ThreadBlock::tdea;
    static constexpr FamilyRules kRules{.b64_missing_is_null = true, .bytes_mode_first = true};
    static bool key_length_ok(std::size_t n) { return n == kTdeaKey; }
    static std::int32_t init(TdeaContext& ctx, std::int32_t mode, const std::uint8_t* key, std::size_t,
                             const std::uint8_t* iv, std::uint32_t encrypt) {
        return tdea_init(ctx, mode, key, encrypt, iv);
    }
    static std::int32_t transform(TdeaContext& ctx, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
        return tdea_transform(ctx, out, in, n);
    }
    static void wipe(TdeaContext& ctx) { tdea_wipe(&ctx); }
};

using Des = CipherFamily<DesFamily>;
using Tdea = CipherFamily<TdeaFamily>;

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

// ---- DES_: 8-byte keys. ----

int32_t DES_Bytes(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                  uint32_t encrypt) noexcept {
    return Des::bytes_mode(output, input, length, key, kDesKey, encrypt, "ECB", nullptr);
}

int32_t DES_BytesMode(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                      uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return Des::bytes_mode(output, input, length, key, kDesKey, encrypt, mode, iv);
}

int32_t DES_Hex(char* output, const char* input, const char* key, uint32_t encrypt) noexcept {
    return Des::hex_mode(output, input, key, encrypt, "ECB", nullptr);
}

int32_t DES_HexMode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                    const char* iv) noexcept {
    return Des::hex_mode(output, input, key, encrypt, mode, iv);
}

int32_t DES_B64Mode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                    const char* iv) noexcept {
    return Des::b64_mode(output, input, key, encrypt, mode, iv);
}

int32_t DES_File(const char* output_file, const char* input_file, const unsigned char* key, uint32_t encrypt,
                 const char* mode, const unsigned char* iv) noexcept {
    return Des::file(output_file, input_file, key, kDesKey, encrypt, mode, iv);
}

int32_t DES_FileHex(const char* output_file, const char* input_file, const char* key, uint32_t encrypt,
                    const char* mode, const char* iv) noexcept {
    return Des::file_hex(output_file, input_file, key, encrypt, mode, iv);
}

int32_t DES_Init(const unsigned char* key, uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return Des::init(key, kDesKey, encrypt, mode, iv);
}

int32_t DES_InitHex(const char* key, uint32_t encrypt, const char* mode, const char* iv) noexcept {
    return Des::init_hex(key, encrypt, mode, iv);
}

int32_t DES_Update(int32_t handle, unsigned char* data, int32_t length) noexcept {
    return Des::update(handle, data, length);
}

int32_t DES_UpdateHex(int32_t handle, char* data) noexcept { return Des::update_hex(handle, data); }

int32_t DES_Final(int32_t handle) noexcept { return Des::final(handle); }

int32_t DES_InitError(void) noexcept { return Des::init_error(); }

// ---- TDEA_: 24-byte keys K1 K2 K3. ----

int32_t TDEA_Bytes(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                   uint32_t encrypt) noexcept {
    return Tdea::bytes_mode(output, input, length, key, kTdeaKey, encrypt, "ECB", nullptr);
}

int32_t TDEA_BytesMode(unsigned char* output, const unsigned char* input, int32_t length, const unsigned char* key,
                       uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return Tdea::bytes_mode(output, input, length, key, kTdeaKey, encrypt, mode, iv);
}

int32_t TDEA_Hex(char* output, const char* input, const char* key, uint32_t encrypt) noexcept {
    return Tdea::hex_mode(output, input, key, encrypt, "ECB", nullptr);
}

int32_t TDEA_HexMode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                     const char* iv) noexcept {
    return Tdea::hex_mode(output, input, key, encrypt, mode, iv);
}

int32_t TDEA_B64Mode(char* output, const char* input, const char* key, uint32_t encrypt, const char* mode,
                     const char* iv) noexcept {
    return Tdea::b64_mode(output, input, key, encrypt, mode, iv);
}

int32_t TDEA_File(const char* output_file, const char* input_file, const unsigned char* key, uint32_t encrypt,
                  const char* mode, const unsigned char* iv) noexcept {
    return Tdea::file(output_file, input_file, key, kTdeaKey, encrypt, mode, iv);
}

int32_t TDEA_FileHex(const char* output_file, const char* input_file, const char* key, uint32_t encrypt,
                     const char* mode, const char* iv) noexcept {
    return Tdea::file_hex(output_file, input_file, key, encrypt, mode, iv);
}

int32_t TDEA_Init(const unsigned char* key, uint32_t encrypt, const char* mode, const unsigned char* iv) noexcept {
    return Tdea::init(key, kTdeaKey, encrypt, mode, iv);
}

int32_t TDEA_InitHex(const char* key, uint32_t encrypt, const char* mode, const char* iv) noexcept {
    return Tdea::init_hex(key, encrypt, mode, iv);
}

int32_t TDEA_Update(int32_t handle, unsigned char* data, int32_t length) noexcept {
    return Tdea::update(handle, data, length);
}

int32_t TDEA_UpdateHex(int32_t handle, char* data) noexcept { return Tdea::update_hex(handle, data); }

int32_t TDEA_Final(int32_t handle) noexcept { return Tdea::final(handle); }

int32_t TDEA_InitError(void) noexcept { return Tdea::init_error(); }

}  // extern "C"
