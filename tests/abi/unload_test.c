/* dlopen the library, use it from a second thread, dlclose it while that
   thread is still alive, then let the thread end. Exit status 0 on success. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>

typedef int32_t (*lookup_fn)(char *, int32_t, int32_t);
typedef int32_t (*code_fn)(void);

static pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t cv = PTHREAD_COND_INITIALIZER;
static int stage = 0;
static code_fn error_code;

static void wait_for(int s) {
    pthread_mutex_lock(&mu);
    while (stage < s) pthread_cond_wait(&cv, &mu);
    pthread_mutex_unlock(&mu);
}

static void advance(int s) {
    pthread_mutex_lock(&mu);
    stage = s;
    pthread_cond_broadcast(&cv);
    pthread_mutex_unlock(&mu);
}

static void *worker(void *arg) {
    (void)arg;
    if (error_code() != 0) return (void *)1; /* makes this thread's block */
    advance(1);
    wait_for(2); /* the library is unloaded now */
    return NULL;
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    for (int round = 0; round < 3; ++round) {
        stage = 0;
        void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            fprintf(stderr, "dlopen: %s\n", dlerror());
            return 1;
        }
        lookup_fn lookup = (lookup_fn)dlsym(lib, "API_ErrorLookup");
        error_code = (code_fn)dlsym(lib, "API_ErrorCode");
        if (!lookup || !error_code || lookup(NULL, 0, 33) != 38) return 1;
        pthread_t t;
        if (pthread_create(&t, NULL, worker, NULL) != 0) return 1;
        wait_for(1);
        if (dlclose(lib) != 0) return 1;
        advance(2);
        void *res = NULL;
        pthread_join(t, &res);
        if (res != NULL) return 1;
    }
    puts("unload ok");
    return 0;
}
