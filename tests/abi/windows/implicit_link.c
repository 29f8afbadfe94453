/* A C program linked through the import library (libquelvorlib.dll.a), as a
   Windows user builds one: the loader finds quelvorlib.dll beside it before
   main runs, and every call goes to the DLL. Exit status 0 on success. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "quelvor.h"

static DWORD WINAPI other_thread(LPVOID arg) {
    /* A handle is good only in the thread that drew it. */
    const int32_t h = *(const int32_t *)arg;
    return SHA1_AddString(h, "x") == INVALID_HANDLE_ERROR ? 0 : 1;
}

int main(void) {
    if (GetModuleHandleA("quelvorlib.dll") == NULL) {
        fprintf(stderr, "quelvorlib.dll is not loaded\n");
        return 1;
    }
    char hex[41];
    int32_t h = SHA1_Init();
    if (h == 0 || SHA1_AddString(h, "abc") != 0 || SHA1_HexDigest(hex, h) != 0 ||
        strcmp(hex, "a9993e364706816aba3e25717850c26c9cd0d89d") != 0) {
        fprintf(stderr, "SHA-1 streaming failed\n");
        return 1;
    }
    h = SHA1_Init();
    HANDLE t = CreateThread(NULL, 0, other_thread, &h, 0, NULL);
    DWORD status = 1;
    if (t == NULL || WaitForSingleObject(t, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeThread(t, &status) ||
        status != 0) {
        fprintf(stderr, "another thread's handle was accepted\n");
        return 1;
    }
    CloseHandle(t);
    if (SHA1_AddString(h, "abc") != 0) {
        fprintf(stderr, "the thread's own handle was refused\n");
        return 1;
    }
    char text[80];
    const int32_t n = API_ErrorLookup(text, (int32_t)sizeof text - 1, BAD_KEY_LEN_ERROR);
    unsigned char key[24];
    if (n <= 0 || RNG_KeyBytes(key, (int32_t)sizeof key, "", 0) != 0 || WIPE_Data(key, (int32_t)sizeof key) != 0) {
        fprintf(stderr, "lookup, random key or wipe failed\n");
        return 1;
    }
    if (WIPE_Data(NULL, 1) != NULL_ERROR || API_ErrorCode() != NULL_ERROR) {
        fprintf(stderr, "the last error was not recorded\n");
        return 1;
    }
    printf("implicit link ok: %s\n", text);
    return 0;
}
