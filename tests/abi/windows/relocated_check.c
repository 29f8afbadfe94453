/* Loads the DLL and a copy of it under another name into one process. Both
   want the same base address, so the loader moves the second and patches the
   addresses in its code; its integrity test must still pass (it takes them
   back) and so must its self-tests. relocated_check DLL COPY */
#include <windows.h>
#include <stdint.h>
#include <stdio.h>

typedef int32_t (*power_up_fn)(uint32_t);

int main(int argc, char **argv) {
    HMODULE first, second;
    power_up_fn run_first, run_second;
    if (argc != 3 || !CopyFileA(argv[1], argv[2], FALSE)) return 2;
    first = LoadLibraryA(argv[1]);
    second = LoadLibraryA(argv[2]);
    if (!first || !second) {
        fprintf(stderr, "a copy did not load (%lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    if (first == second) {
        fprintf(stderr, "both names gave one module\n");
        return 1;
    }
    run_first = (power_up_fn)(void (*)(void))GetProcAddress(first, "API_PowerUpTests");
    run_second = (power_up_fn)(void (*)(void))GetProcAddress(second, "API_PowerUpTests");
    if (!run_first || !run_second || run_first(0) != 0 || run_second(0) != 0) {
        fprintf(stderr, "the power-up tests failed in a copy\n");
        return 1;
    }
    printf("loaded at %p and %p\n", (void *)first, (void *)second);
    FreeLibrary(second);
    FreeLibrary(first);
    DeleteFileA(argv[2]);
    return 0;
}
