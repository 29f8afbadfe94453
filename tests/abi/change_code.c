/* Copies the shared library and changes one bit of the code of its export
   API_Version in the copy: a library whose code changed after the build.
   change_code IN OUT */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char *data;
static uint64_t size;

static void need(uint64_t offset, uint64_t n) {
    if (offset > size || size - offset < n) {
        fprintf(stderr, "change_code: the file is cut short\n");
        exit(1);
    }
}

/* The little-endian number of n (at most 8) bytes at offset. */
static uint64_t get(uint64_t offset, unsigned n) {
    uint64_t v = 0;
    unsigned i;
    need(offset, n);
    for (i = 0; i < n; ++i) v |= (uint64_t)data[offset + i] << (8 * i);
    return v;
}

#ifdef _WIN32
/* PE32+: the export's address from the export directory, then the file
   offset from the section that holds it. */
static uint64_t nt, opt;
static unsigned sections, opt_size;

/* The file offset of a relative address; 0 when no section holds it. */
static uint64_t file_offset(uint64_t rva) {
    unsigned s;
    for (s = 0; s < sections; ++s) {
        const uint64_t at = opt + opt_size + 40u * s, va = get(at + 12, 4);
        if (rva >= va && rva - va < get(at + 16, 4)) return get(at + 20, 4) + (rva - va);
    }
    return 0;
}

static uint64_t code_offset(void) {
    uint64_t exports, names, functions, ordinals, count, i;
    nt = get(0x3C, 4);
    opt = nt + 24;
    sections = (unsigned)get(nt + 6, 2);
    opt_size = (unsigned)get(nt + 20, 2);
    exports = file_offset(get(opt + 112, 4));
    count = get(exports + 24, 4);
    functions = file_offset(get(exports + 28, 4));
    names = file_offset(get(exports + 32, 4));
    ordinals = file_offset(get(exports + 36, 4));
    for (i = 0; i < count; ++i) {
        const uint64_t name = file_offset(get(names + 4 * i, 4));
        if (name && name + 12 <= size && memcmp(data + name, "API_Version", 12) == 0)
            return file_offset(get(functions + 4 * get(ordinals + 2 * i, 2), 4));
    }
    return 0;
}
#else
#include <elf.h>
/* ELF: the dynamic symbol's address, then the file offset from the
   executable segment that holds it. */
static uint64_t code_offset(void) {
    const Elf64_Ehdr *eh = (const Elf64_Ehdr *)data;
    uint64_t symbol = 0;
    int i;
    need(0, sizeof *eh);
    for (i = 0; i < eh->e_shnum && !symbol; ++i) {
        const uint64_t sh = eh->e_shoff + (uint64_t)i * eh->e_shentsize;
        if (get(sh + 4, 4) == SHT_DYNSYM) {
            const uint64_t offset = get(sh + 24, 8), bytes = get(sh + 32, 8), link = get(sh + 40, 4);
            const uint64_t strings = get(eh->e_shoff + link * eh->e_shentsize + 24, 8);
            uint64_t k;
            for (k = 0; k < bytes / sizeof(Elf64_Sym) && !symbol; ++k) {
                const uint64_t sym = offset + k * sizeof(Elf64_Sym), name = strings + get(sym, 4);
                if (name + 12 <= size && memcmp(data + name, "API_Version", 12) == 0) symbol = get(sym + 8, 8);
            }
        }
    }
    for (i = 0; i < eh->e_phnum && symbol; ++i) {
        const uint64_t ph = eh->e_phoff + (uint64_t)i * eh->e_phentsize;
        const uint64_t vaddr = get(ph + 16, 8), filesz = get(ph + 32, 8);
        if (get(ph, 4) == PT_LOAD && (get(ph + 4, 4) & PF_X) && symbol >= vaddr && symbol - vaddr < filesz)
            return get(ph + 8, 8) + (symbol - vaddr);
    }
    return 0;
}
#endif

int main(int argc, char **argv) {
    FILE *f;
    long n;
    uint64_t offset;
    if (argc != 3) return 2;
    f = fopen(argv[1], "rb");
    if (!f || fseek(f, 0, SEEK_END) != 0 || (n = ftell(f)) <= 0 || fseek(f, 0, SEEK_SET) != 0) return 1;
    size = (uint64_t)n;
    data = malloc((size_t)size);
    if (!data || fread(data, 1, (size_t)size, f) != (size_t)size) return 1;
    fclose(f);
    offset = code_offset();
    if (!offset) {
        fprintf(stderr, "change_code: API_Version is not in the code of %s\n", argv[1]);
        return 1;
    }
    data[offset] ^= 1;
    f = fopen(argv[2], "wb");
    if (!f || fwrite(data, 1, (size_t)size, f) != (size_t)size || fclose(f) != 0) return 1;
    free(data);
    return 0;
}
