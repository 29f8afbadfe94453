/* hash_file: prints the digest of each file, as sha256sum does.
 *
 *   hash_file [-a sha1|sha224|sha256|sha384|sha512|md5|md2|rmd160] FILE...
 *
 * The library reads each file itself (HASH_HexFromFile), in constant memory
 * whatever its size. */
#include <quelvor.h>

#include <stdio.h>
#include <string.h>

static const struct {
    const char *name;
    uint32_t option;
} algorithms[] = {
    {"sha1", OPT_HASH_SHA1},     {"sha224", OPT_HASH_SHA224}, {"sha256", OPT_HASH_SHA256},
    {"sha384", OPT_HASH_SHA384}, {"sha512", OPT_HASH_SHA512}, {"md5", OPT_HASH_MD5},
    {"md2", OPT_HASH_MD2},       {"rmd160", OPT_HASH_RMD160},
};

int main(int argc, char **argv) {
    uint32_t option = OPT_HASH_SHA256;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "-a") == 0) {
        size_t i, n = sizeof algorithms / sizeof algorithms[0];
        for (i = 0; i < n && strcmp(argv[2], algorithms[i].name) != 0; ++i) {
        }
        if (i == n) {
            fprintf(stderr, "hash_file: unknown algorithm %s\n", argv[2]);
            return 2;
        }
        option = algorithms[i].option;
        first = 3;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: hash_file [-a ALGORITHM] FILE...\n");
        return 2;
    }

    int status = 0;
    for (int i = first; i < argc; ++i) {
        char digest[129]; /* 64 bytes of SHA-512 in hex, and the NUL */
        int32_t n = HASH_HexFromFile(digest, (int32_t)sizeof digest - 1, argv[i], option);
        if (n < 0) {
            char why[128];
            API_ErrorLookup(why, (int32_t)sizeof why - 1, n);
            fprintf(stderr, "hash_file: %s: %s\n", argv[i], why);
            status = 1;
            continue;
        }
        printf("%s  %s\n", digest, argv[i]);
    }
    return status;
}
