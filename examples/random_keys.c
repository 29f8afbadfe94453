/* random_keys: keys, a nonce and numbers from the library's generator.
 *
 *   random_keys
 *
 * Prints an AES-256 key and a Triple DES key in hex, a 12-byte nonce for
 * AES-GCM and a few dice, checks that the Triple DES key has no weak part,
 * and runs the FIPS 140-2 statistical tests on fresh output. */
#include <quelvor.h>

#include <stdio.h>

int main(void) {
    /* Hex keys: 2 digits a byte, and the NUL. */
    char aes_key[65], nonce[25];
    if (RNG_KeyHex(aes_key, 64, 32, NULL, 0) != 0) return 1;
    if (RNG_NonceDataHex(nonce, 24, 12) != 0) return 1;
    printf("AES-256 key      %s\n", aes_key);

    /* A Triple DES key: odd parity, and none of its three parts weak. */
    unsigned char tdea[24];
    char tdea_hex[49];
    if (RAN_TDEAKeyGenerate(tdea, 0) != 0) return 1;
    CNV_HexStrFromBytes(tdea_hex, 48, tdea, 24);
    printf("Triple DES key   %s (%s)\n", tdea_hex,
           DES_CheckKey(tdea, 24) == 0 ? "no weak part" : "WEAK");
    printf("GCM nonce        %s\n", nonce);

    printf("dice            ");
    for (int i = 0; i < 10; ++i) printf(" %d", (int)RNG_Number(1, 6));
    printf("\n");

    /* 0: every test passed; 1: one failed, which good output also does now
       and then; below 0: the generator's health check or the report failed. */
    int32_t tested = RNG_Test(NULL);
    printf("FIPS 140-2 tests %s\n", tested == 0 ? "passed" : tested == 1 ? "failed (try again)" : "error");

    WIPE_Data(aes_key, (int32_t)sizeof aes_key);
    WIPE_Data(tdea, (int32_t)sizeof tdea);
    WIPE_Data(tdea_hex, (int32_t)sizeof tdea_hex);
    return tested >= 0 ? 0 : 1;
}
