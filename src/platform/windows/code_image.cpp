// The library's code as mapped, for the software integrity test: the
// executable sections of the module that holds this code, found through the
// module's own headers in memory. The loader adds (load address - linked
// base) to every absolute address that the base relocation table lists; such
// sites in the code are taken back to their file values before the bytes are
// given out, so the bytes are those the seal tool hashed in the file.
#include <cstdint>
#include <cstring>

#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

namespace {

struct Image {
    const std::uint8_t* base;
    const IMAGE_NT_HEADERS64* nt;
};

// The relocation sites that overlap [start, start + n) of the image (as
// offsets from the image base), each given to undo(site, width).
template <class Undo>
bool each_relocation(const Image& image, std::uint32_t start, std::uint32_t n, Undo&& undo) {
    const IMAGE_DATA_DIRECTORY& dir = image.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
    std::uint32_t at = 0;
    while (at + sizeof(IMAGE_BASE_RELOCATION) <= dir.Size) {
        IMAGE_BASE_RELOCATION block;
        std::memcpy(&block, image.base + dir.VirtualAddress + at, sizeof block);
        if (block.SizeOfBlock < sizeof block || block.SizeOfBlock > dir.Size - at) return false;
        const std::uint32_t entries = (block.SizeOfBlock - sizeof block) / 2;
        // A block covers one 4 KiB page; a site may reach 7 bytes past it.
        if (block.VirtualAddress < start + n && block.VirtualAddress + 4096 + 8 > start) {
            for (std::uint32_t i = 0; i < entries; ++i) {
                std::uint16_t entry;
                std::memcpy(&entry, image.base + dir.VirtualAddress + at + sizeof block + 2 * i, 2);
                const std::uint32_t site = block.VirtualAddress + (entry & 0x0FFF);
                unsigned width;
                switch (entry >> 12) {
                    case IMAGE_REL_BASED_ABSOLUTE: continue;  // padding
                    case IMAGE_REL_BASED_HIGHLOW: width = 4; break;
                    case IMAGE_REL_BASED_DIR64: width = 8; break;
                    default: return false;  // not a form that this image's code may hold
                }
                if (site < start + n && site + width > start) undo(site, width);
            }
        }
        at += block.SizeOfBlock;
    }
    return true;
}

}  // namespace

bool module_code(Absorb absorb, void* ctx, std::uint64_t link_base) {
    const HMODULE module = module_handle();
    if (!module) return false;
    Image image{reinterpret_cast<const std::uint8_t*>(module), nullptr};
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, image.base, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
    image.nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.base + dos.e_lfanew);
    if (image.nt->Signature != IMAGE_NT_SIGNATURE || image.nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return false;
    const std::uint64_t delta = reinterpret_cast<std::uintptr_t>(module) - link_base;

    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(image.nt);
    for (unsigned s = 0; s < image.nt->FileHeader.NumberOfSections; ++s) {
        const IMAGE_SECTION_HEADER& sh = sections[s];
        if ((sh.Characteristics & IMAGE_SCN_MEM_EXECUTE) == 0) continue;
        // The bytes the file holds: beyond them the section is zero-filled.
        const std::uint32_t size = sh.Misc.VirtualSize < sh.SizeOfRawData ? sh.Misc.VirtualSize : sh.SizeOfRawData;
        std::uint8_t chunk[4096];
        for (std::uint32_t done = 0; done < size; done += sizeof chunk) {
            const std::uint32_t start = sh.VirtualAddress + done;
            const std::uint32_t n = size - done < sizeof chunk ? size - done : static_cast<std::uint32_t>(sizeof chunk);
            std::memcpy(chunk, image.base + start, n);
            const bool known = each_relocation(image, start, n, [&](std::uint32_t site, unsigned width) {
                // The value as loaded, less the move, byte by byte into the
                // part of the site that lies in this chunk.
                std::uint64_t value = 0;
                std::memcpy(&value, image.base + site, width);
                value -= delta;
                for (unsigned b = 0; b < width; ++b)
                    if (site + b >= start && site + b < start + n)
                        chunk[site + b - start] = static_cast<std::uint8_t>(value >> (8 * b));
            });
            if (!known) return false;
            absorb(ctx, chunk, n);
        }
    }
    return true;
}

}  // namespace quelvor::platform
