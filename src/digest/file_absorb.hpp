// Reads a whole input file in 1024-byte chunks into a digest.
#pragma once
#include <cstddef>
#include <cstdint>

#include "err/memory.hpp"
#include "platform/platform.hpp"

namespace quelvor {

inline constexpr std::size_t kFileChunk = 1024;

// Calls sink(bytes, n) for every chunk until a read delivers nothing. Returns
// false when the reading stopped on an error rather than at the end.
template <class Sink>
bool file_absorb(platform::InputFile& file, Sink&& sink) {
    std::uint8_t chunk[kFileChunk];
    std::size_t got;
    while ((got = file.read(chunk, sizeof chunk)) != 0) sink(chunk, got);
    wipe_bytes(chunk, sizeof chunk);
    return !file.failed();
}

}  // namespace quelvor
