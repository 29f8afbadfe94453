/* Copies a shared library and changes one bit of the code of its export
   API_Version in the copy: a library whose code changed after the build.
   change_code IN OUT */
#include <elf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char *data;
static long size;

static const void *at(uint64_t offset, uint64_t n) {
    if (offset > (uint64_t)size || (uint64_t)size - offset < n) {
        fprintf(stderr, "change_code: the file is cut short\n");
        exit(1);
    }
    return data + offset;
}

int main(int argc, char **argv) {
    FILE *f;
    const Elf64_Ehdr *eh;
    uint64_t symbol = 0, offset = 0;
    int i, found = 0;
    if (argc != 3) return 2;
    f = fopen(argv[1], "rb");
    if (!f || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) <= 0 || fseek(f, 0, SEEK_SET) != 0) return 1;
    data = malloc((size_t)size);
    if (!data || fread(data, 1, (size_t)size, f) != (size_t)size) return 1;
    fclose(f);

    eh = at(0, sizeof *eh);
    /* The dynamic symbol table and its strings. */
    for (i = 0; i < eh->e_shnum && !symbol; ++i) {
        const Elf64_Shdr *sh = at(eh->e_shoff + (uint64_t)i * eh->e_shentsize, sizeof *sh);
        if (sh->sh_type == SHT_DYNSYM) {
            const Elf64_Shdr *str = at(eh->e_shoff + (uint64_t)sh->sh_link * eh->e_shentsize, sizeof *str);
            uint64_t k;
            for (k = 0; k < sh->sh_size / sizeof(Elf64_Sym); ++k) {
                const Elf64_Sym *s = at(sh->sh_offset + k * sizeof(Elf64_Sym), sizeof *s);
                const char *name = at(str->sh_offset + s->st_name, 12);
                if (memcmp(name, "API_Version", 12) == 0 && s->st_value != 0) symbol = s->st_value;
            }
        }
    }
    /* Its place in the file: the executable segment that holds it. */
    for (i = 0; i < eh->e_phnum && symbol; ++i) {
        const Elf64_Phdr *ph = at(eh->e_phoff + (uint64_t)i * eh->e_phentsize, sizeof *ph);
        if (ph->p_type == PT_LOAD && (ph->p_flags & PF_X) && symbol >= ph->p_vaddr && symbol - ph->p_vaddr < ph->p_filesz) {
            offset = ph->p_offset + (symbol - ph->p_vaddr);
            found = 1;
        }
    }
    if (!found) {
        fprintf(stderr, "change_code: API_Version is not in the code of %s\n", argv[1]);
        return 1;
    }
    data[offset] ^= 1;
    f = fopen(argv[2], "wb");
    if (!f || fwrite(data, 1, (size_t)size, f) != (size_t)size || fclose(f) != 0) return 1;
    free(data);
    return 0;
}
