/* The checks of the name-clash tests: both libraries export SHA1_Init and
   MD5_Init, with different meanings. Each check runs one library's functions
   on "abc" and compares with the published digests. 0 means it worked. */
#ifndef CLASH_CHECK_H
#define CLASH_CHECK_H

#include <stddef.h>
#include <stdint.h>

/* quelvor: Init returns a handle, AddString and HexDigest work through it. */
struct quelvor_api {
    int32_t (*sha1_init)(void);
    int32_t (*sha1_add_string)(int32_t, const char *);
    int32_t (*sha1_hex_digest)(char *, int32_t);
    int32_t (*md5_init)(void);
    int32_t (*md5_add_string)(int32_t, const char *);
    int32_t (*md5_hex_digest)(char *, int32_t);
};

/* libcrypto: Init fills a caller's context (passed here as untyped memory). */
struct crypto_api {
    int (*sha1_init)(void *);
    int (*sha1_update)(void *, const void *, size_t);
    int (*sha1_final)(unsigned char *, void *);
    int (*md5_init)(void *);
    int (*md5_update)(void *, const void *, size_t);
    int (*md5_final)(unsigned char *, void *);
};

int check_quelvor(const struct quelvor_api *api, const char *where);
int check_crypto(const struct crypto_api *api, const char *where);

#endif
