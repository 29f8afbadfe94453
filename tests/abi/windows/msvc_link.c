/* A program as Visual C++ builds it: compiled for the MSVC ABI, linked by
   lld-link against quelvorlib.lib alone (and kernel32 for ExitProcess and the
   console), no C runtime. It prints the SHA-256 of "abc", checks a GCM
   known answer and an error text, and says whether all held. */
#include "quelvor.h"

typedef void *HANDLE;
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *data, unsigned long length,
                                              unsigned long *written, void *overlapped);

static const unsigned char zero[16];

static void put(const char *text) {
    unsigned long n = 0, written;
    while (text[n]) n++;
    WriteFile(GetStdHandle((unsigned long)-11), text, n, &written, 0);
}

void __cdecl msvc_main(void) {
    char digest[65], message[80];
    unsigned char ct[16], tag[16];
    int ok = SHA2_StringHexHash(digest, "abc") == 0 && API_Version() == QUELVOR_VERSION_NUMBER;
    /* Test case 2 of the GCM paper (McGrew and Viega): a zero key, IV and block. */
    ok = ok && GCM_Encrypt(ct, 16, tag, 16, zero, 16, zero, 16, zero, 12, 0, 0, 0) == 0 &&
         ct[0] == 0x03 && ct[15] == 0x78 && tag[0] == 0xab && tag[15] == 0xdf;
    ok = ok && API_ErrorLookup(message, (int32_t)sizeof message - 1, DECRYPT_ERROR) > 0;
    put(digest);
    put("\n");
    put(message);
    put(ok ? "\nall checks passed\n" : "\nFAILED\n");
    ExitProcess(ok ? 0 : 1);
}
