// quelvorlib.dll as a program loads it: its version block and message table,
// and LoadLibrary/FreeLibrary while threads are alive, among them threads that
// were running before the load (they get no thread-attach notification).
#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quelvor.h"

namespace {

const char kDll[] = QUELVOR_DLL_PATH;

// ---- The version block and the message table ----

std::string version_string(const std::vector<char>& info, const char* name) {
    char* text = nullptr;
    UINT len = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &len) || !text) return "(none)";
    return std::string(text, strnlen(text, len));
}

// The version block of a file; empty when it has none.
std::vector<char> version_info(const char* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoA(file, 0, size, info.data())) info.clear();
    return info;
}

// Its fixed part, or nullptr.
const VS_FIXEDFILEINFO* fixed_info(const std::vector<char>& info) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (info.empty() || !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len) ||
        len != sizeof(VS_FIXEDFILEINFO))
        return nullptr;
    return fixed;
}

TEST(DllResources, VersionBlock) {
    const std::vector<char> info = version_info(kDll);
    const VS_FIXEDFILEINFO* fixed = fixed_info(info);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00040004u) << "file version 4.4.4.0";
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00040000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00040004u) << "product version 4.4.0.0";
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_DLL});
    WORD* translation = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len));
    ASSERT_GE(len, 4u);
    EXPECT_EQ(translation[0], 0x409);
    EXPECT_EQ(translation[1], 1200);
    EXPECT_EQ(version_string(info, "InternalName"), "quelvorlib-64");
    EXPECT_EQ(version_string(info, "OriginalFilename"), "quelvorlib.dll");
    EXPECT_EQ(version_string(info, "FileVersion"), "4.4.4.0");
    EXPECT_EQ(version_string(info, "ProductVersion"), "4.4.0.0");
    EXPECT_EQ(version_string(info, "CompanyName"), "The Quelvor developers");
    EXPECT_EQ(version_string(info, "LegalCopyright"), "Copyright (c) 2026-2027 The Quelvor developers. MIT License.");
}

// quelvor.exe has a version block of its own, and a manifest that gives it
// (and the DLL under it) the UTF-8 code page.
TEST(DllResources, ToolVersionBlockAndManifest) {
    const char* tool = QUELVOR_TOOL_PATH;
    const std::vector<char> info = version_info(tool);
    const VS_FIXEDFILEINFO* fixed = fixed_info(info);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00040004u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
    const struct {
        const char* name;
        const char* value;
    } kStrings[] = {
        {"OriginalFilename", "quelvor.exe"},
        {"InternalName", "quelvor"},
        {"FileDescription", "Quelvor command-line tool"},
        {"FileVersion", "4.4.0.0"},
        {"ProductName", "Quelvor"},
        {"ProductVersion", "4.4.0.0"},
        {"CompanyName", "The Quelvor developers"},
        {"LegalCopyright", "Copyright (c) 2026-2027 The Quelvor developers. MIT License."},
    };
    for (const auto& k : kStrings) EXPECT_EQ(version_string(info, k.name), k.value) << k.name;

    HMODULE exe = LoadLibraryExA(tool, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr);
    HRSRC res = FindResourceA(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(res, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(exe, res)));
    const std::string manifest(text, SizeofResource(exe, res));
    FreeLibrary(exe);
    EXPECT_NE(manifest.find("<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8"
                            "</activeCodePage>"),
              std::string::npos)
        << manifest;
}

// What the event viewer shows for an event of the library: the message table's
// text with the report's message inserted, or nothing for a code it lacks.
std::string event_text(HMODULE dll, DWORD code, const char* message) {
    char out[512];
    DWORD_PTR args[1] = {reinterpret_cast<DWORD_PTR>(message)};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, dll, code,
                                   MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), out, sizeof out,
                                   reinterpret_cast<va_list*>(args));
    return n == 0 ? "(none)" : std::string(out, n);
}

TEST(DllResources, MessageTableInsertsTheReportWhole) {
    HMODULE dll = LoadLibraryExA(kDll, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(dll, nullptr);
    std::vector<DWORD> codes;
    for (DWORD c = 0xC000029A; c <= 0xC000029D; ++c) codes.push_back(c);
    for (DWORD c = 0xC0001F40; c <= 0xC0001F54; ++c) codes.push_back(c);
    const char message[] = "Failed Power-up tests. Application terminated";
    for (DWORD c : codes) EXPECT_EQ(event_text(dll, c, message), std::string(message) + "\r\n") << std::hex << c;
    for (DWORD c : {0xC0000299u, 0xC000029Eu, 0xC0001F3Fu, 0xC0001F55u, 0x00001F40u})
        EXPECT_EQ(event_text(dll, c, message), "(none)") << std::hex << c;
    FreeLibrary(dll);
}

// ---- Loading and unloading with threads alive ----

// The exports a thread uses, found by name in the loaded library.
struct Exports {
    decltype(&API_ErrorCode) error_code;
    decltype(&WIPE_Data) wipe_data;
    decltype(&SHA1_Init) sha1_init;
    decltype(&SHA1_AddString) sha1_add;
    decltype(&SHA1_HexDigest) sha1_digest;
    decltype(&RNG_KeyBytes) key_bytes;
};

template <class F>
void find(HMODULE dll, const char* name, F* out) {
    *out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    ASSERT_NE(*out, nullptr) << name;
}

Exports find_exports(HMODULE dll) {
    Exports e{};
    find(dll, "API_ErrorCode", &e.error_code);
    find(dll, "WIPE_Data", &e.wipe_data);
    find(dll, "SHA1_Init", &e.sha1_init);
    find(dll, "SHA1_AddString", &e.sha1_add);
    find(dll, "SHA1_HexDigest", &e.sha1_digest);
    find(dll, "RNG_KeyBytes", &e.key_bytes);
    return e;
}

// Steps that the main thread and the workers take in turn, and a count of
// the workers that have used the library.
class Stages {
public:
    void reach(int s) {
        std::lock_guard lock(mu_);
        stage_ = s;
        cv_.notify_all();
    }
    void wait_for(int s) {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return stage_ >= s; });
    }
    void used() {
        std::lock_guard lock(mu_);
        ++used_;
        cv_.notify_all();
    }
    void wait_used(int n) {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return used_ >= n; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    int stage_ = 0, used_ = 0;
};

// What one thread does with the library: its own last error (a failed
// WIPE_Data records NULL_ERROR in this thread only), a random key, which
// instantiates the thread's generator, and a streamed SHA-1, with one more
// handle left live in the thread.
struct Use {
    std::int32_t fresh_error = -1, own_error = -1, key = -1, handle = 0;
    std::string digest;
};

Use use_library(const Exports& e) {
    Use u;
    u.fresh_error = e.error_code();
    e.wipe_data(nullptr, 16);
    u.own_error = e.error_code();
    unsigned char key[16];
    u.key = e.key_bytes(key, sizeof key, "", 0);
    char hex[41] = {};
    const std::int32_t h = e.sha1_init();
    if (e.sha1_add(h, "abc") == 0 && e.sha1_digest(hex, h) == 0) u.digest = hex;
    u.handle = e.sha1_init();
    return u;
}

void expect_used(const Use& u, const char* who) {
    SCOPED_TRACE(who);
    EXPECT_EQ(u.fresh_error, 0) << "a thread starts with no last error";
    EXPECT_EQ(u.own_error, NULL_ERROR);
    EXPECT_EQ(u.key, 0);
    EXPECT_NE(u.handle, 0);
    EXPECT_EQ(u.digest, "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Three rounds of load and unload. In each, two threads started before the
// load and two started after it use the library; one of each pair ends while
// the library is loaded (thread detach frees its block), the other is still
// alive at FreeLibrary (process detach frees its block, and its end later
// reaches no code of the unloaded library). The main thread, which loads,
// outlives every load: each load gives it a fresh state.
TEST(DllLoad, UnloadWithThreadsAliveThatStartedBeforeAndAfterTheLoad) {
    std::int32_t previous_handle = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Stages stages;  // stage 1: loaded; 2: unloaded
        Exports e{};
        Use before, before_ended, after, after_ended;
        std::thread t_before([&] {
            stages.wait_for(1);
            before = use_library(e);
            stages.used();
            stages.wait_for(2);
        });
        std::thread t_before_ended([&] {
            stages.wait_for(1);
            before_ended = use_library(e);
        });

        HMODULE dll = LoadLibraryA(kDll);
        if (dll) e = find_exports(dll);
        if (!dll || HasFatalFailure()) {
            ADD_FAILURE() << "cannot load " << kDll << ": " << GetLastError();
            stages.reach(2);
            t_before.join();
            t_before_ended.join();
            if (dll) FreeLibrary(dll);
            return;
        }
        // Before any Init of this load (each load draws its handles afresh
        // and may draw the same ones again).
        if (round > 0) {
            EXPECT_EQ(e.sha1_add(previous_handle, "x"), INVALID_HANDLE_ERROR)
                << "a handle of the previous load is dead in this one";
        }
        const Use mine = use_library(e);
        previous_handle = mine.handle;
        stages.reach(1);
        std::thread t_after([&] {
            after = use_library(e);
            stages.used();
            stages.wait_for(2);
        });
        std::thread t_after_ended([&] { after_ended = use_library(e); });
        t_before_ended.join();
        t_after_ended.join();
        stages.wait_used(2);
        expect_used(mine, "the loading thread");
        expect_used(before_ended, "a thread from before the load that ended");
        expect_used(after_ended, "a thread from after the load that ended");
        expect_used(before, "a thread from before the load, alive at the unload");
        expect_used(after, "a thread from after the load, alive at the unload");
        // Handles belong to the thread that drew them.
        EXPECT_EQ(e.sha1_add(before.handle, "x"), INVALID_HANDLE_ERROR);
        EXPECT_EQ(e.sha1_add(mine.handle, "x"), 0);

        EXPECT_TRUE(FreeLibrary(dll));
        EXPECT_EQ(GetModuleHandleA("quelvorlib.dll"), nullptr) << "the library is unloaded";
        stages.reach(2);
        t_before.join();
        t_after.join();
    }
}

// With no thread-local index left the load is refused: LoadLibrary fails and
// the process goes on (nothing is reported), and once indexes are free again
// the DLL loads as if nothing had happened.
TEST(DllLoad, RefusedWithoutAThreadLocalIndexAndTheProcessGoesOn) {
    std::vector<DWORD> taken;
    for (DWORD i; (i = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(i);
    ASSERT_FALSE(taken.empty());
    HMODULE refused = LoadLibraryA(kDll);
    for (DWORD i : taken) TlsFree(i);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(GetModuleHandleA("quelvorlib.dll"), nullptr);
    if (refused) FreeLibrary(refused);

    HMODULE dll = LoadLibraryA(kDll);
    ASSERT_NE(dll, nullptr) << GetLastError();
    const Exports e = find_exports(dll);
    if (!HasFatalFailure()) expect_used(use_library(e), "after a refused load");
    EXPECT_TRUE(FreeLibrary(dll));
}

// exit() while threads stream digests: the process ends with the status it
// asked for (the system stops the other threads before process detach).
TEST(DllLoadDeathTest, ExitWhileThreadsStreamDigests) {
    EXPECT_EXIT(
        {
            HMODULE dll = LoadLibraryA(kDll);
            if (!dll) std::_Exit(2);
            const Exports e = find_exports(dll);
            // Never destroyed: exit runs the static destructors while the
            // threads still read it, and a freed buffer faults them.
            static const std::string& big = *new std::string(1 << 20, 'q');
            for (int i = 0; i < 8; ++i)
                std::thread([e] {
                    char hex[41];
                    for (;;) {
                        const std::int32_t h = e.sha1_init();
                        e.sha1_add(h, big.c_str());
                        e.sha1_digest(hex, h);
                        e.error_code();
                    }
                }).detach();
            Sleep(50);
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
