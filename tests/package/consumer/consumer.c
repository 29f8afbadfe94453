/* A program of a user of the library, built against an installed tree (or
 * against the library built as part of another CMake project) and run by the
 * package tests. It reaches the library through the public header only. */
#include <quelvor.h>

#include <stdio.h>
#include <string.h>

#if !defined(QUELVOR_VERSION_NUMBER) || QUELVOR_VERSION_NUMBER < 440
#error "quelvor.h of version 4.4.0 or later expected"
#endif

int main(void) {
    char hex[65];
    unsigned char key[16], iv[16], data[32], copy[32];
    int32_t rc;

    SHA2_StringHexHash(hex, "abc");
    if (strcmp(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") != 0) {
        fprintf(stderr, "SHA-256 of \"abc\" is %s\n", hex);
        return 1;
    }
    /* AES-128 in CBC mode there and back. */
    memset(key, 0x2B, sizeof key);
    memset(iv, 0x01, sizeof iv);
    memcpy(data, "thirty-two bytes of sample text.", sizeof data);
    rc = AES128_BytesMode(copy, data, (int32_t)sizeof data, key, 1, "CBC", iv);
    if (rc == 0) rc = AES128_BytesMode(copy, copy, (int32_t)sizeof copy, key, 0, "CBC", iv);
    if (rc != 0 || memcmp(copy, data, sizeof data) != 0) {
        fprintf(stderr, "AES-128-CBC round trip failed (%d)\n", (int)rc);
        return 1;
    }
    printf("quelvor %s: ok\n", QUELVOR_VERSION_STRING);
    return 0;
}
