// The library's code as mapped, for the software integrity test: the
// executable segments of the ELF object that holds this function. The dynamic
// loader maps them from the file unchanged (the library is position-independent
// and the seal tool refuses one with relocations inside its code), so the bytes
// in memory are the bytes the seal tool hashed in the file.
#include <link.h>

#include <cstdint>

#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

struct Walk {
    std::uintptr_t anchor;  // an address inside the library
    Absorb absorb;
    void* ctx;
    bool found;
};

bool holds(const dl_phdr_info& info, std::uintptr_t address) {
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info.dlpi_phdr[i];
        const std::uintptr_t start = info.dlpi_addr + ph.p_vaddr;
        if (ph.p_type == PT_LOAD && address >= start && address - start < ph.p_memsz) return true;
    }
    return false;
}

int visit(dl_phdr_info* info, std::size_t, void* data) {
    Walk& walk = *static_cast<Walk*>(data);
    if (!holds(*info, walk.anchor)) return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X) != 0)
            walk.absorb(walk.ctx, reinterpret_cast<const void*>(info->dlpi_addr + ph.p_vaddr), ph.p_filesz);
    }
    walk.found = true;
    return 1;
}

}  // namespace

bool module_code(Absorb absorb, void* ctx, std::uint64_t /*link_base*/) {
    Walk walk{reinterpret_cast<std::uintptr_t>(&module_code), absorb, ctx, false};
    dl_iterate_phdr(visit, &walk);
    return walk.found;
}

}  // namespace quelvor::platform
