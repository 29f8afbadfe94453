/* Loads quelvor and libcrypto with dlopen, in the order and the scope given,
   and checks that each library's SHA1_Init and MD5_Init do their own job.
     clash_dlopen <libquelvor> <libcrypto> quelvor-first|crypto-first local|global
   Exit status 0 on success. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "clash_check.h"

static int missing;

static void *need(void *library, const char *name) {
    void *p = dlsym(library, name);
    if (p == NULL) {
        fprintf(stderr, "%s: %s\n", name, dlerror());
        ++missing;
    }
    return p;
}

int main(int argc, char **argv) {
    if (argc < 5) return 2;
    const int quelvor_first = strcmp(argv[3], "quelvor-first") == 0;
    const int global = strcmp(argv[4], "global") == 0;
    const int flags = RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL);

    void *first = dlopen(quelvor_first ? argv[1] : argv[2], flags);
    void *second = first ? dlopen(quelvor_first ? argv[2] : argv[1], flags) : NULL;
    if (first == NULL || second == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    void *quelvor = quelvor_first ? first : second;
    void *crypto = quelvor_first ? second : first;

    struct quelvor_api q;
    *(void **)&q.sha1_init = need(quelvor, "SHA1_Init");
    *(void **)&q.sha1_add_string = need(quelvor, "SHA1_AddString");
    *(void **)&q.sha1_hex_digest = need(quelvor, "SHA1_HexDigest");
    *(void **)&q.md5_init = need(quelvor, "MD5_Init");
    *(void **)&q.md5_add_string = need(quelvor, "MD5_AddString");
    *(void **)&q.md5_hex_digest = need(quelvor, "MD5_HexDigest");
    struct crypto_api c;
    *(void **)&c.sha1_init = need(crypto, "SHA1_Init");
    *(void **)&c.sha1_update = need(crypto, "SHA1_Update");
    *(void **)&c.sha1_final = need(crypto, "SHA1_Final");
    *(void **)&c.md5_init = need(crypto, "MD5_Init");
    *(void **)&c.md5_update = need(crypto, "MD5_Update");
    *(void **)&c.md5_final = need(crypto, "MD5_Final");
    if (missing) return 1;

    int failures = 0;
    for (int round = 0; round < 2; ++round) failures += check_quelvor(&q, argv[4]) + check_crypto(&c, argv[4]);

    /* Globally loaded, an unversioned lookup finds the first library loaded;
       locally loaded, neither is visible to it. */
    void *unversioned = dlsym(RTLD_DEFAULT, "SHA1_Init");
    void *expected = !global ? NULL : quelvor_first ? (void *)q.sha1_init : (void *)c.sha1_init;
    if (unversioned != expected) {
        fprintf(stderr, "%s %s: unversioned SHA1_Init is %p, expected %p\n", argv[3], argv[4], unversioned, expected);
        ++failures;
    }
    if (global && dlvsym(RTLD_DEFAULT, "SHA1_Init", "QUELVOR_4") != (void *)q.sha1_init) {
        fprintf(stderr, "SHA1_Init@QUELVOR_4 is not quelvor's\n");
        ++failures;
    }

    dlclose(second);
    dlclose(first);
    return failures == 0 ? 0 : 1;
}
