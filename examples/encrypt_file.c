/* encrypt_file: encrypts or decrypts a file of any size under a password.
 *
 *   encrypt_file enc PASSWORD_FILE IN OUT
 *   encrypt_file dec PASSWORD_FILE IN OUT
 *
 * The password is the first line of PASSWORD_FILE (a password on the command
 * line would be visible to other users). OUT is
 *
 *   salt (16 bytes) | IV (16 bytes) | AES-256-CBC of IN, padded (PKCS #7)
 *
 * with the key derived from the password and the salt by PBKDF2-HMAC-SHA-256,
 * 100000 iterations. The file is streamed through the thread's AES context
 * 64 KiB at a time. CBC detects no change to the file: a changed file
 * decrypts to changed data, or fails only if its padding breaks. Where changes
 * must be detected, use AES-GCM (see gcm_threads.c) or add a MAC. */
#include <quelvor.h>

#include <stdio.h>
#include <string.h>

enum { SALT = 16, IV = 16, BLOCK = 16, CHUNK = 64 * 1024, ITERATIONS = 100000 };

static int fail(const char *what, int32_t code) {
    char text[128] = "";
    if (code != 0) API_ErrorLookup(text, (int32_t)sizeof text - 1, code);
    fprintf(stderr, "encrypt_file: %s%s%s\n", what, code ? ": " : "", text);
    return 1;
}

/* The first line of the file, without its line end. */
static int read_password(const char *name, char *password, size_t size) {
    FILE *f = fopen(name, "rb");
    if (f == NULL) return 0;
    int ok = fgets(password, (int)size, f) != NULL;
    fclose(f);
    password[strcspn(password, "\r\n")] = '\0';
    return ok;
}

static int32_t derive(unsigned char key[32], const char *password, const unsigned char salt[SALT]) {
    return PBE_Kdf2(key, 32, (const unsigned char *)password, (int32_t)strlen(password), salt, SALT, ITERATIONS,
                    OPT_HASH_SHA256);
}

static int encrypt(FILE *in, FILE *out, const char *password) {
    unsigned char salt[SALT], iv[IV], key[32];
    static unsigned char buf[CHUNK + BLOCK];
    if (RNG_NonceData(salt, SALT) != 0 || RNG_NonceData(iv, IV) != 0) return fail("random salt and IV", 0);
    int32_t rc = derive(key, password, salt);
    if (rc != 0) return fail("key derivation", rc);
    int32_t h = AES256_Init(key, 1, "CBC", iv);
    WIPE_Data(key, (int32_t)sizeof key);
    if (h == 0) return fail("AES256_Init", AES256_InitError());
    if (fwrite(salt, 1, SALT, out) != SALT || fwrite(iv, 1, IV, out) != IV) return fail("write", 0);

    size_t n;
    while ((n = fread(buf, 1, CHUNK, in)) == CHUNK) {
        AES256_Update(h, buf, CHUNK);
        if (fwrite(buf, 1, CHUNK, out) != CHUNK) return fail("write", 0);
    }
    if (ferror(in)) return fail("read", 0);
    /* The last part of the file with its padding: 1 to 16 more bytes. */
    int32_t padded = PAD_BytesBlock(buf, (int32_t)sizeof buf, buf, (int32_t)n, BLOCK, 0);
    rc = AES256_Update(h, buf, padded);
    AES256_Final(h);
    if (rc != 0) return fail("AES256_Update", rc);
    return fwrite(buf, 1, (size_t)padded, out) == (size_t)padded ? 0 : fail("write", 0);
}

static int decrypt(FILE *in, FILE *out, const char *password) {
    unsigned char salt[SALT], iv[IV], key[32];
    static unsigned char buf[CHUNK + BLOCK];
    if (fread(salt, 1, SALT, in) != SALT || fread(iv, 1, IV, in) != IV) return fail("not an encrypted file", 0);
    int32_t rc = derive(key, password, salt);
    if (rc != 0) return fail("key derivation", rc);
    int32_t h = AES256_Init(key, 0, "CBC", iv);
    WIPE_Data(key, (int32_t)sizeof key);
    if (h == 0) return fail("AES256_Init", AES256_InitError());

    /* The last block holds the padding: keep one block back until the end. */
    size_t held = 0, n;
    while ((n = fread(buf + held, 1, CHUNK, in)) > 0) {
        size_t have = held + n, whole = have / BLOCK * BLOCK;
        if (whole == have && whole > 0) whole -= BLOCK; /* keep the last block */
        rc = AES256_Update(h, buf, (int32_t)whole);
        if (rc != 0) break;
        if (fwrite(buf, 1, whole, out) != whole) return fail("write", 0);
        held = have - whole;
        memmove(buf, buf + whole, held);
    }
    if (rc == 0 && held != BLOCK) rc = held < BLOCK ? TOO_SHORT_ERROR : BAD_LENGTH_ERROR;
    if (rc == 0) rc = AES256_Update(h, buf, BLOCK);
    AES256_Final(h);
    if (rc != 0) return fail("decryption", rc);
    int32_t kept = PAD_UnpadBytes(buf, BLOCK, buf, BLOCK, BLOCK, 0);
    if (kept < 0) return fail("wrong password, or a damaged file", -kept);
    return fwrite(buf, 1, (size_t)kept, out) == (size_t)kept ? 0 : fail("write", 0);
}

int main(int argc, char **argv) {
    if (argc != 5 || (strcmp(argv[1], "enc") != 0 && strcmp(argv[1], "dec") != 0)) {
        fprintf(stderr, "usage: encrypt_file enc|dec PASSWORD_FILE IN OUT\n");
        return 2;
    }
    char password[256];
    if (!read_password(argv[2], password, sizeof password)) return fail("cannot read the password file", 0);
    FILE *in = fopen(argv[3], "rb");
    if (in == NULL) return fail("cannot open the input", 0);
    FILE *out = fopen(argv[4], "wb");
    if (out == NULL) {
        fclose(in);
        return fail("cannot create the output", 0);
    }
    int status = argv[1][0] == 'e' ? encrypt(in, out, password) : decrypt(in, out, password);
    WIPE_Data(password, (int32_t)sizeof password);
    fclose(in);
    if (fclose(out) != 0 && status == 0) status = fail("write", 0);
    if (status != 0) remove(argv[4]); /* no half-written output */
    return status;
}
