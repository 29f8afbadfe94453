/* Loads the library given as argv[1] as a plug-in would. A library that
   refuses to load ends this process with status 1 inside dlopen; one that
   loads prints "loaded", and with a second argument "time" also its build text. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef int32_t (*compile_time_fn)(char *, int32_t);

int main(int argc, char **argv) {
    void *lib;
    if (argc < 2) return 2;
    lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    printf("loaded\n");
    if (argc > 2 && strcmp(argv[2], "time") == 0) {
        char text[32] = "";
        compile_time_fn compile_time = (compile_time_fn)dlsym(lib, "API_CompileTime");
        if (!compile_time) return 4;
        compile_time(text, 31);
        printf("%s\n", text);
    }
    return 0;
}
