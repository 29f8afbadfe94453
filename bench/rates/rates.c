/* The throughput rows through the shared library alone: a plain C program
 * with no other dependency, so that it builds for Linux (libquelvor.so) and
 * for Windows (quelvorlib.dll, run under Wine) alike, where the side-by-side
 * benchmark cannot (its peers and Google Benchmark are Linux packages here).
 * scripts/bench-rates.sh runs both and prints their figures side by side.
 *
 * Each row is the best of seven runs of 0.15 s of one call repeated (the
 * processor time of the process, clock()), in MB/s; --quick runs every row
 * once, to check that the program still works. A call that fails stops the
 * program with its code. */
#include <quelvor.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define KIB16 16384

static unsigned char buf[KIB16], out[KIB16 + 64], tag[16];
static const unsigned char key[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                      17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
static const unsigned char iv[16] = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7,
                                     0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};
static int quick;

enum row_kind { AES_STREAM, GCM_NEXT, CTR_ONE_SHOT, GCM_ONE_SHOT, HASH, HMAC };

struct rate_row {
    const char* name;
    enum row_kind kind;
    int key_bits;       /* AES_STREAM: 128 or 256 */
    const char* mode;   /* AES_STREAM */
    unsigned encrypt;   /* AES_STREAM */
    unsigned option;    /* HASH */
    int bytes;          /* per call */
};

static void check(int rc, const char* name) {
    if (rc < 0) {
        fprintf(stderr, "%s: call failed with %d\n", name, rc);
        exit(1);
    }
}

static int call(const struct rate_row* s, int handle) {
    switch (s->kind) {
        case AES_STREAM:
            return s->key_bits == 256 ? AES256_Update(handle, buf, s->bytes) : AES128_Update(handle, buf, s->bytes);
        case GCM_NEXT:
            return GCM_NextEncrypt(handle, out, s->bytes, tag, 16, buf, s->bytes, iv, 12, NULL, 0);
        case CTR_ONE_SHOT:
            return AES128_BytesMode(out, buf, s->bytes, key, 1, "CTR", iv);
        case GCM_ONE_SHOT:
            return GCM_Encrypt(out, s->bytes, tag, 16, buf, s->bytes, key, 32, iv, 12, NULL, 0, 0);
        case HASH:
            return HASH_Bytes(out, 64, buf, s->bytes, s->option);
        case HMAC:
            return MAC_Bytes(out, 32, buf, s->bytes, key, 32, OPT_HASH_SHA256);
    }
    return -1;
}

static int open_handle(const struct rate_row* s) {
    int h = 0;
    if (s->kind == AES_STREAM)
        h = s->key_bits == 256 ? AES256_Init(key, s->encrypt, s->mode, iv) : AES128_Init(key, s->encrypt, s->mode, iv);
    else if (s->kind == GCM_NEXT)
        h = GCM_InitKey(key, 32, 0);
    check(h, s->name);
    return h;
}

static void close_handle(const struct rate_row* s, int h) {
    if (s->kind == AES_STREAM) AES128_Final(h); /* one slot serves the three key sizes */
    else if (s->kind == GCM_NEXT) GCM_FinishKey(h);
}

static double rate(const struct rate_row* s) {
    double best = 0;
    const int h = open_handle(s);
    /* Calls between two readings of the clock: about 1 MiB of data, so that
     * reading it (a system call) costs nothing next to them. */
    const int batch = quick ? 1 : 64 * (KIB16 / s->bytes);
    for (int rep = 0; rep < (quick ? 1 : 7); ++rep) {
        long n = 0;
        const clock_t t0 = clock();
        double t;
        do {
            for (int i = 0; i < batch; ++i) check(call(s, h), s->name);
            n += batch;
            t = (double)(clock() - t0) / CLOCKS_PER_SEC;
        } while (!quick && t < 0.15);
        const double mbs = t > 0 ? (double)n * s->bytes / t / 1e6 : 0;
        if (mbs > best) best = mbs;
    }
    close_handle(s, h);
    return best;
}

static const struct rate_row rows[] = {
    {"AES-128 ECB 16 KiB", AES_STREAM, 128, "ECB", 1, 0, KIB16},
    {"AES-128 CTR 16 KiB", AES_STREAM, 128, "CTR", 1, 0, KIB16},
    {"AES-128 CBC decrypt 16 KiB", AES_STREAM, 128, "CBC", 0, 0, KIB16},
    {"AES-128 CFB decrypt 16 KiB", AES_STREAM, 128, "CFB", 0, 0, KIB16},
    {"AES-128 CBC encrypt 16 KiB", AES_STREAM, 128, "CBC", 1, 0, KIB16},
    {"AES-256 CTR 16 KiB", AES_STREAM, 256, "CTR", 1, 0, KIB16},
    {"AES-256 CBC decrypt 16 KiB", AES_STREAM, 256, "CBC", 0, 0, KIB16},
    {"AES-256-GCM encrypt 16 KiB", GCM_NEXT, 256, NULL, 1, 0, KIB16},
    {"AES-128-CTR one-shot 64 B", CTR_ONE_SHOT, 128, NULL, 1, 0, 64},
    {"AES-256-GCM one-shot 64 B", GCM_ONE_SHOT, 256, NULL, 1, 0, 64},
    {"SHA-256 16 KiB", HASH, 0, NULL, 0, OPT_HASH_SHA256, KIB16},
    {"SHA-512 16 KiB", HASH, 0, NULL, 0, OPT_HASH_SHA512, KIB16},
    {"HMAC-SHA-256 64 B", HMAC, 0, NULL, 0, 0, 64},
};

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--quick") == 0) quick = 1;
        else {
            fprintf(stderr, "usage: quelvor_rates [--quick]\n");
            return 2;
        }
    }
    memset(buf, 0x5a, sizeof buf);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        printf("%-28s %10.1f MB/s\n", rows[i].name, rate(&rows[i]));
        fflush(stdout);
    }
    return 0;
}
