// Mode strings: the first three letters name the mode, in either case.
#include "cipher/modes.hpp"

namespace quelvor {

std::int32_t parse_mode(const char* text) {
    if (text == nullptr) return -1;
    char letters[3];
    for (int i = 0; i < 3; ++i) {
        char c = text[i];  // a shorter text stops at its NUL, which is no letter
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return -1;
        letters[i] = c;
    }
    static constexpr const char* kNames[] = {"ECB", "CBC", "CFB", "OFB", "CTR"};
    for (std::int32_t m = 0; m < 5; ++m)
        if (std::memcmp(letters, kNames[m], 3) == 0) return m;
    return -1;
}

}  // namespace quelvor
