/* See clash_check.h. */
#include "clash_check.h"

#include <stdio.h>
#include <string.h>

/* Drives each library only through the function table the caller filled, so linked and dlopened
   copies get the same checks. The first wrong return value or digest ends a check through fail,
   whose 1 becomes the check's result. Both compare lowercase hex text, which quelvor writes itself
   and libcrypto's raw digests get from to_hex. */
#define SHA1_ABC "a9993e364706816aba3e25717850c26c9cd0d89d"
#define MD5_ABC "900150983cd24fb0d6963f7d28e17f72"

static int fail(const char *where, const char *what) {
    fprintf(stderr, "%s: %s\n", where, what);
    return 1;
}

/* out needs room for 2 * n + 1 chars; the byte 0xa9 becomes "a9", high half first. */
static void to_hex(char *out, const unsigned char *in, size_t n) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[in[i] >> 4];
        out[2 * i + 1] = digits[in[i] & 15];
    }
    out[2 * n] = '\0';
}

int check_quelvor(const struct quelvor_api *api, const char *where) {
    /* Holds 40 SHA-1 digits and the NUL; the 32 digits of MD5 reuse it. */
    char hex[41];
    int32_t h = api->sha1_init();
    if (h == 0) return fail(where, "quelvor SHA1_Init gave no handle");
    if (api->sha1_add_string(h, "abc") != 0 || api->sha1_hex_digest(hex, h) != 0)
        return fail(where, "quelvor SHA1_ refused its own handle");
    if (strcmp(hex, SHA1_ABC) != 0) return fail(where, "quelvor SHA-1 of abc is wrong");
    h = api->md5_init();
    if (h == 0) return fail(where, "quelvor MD5_Init gave no handle");
    if (api->md5_add_string(h, "abc") != 0 || api->md5_hex_digest(hex, h) != 0)
        return fail(where, "quelvor MD5_ refused its own handle");
    if (strcmp(hex, MD5_ABC) != 0) return fail(where, "quelvor MD5 of abc is wrong");
    return 0;
}

int check_crypto(const struct crypto_api *api, const char *where) {
    /* Larger and more aligned than SHA_CTX and MD5_CTX. */
    union {
        unsigned char bytes[512];
        long double align;
    } ctx;
    unsigned char digest[20];
    char hex[41];
    memset(&ctx, 0, sizeof ctx);
    /* Success is 1 here, not 0 as with the quelvor calls. */
    if (api->sha1_init(&ctx) != 1 || api->sha1_update(&ctx, "abc", 3) != 1 || api->sha1_final(digest, &ctx) != 1)
        return fail(where, "libcrypto SHA1_ failed");
    to_hex(hex, digest, 20);
    if (strcmp(hex, SHA1_ABC) != 0) return fail(where, "libcrypto SHA-1 of abc is wrong");
    if (api->md5_init(&ctx) != 1 || api->md5_update(&ctx, "abc", 3) != 1 || api->md5_final(digest, &ctx) != 1)
        return fail(where, "libcrypto MD5_ failed");
    /* MD5 fills 16 of the 20 bytes; the last four still hold SHA-1 output. */
    to_hex(hex, digest, 16);
    if (strcmp(hex, MD5_ABC) != 0) return fail(where, "libcrypto MD5 of abc is wrong");
    return 0;
}
