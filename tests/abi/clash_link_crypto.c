/* libcrypto's half of the linked name-clash programs, on the SHA_CTX and
   MD5_CTX functions that OpenSSL 3 marks deprecated (the warning is silenced
   in this file only). SHA1_Init and MD5_Init are named with libcrypto's
   version node, CLASH_CRYPTO_NODE, found at configure time. */
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/md5.h>
#include <openssl/sha.h>

#include "clash_check.h"

int crypto_sha1_init(SHA_CTX *c);
int crypto_md5_init(MD5_CTX *c);
__asm__(".symver crypto_sha1_init, SHA1_Init@" CLASH_CRYPTO_NODE);
__asm__(".symver crypto_md5_init, MD5_Init@" CLASH_CRYPTO_NODE);

static int sha1_init(void *c) { return crypto_sha1_init(c); }
static int sha1_update(void *c, const void *d, size_t n) { return SHA1_Update(c, d, n); }
static int sha1_final(unsigned char *out, void *c) { return SHA1_Final(out, c); }
static int md5_init(void *c) { return crypto_md5_init(c); }
static int md5_update(void *c, const void *d, size_t n) { return MD5_Update(c, d, n); }
static int md5_final(unsigned char *out, void *c) { return MD5_Final(out, c); }

int link_check_crypto(void);

int link_check_crypto(void) {
    const struct crypto_api api = {sha1_init, sha1_update, sha1_final, md5_init, md5_update, md5_final};
    if (sizeof(SHA_CTX) > 512 || sizeof(MD5_CTX) > 512) return 1; /* check_crypto's context room */
    return check_crypto(&api, "linked, libcrypto");
}
