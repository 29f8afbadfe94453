/* The information functions and the self-tests through the shared library as
   a program links it, and the ".ver" section read back from the loaded image.
   argv[1]: the library file the program is expected to have loaded.
   Prints "reference XXXXXXXX" (API_ModuleName 0xDEADBEEF) for the caller to
   check against the file; exit status 0 when every check here passed. */
#ifdef _WIN32
#include <windows.h>
#else
#define _GNU_SOURCE
#include <dlfcn.h>
#include <elf.h>
#endif
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quelvor.h"

#ifndef PATH_MAX
#define PATH_MAX 4096
#endif

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* "Mmm dd yyyy hh:mm:ss", the day padded with a space. */
static int is_build_text(const char *t) {
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int month = 0, i;
    if (strlen(t) != 20) return 0;
    for (i = 0; i < 12; ++i)
        if (memcmp(t, months + 3 * i, 3) == 0) month = 1;
    if (!month || t[3] != ' ' || t[6] != ' ' || t[11] != ' ' || t[14] != ':' || t[17] != ':') return 0;
    if (!((t[4] == ' ' && t[5] >= '1' && t[5] <= '9') || (t[4] >= '1' && t[4] <= '3' && t[5] >= '0' && t[5] <= '9')))
        return 0;
    for (i = 7; i < 20; ++i)
        if (i != 11 && i != 14 && i != 17 && (t[i] < '0' || t[i] > '9')) return 0;
    return 1;
}

#ifdef _WIN32
/* The ".ver" section of the loaded library, from its headers in memory. */
static const unsigned char *find_ver(uint64_t *size) {
    const unsigned char *base = (const unsigned char *)GetModuleHandleA("quelvorlib.dll");
    const IMAGE_NT_HEADERS64 *nt;
    const IMAGE_SECTION_HEADER *sh;
    int i;
    if (!base) return NULL;
    nt = (const IMAGE_NT_HEADERS64 *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
    sh = IMAGE_FIRST_SECTION(nt);
    for (i = 0; i < nt->FileHeader.NumberOfSections; ++i)
        if (memcmp(sh[i].Name, ".ver\0\0\0\0", 8) == 0) {
            *size = sh[i].Misc.VirtualSize;
            return base + sh[i].VirtualAddress;
        }
    return NULL;
}

static int same_file(const char *a, const char *b) {
    char fa[MAX_PATH], fb[MAX_PATH];
    return GetFullPathNameA(a, MAX_PATH, fa, NULL) && GetFullPathNameA(b, MAX_PATH, fb, NULL) && _stricmp(fa, fb) == 0;
}
#else
/* The ".ver" section of the loaded library: its place from the file's
   section headers, relative to the load base. */
static const unsigned char *find_ver(uint64_t *size) {
    Dl_info info;
    FILE *f;
    Elf64_Ehdr eh;
    Elf64_Shdr names, sh;
    char name[8];
    const unsigned char *found = NULL;
    int i;
    if (!dladdr((void *)&API_Version, &info) || !(f = fopen(info.dli_fname, "rb"))) return NULL;
    if (fread(&eh, sizeof eh, 1, f) == 1 && fseek(f, (long)(eh.e_shoff + (uint64_t)eh.e_shstrndx * eh.e_shentsize), SEEK_SET) == 0 &&
        fread(&names, sizeof names, 1, f) == 1) {
        for (i = 0; i < eh.e_shnum && !found; ++i) {
            if (fseek(f, (long)(eh.e_shoff + (uint64_t)i * eh.e_shentsize), SEEK_SET) != 0 || fread(&sh, sizeof sh, 1, f) != 1) break;
            if (fseek(f, (long)(names.sh_offset + sh.sh_name), SEEK_SET) != 0 || fread(name, 1, 5, f) != 5) continue;
            if (memcmp(name, ".ver", 5) == 0) {
                *size = sh.sh_size;
                found = (const unsigned char *)info.dli_fbase + sh.sh_addr;
            }
        }
    }
    fclose(f);
    return found;
}

static int same_file(const char *a, const char *b) {
    char ra[PATH_MAX], rb[PATH_MAX];
    return realpath(a, ra) != NULL && realpath(b, rb) != NULL && strcmp(ra, rb) == 0;
}
#endif

int main(int argc, char **argv) {
    static char path[PATH_MAX + 1];
    char text[64];
    const unsigned char *ver;
    uint64_t ver_size = 0;
    int32_t n;
    if (argc != 2) return 2;

    check(API_Version() == 440, "API_Version is 440");
    check(API_PowerUpTests(0) == 0, "API_PowerUpTests passes on this build");

    memset(text, 'Z', sizeof text);
    check(API_CompileTime(NULL, 0) == 20, "API_CompileTime without output gives 20");
    n = API_CompileTime(text, 63);
    check(n == 20 && is_build_text(text), "API_CompileTime writes the 20-character build text");

    n = API_ModuleName(path, PATH_MAX, 0);
    check(n > 0 && n == (int32_t)strlen(path) && n == API_ModuleName(NULL, 0, 0), "API_ModuleName 0 gives the path");
    check(same_file(path, argv[1]), "API_ModuleName 0 names the library file loaded");

    /* The section as the loader left it: two pointers into itself, the
       platform word in eight bytes, the build text with its NUL. */
    ver = find_ver(&ver_size);
    check(ver != NULL, "the .ver section is found");
    if (ver) {
        const char *build_ptr, *word_ptr;
        memcpy(&build_ptr, ver, sizeof build_ptr);
        memcpy(&word_ptr, ver + 16, sizeof word_ptr);
        check(ver_size >= 45, ".ver holds the four items");
        check(build_ptr == (const char *)ver + 24, ".ver: the first item points at the build text");
        check(memcmp(ver + 8, "X64\0\0\0\0\0", 8) == 0, ".ver: the platform word in eight NUL-filled bytes");
        check(word_ptr == (const char *)ver + 8, ".ver: the third item points at the platform word");
        check(memcmp(ver + 24, text, 21) == 0, ".ver: the build text with its NUL, as API_CompileTime gives it");
    }

    printf("reference %08x\n", (unsigned)API_ModuleName(NULL, 0, 0xDEADBEEFu));
    return failures == 0 ? 0 : 1;
}
