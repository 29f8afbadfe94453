/* Loads the library given as argv[1] as a plug-in would. A library that
   refuses to load ends this process inside dlopen with status 1 on Linux; on
   Windows its entry point answers FALSE and LoadLibrary fails, and this
   program then ends with status 1 itself. One that loads prints "loaded", and
   with a second argument "time" also its build text. */
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef int32_t (*compile_time_fn)(char *, int32_t);

int main(int argc, char **argv) {
    compile_time_fn compile_time;
    if (argc < 2) return 2;
#ifdef _WIN32
    HMODULE lib = LoadLibraryA(argv[1]);
    if (!lib) {
        const DWORD error = GetLastError();
        fprintf(stderr, "LoadLibrary failed: %lu\n", (unsigned long)error);
        return error == ERROR_DLL_INIT_FAILED ? 1 : 3;
    }
    compile_time = (compile_time_fn)(void (*)(void))GetProcAddress(lib, "API_CompileTime");
#else
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    compile_time = (compile_time_fn)dlsym(lib, "API_CompileTime");
#endif
    printf("loaded\n");
    if (argc > 2 && strcmp(argv[2], "time") == 0) {
        char text[32] = "";
        if (!compile_time) return 4;
        compile_time(text, 31);
        printf("%s\n", text);
    }
    fflush(stdout);
    return 0;
}
