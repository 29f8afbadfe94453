// Fuzz target: DES_CheckKeyHex on any text.
//   input: the text (up to its first NUL).
// A text of 16, 32 or 48 hex digits gets the answer DES_CheckKey gives for its
// bytes; every other text is a wrong key length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string t(reinterpret_cast<const char*>(data), size);
    t.resize(t.find('\0') == std::string::npos ? t.size() : t.find('\0'));
    const Exact key_hex = text(t);
    const std::int32_t rc = DES_CheckKeyHex(key_hex.chars());
    std::vector<std::uint8_t> key;
    if (strict_hex(t, key) && (key.size() == 8 || key.size() == 16 || key.size() == 24)) {
        const Exact k(key);
        QV_CHECK(rc == DES_CheckKey(k.data(), k.len()));
        QV_CHECK(rc == 0 || rc == WEAK_KEY_ERROR);
        // Parity bits are not part of the check.
        Exact flipped(k);
        for (std::size_t i = 0; i < flipped.size(); ++i) flipped.data()[i] ^= 1;
        QV_CHECK(DES_CheckKey(flipped.data(), flipped.len()) == rc);
    } else {
        QV_CHECK(rc == BAD_KEY_LEN_ERROR);
    }
    return 0;
}
