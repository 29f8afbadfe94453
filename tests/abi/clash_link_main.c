/* A program linked against both quelvor and libcrypto, in the order the build
   chose (argv[1] names the library listed first: "quelvor" or "crypto"), that
   uses the SHA1_Init and MD5_Init of both. Both must do their own job: the
   two SHA1_Init are kept apart by their version nodes. Exit status 0 on
   success. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

int link_check_quelvor(void);
int link_check_crypto(void);

/* Nonzero when symbol lies in the library whose file name contains part. */
static int lies_in(void *symbol, const char *part) {
    Dl_info info;
    return symbol != NULL && dladdr(symbol, &info) != 0 && info.dli_fname != NULL &&
           strstr(info.dli_fname, part) != NULL;
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    const int quelvor_first = strcmp(argv[1], "quelvor") == 0;
    int failures = 0;
    /* Twice, so that each library runs after the other has. */
    for (int round = 0; round < 2; ++round) failures += link_check_quelvor() + link_check_crypto();

    if (!lies_in(dlvsym(RTLD_DEFAULT, "SHA1_Init", "QUELVOR_4"), "libquelvor")) {
        fprintf(stderr, "SHA1_Init@QUELVOR_4 not found in libquelvor\n");
        ++failures;
    }
    if (!lies_in(dlvsym(RTLD_DEFAULT, "MD5_Init", CLASH_CRYPTO_NODE), "libcrypto")) {
        fprintf(stderr, "MD5_Init@%s not found in libcrypto\n", CLASH_CRYPTO_NODE);
        ++failures;
    }
    /* A lookup without version takes the library loaded first: the reason
       the halves of this program name their versions. */
    if (!lies_in(dlsym(RTLD_DEFAULT, "SHA1_Init"), quelvor_first ? "libquelvor" : "libcrypto")) {
        fprintf(stderr, "unversioned SHA1_Init does not come from the first library (%s)\n", argv[1]);
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
