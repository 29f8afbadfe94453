/* Streams a digest through the per-thread slot of a statically linked library. */
#include <stdio.h>
#include <string.h>

#include "quelvor.h"

/* One handle takes "abc" and gives the hex digest, which must match; a second SHA1_HexDigest on it
   must then return INVALID_HANDLE_ERROR, because the first one ended the handle. A failed step
   exits with 1. */
int main(void) {
    char hex[41];
    const int32_t h = SHA1_Init();
    if (h == 0 || SHA1_AddString(h, "abc") != 0 || SHA1_HexDigest(hex, h) != 0) {
        fprintf(stderr, "streaming failed\n");
        return 1;
    }
    if (strcmp(hex, "a9993e364706816aba3e25717850c26c9cd0d89d") != 0) {
        fprintf(stderr, "wrong digest %s\n", hex);
        return 1;
    }
    if (SHA1_HexDigest(hex, h) != INVALID_HANDLE_ERROR) {
        fprintf(stderr, "closed handle accepted\n");
        return 1;
    }
    puts("static link ok");
    return 0;
}
