/*
 * Appends halving chunks, 4096 bytes down to 1, until each size fails; deleting the file gives the
 * room back.
 */
#include "support/small_fs.hpp"

#include <cstdio>
#include <vector>

namespace qvtest {

void SmallFileSystem::fill() {
    std::FILE* f = std::fopen(file(".filler").c_str(), "ab");
    if (!f) return;
    // Unbuffered, so that fwrite itself meets the full disk.
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::vector<char> chunk(4096, 'f');
    for (std::size_t n = chunk.size(); n > 0; n /= 2)
        while (std::fwrite(chunk.data(), 1, n, f) == n) {
        }
    std::fclose(f);
}

void SmallFileSystem::empty() { std::remove(file(".filler").c_str()); }

}  // namespace qvtest
