/* gcm_threads: AES-GCM with one key in a pool of worker threads.
 *
 *   gcm_threads [THREADS [MESSAGES]]
 *
 * A key handle belongs to the thread that made it, so each worker prepares
 * the shared key once with GCM_InitKey and uses its own handle for every
 * message it takes from the queue. Every message gets an IV of its own: the
 * 12 bytes are a fixed random prefix and the message's number, so no IV is
 * ever used twice under the key. Each worker encrypts, then decrypts and
 * compares; the program prints what the pool did. */
#include <pthread.h>
#include <quelvor.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { KEY = 32, IVLEN = 12, TAG = 16, SIZE = 4096, MAX_THREADS = 64 };

static unsigned char key[KEY];
static unsigned char iv_prefix[4];
static pthread_mutex_t queue_lock = PTHREAD_MUTEX_INITIALIZER;
static long next_message, messages;

struct worker {
    pthread_t thread;
    long done;
    int failed;
};

/* The next message number from the shared queue, or -1 when it is empty. */
static long take(void) {
    pthread_mutex_lock(&queue_lock);
    long m = next_message < messages ? next_message++ : -1;
    pthread_mutex_unlock(&queue_lock);
    return m;
}

static void *work(void *arg) {
    struct worker *w = arg;
    int32_t h = GCM_InitKey(key, KEY, 0);
    if (h == 0) {
        w->failed = 1;
        return NULL;
    }
    unsigned char *msg = malloc(SIZE), *ct = malloc(SIZE), *back = malloc(SIZE);
    unsigned char iv[IVLEN], tag[TAG];
    long m;
    while (msg && ct && back && (m = take()) >= 0) {
        memset(msg, (int)(m & 0xFF), SIZE);
        memcpy(iv, iv_prefix, 4);
        for (int i = 0; i < 8; ++i) iv[4 + i] = (unsigned char)((unsigned long)m >> (8 * (7 - i)));
        const char *aad = "gcm_threads";
        int32_t rc = GCM_NextEncrypt(h, ct, SIZE, tag, TAG, msg, SIZE, iv, IVLEN, (const unsigned char *)aad, 11);
        if (rc == 0) rc = GCM_NextDecrypt(h, back, SIZE, ct, SIZE, iv, IVLEN, (const unsigned char *)aad, 11, tag, TAG);
        if (rc != 0 || memcmp(back, msg, SIZE) != 0) w->failed = 1;
        ++w->done;
    }
    if (!msg || !ct || !back) w->failed = 1;
    free(msg);
    free(ct);
    free(back);
    GCM_FinishKey(h); /* wipes this thread's copy of the key */
    return NULL;
}

int main(int argc, char **argv) {
    int threads = argc > 1 ? atoi(argv[1]) : 4;
    messages = argc > 2 ? atol(argv[2]) : 1000;
    if (threads < 1 || threads > MAX_THREADS || messages < 0) {
        fprintf(stderr, "usage: gcm_threads [THREADS (1-%d) [MESSAGES]]\n", MAX_THREADS);
        return 2;
    }
    if (RNG_KeyBytes(key, KEY, NULL, 0) != 0 || RNG_NonceData(iv_prefix, 4) != 0) return 1;

    struct worker pool[MAX_THREADS];
    memset(pool, 0, sizeof pool);
    for (int i = 0; i < threads; ++i)
        if (pthread_create(&pool[i].thread, NULL, work, &pool[i]) != 0) return 1;
    long done = 0;
    int failed = 0;
    for (int i = 0; i < threads; ++i) {
        pthread_join(pool[i].thread, NULL);
        done += pool[i].done;
        failed |= pool[i].failed;
    }
    WIPE_Data(key, KEY);
    printf("%d threads encrypted and decrypted %ld messages of %d bytes: %s\n", threads, done, SIZE,
           failed || done != messages ? "FAILED" : "all authentic");
    return failed || done != messages ? 1 : 0;
}
