// The reference value of the software integrity test.
//
// After the link, the seal tool (tools/seal) hashes the library's code as the
// linker wrote it to the file and stores the SHA-256 digest here, in a section
// of its own, ".qvseal", that lies outside that code. At load the same bytes
// are found in memory and hashed again; a difference fails the load. The tool
// and the library share this layout.
#pragma once
#include <cstdint>

namespace quelvor {

inline constexpr char kSealSection[] = ".qvseal";
inline constexpr char kSealMagic[8] = {'Q', 'V', 'S', 'E', 'A', 'L', '0', '1'};

enum SealState : std::uint32_t {
    kSealAwaiting = 0,       // linked, not sealed yet: the integrity test fails
    kSealSealed = 1,         // `digest` is the reference value
    kSealNotApplicable = 2,  // the static library: its code becomes part of a
                             // program, which no post-link step of ours seals
};

struct SealRecord {
    char magic[8];
    std::uint32_t state;
    std::uint32_t reserved;
    // The address the file was linked to run at (a Windows image's preferred
    // base): the loader moved the code by (load address - image_base) where
    // it patched addresses into it. 0 for ELF, whose code holds no such sites.
    std::uint64_t image_base;
    std::uint8_t digest[32];
};
static_assert(sizeof(SealRecord) == 56, "the seal tool writes this layout");

// The record as the library file holds it (read so that the compiler cannot
// substitute the values it was compiled with).
SealRecord seal_record();

}  // namespace quelvor
