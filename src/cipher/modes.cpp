// Mode strings: the first three letters name the mode, in either case.
#include "cipher/modes.hpp"

namespace quelvor {

namespace {

constexpr std::uint32_t letters(char a, char b, char c) {
    return std::uint32_t{static_cast<unsigned char>(a)} << 16 | std::uint32_t{static_cast<unsigned char>(b)} << 8 |
           static_cast<unsigned char>(c);
}

}  // namespace

// Every one-shot call parses its mode, so the three letters are packed into
// one number and matched at once, with no string compare.
std::int32_t parse_mode(const char* text) {
    if (text == nullptr) return -1;
    std::uint32_t key = 0;
    for (int i = 0; i < 3; ++i) {
        // Clearing bit 5 turns a-z into A-Z and moves nothing else into A-Z; a
        // shorter text stops at its NUL, which is no letter.
        const unsigned c = static_cast<unsigned char>(text[i]) & ~0x20u;
        if (c < 'A' || c > 'Z') return -1;
        key = key << 8 | c;
    }
    switch (key) {
        case letters('E', 'C', 'B'): return static_cast<std::int32_t>(kModeEcb);
        case letters('C', 'B', 'C'): return static_cast<std::int32_t>(kModeCbc);
        case letters('C', 'F', 'B'): return static_cast<std::int32_t>(kModeCfb);
        case letters('O', 'F', 'B'): return static_cast<std::int32_t>(kModeOfb);
        case letters('C', 'T', 'R'): return static_cast<std::int32_t>(kModeCtr);
        default: return -1;
    }
}

}  // namespace quelvor
