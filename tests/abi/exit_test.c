/* exit() while other threads are in the middle of streaming digests: the
   library's unload steps run then, and the process must still end cleanly
   with the status it asked for. */
#include <pthread.h>
#include <stdlib.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "quelvor.h"

static unsigned char big[1 << 20];

static void *worker(void *arg) {
    (void)arg;
    char hex[41];
    for (;;) {
        /* Long updates keep each thread inside the library most of the time. */
        const int32_t h = SHA1_Init();
        SHA1_AddBytes(h, big, (int32_t)sizeof big);
        SHA1_HexDigest(hex, h);
        API_ErrorCode();
    }
    return NULL;
}

static void run_child(void) {
    pthread_t t[8];
    for (int i = 0; i < 8; ++i)
        if (pthread_create(&t[i], NULL, worker, NULL) != 0) _exit(2);
    const struct timespec pause = {0, 50 * 1000 * 1000};
    nanosleep(&pause, NULL);
    exit(7);
}

int main(void) {
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) run_child();
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return 1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 7) {
            fprintf(stderr, "round %d: child ended with status 0x%x\n", round, status);
            return 1;
        }
    }
    puts("exit with threads ok");
    return 0;
}
