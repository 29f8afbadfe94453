// The Windows readings for the entropy pools: the records the system calls
// fill, the names of the personalization, and the window sweep (which needs
// windows, so a display: prompt_dialog.sh runs it on one).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.hpp"

namespace {

using namespace quelvor::platform;

// Checks the Windows readings against what the system itself returns and against fixed record
// layouts. A reading that arrives in pieces goes to collect, which appends each piece to the
// std::string passed as its context, so a test can examine the whole stream once the call is over.
// For the window sweep the expected record is put together with le32 and searched for in that
// stream, since other windows may add records around it.
void collect(void* ctx, const void* data, std::size_t n) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), n);
}

// Lowest byte first: 0x12345678 becomes 78 56 34 12. A negative coordinate would convert to its
// two's complement bytes.
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

TEST(EntropySourcesWindows, RecordsOfTheSystemCalls) {
    std::uint8_t memory[256];
    // Must stop the test on failure, because the length and the total are then read out of this
    // uninitialised buffer.
    ASSERT_EQ(entropy_memory_status(memory, sizeof memory), 56u);
    std::uint32_t length;
    std::memcpy(&length, memory, 4);
    EXPECT_EQ(length, 56u) << "the length field is set before the call";
    std::uint64_t total_physical;
    std::memcpy(&total_physical, memory + 8, 8);
    EXPECT_NE(total_physical, 0u);

    std::string power;
    EXPECT_TRUE(entropy_power_status(&collect, &power));
    EXPECT_EQ(power.size(), 12u);

    std::uint32_t free_clusters = 0;
    EXPECT_TRUE(entropy_disk_free(&free_clusters));

    std::uint8_t a[32], b[32];
    ASSERT_TRUE(os_random(a, sizeof a));
    ASSERT_TRUE(os_random(b, sizeof b));
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

TEST(EntropySourcesWindows, NamesWithoutTheirZero) {
    char system[512];
    DWORD size = sizeof system;
    ASSERT_TRUE(GetUserNameA(system, &size));
    char name[511];
    const std::size_t n = user_name(name, sizeof name);
    // The string is built from the returned count, so a terminating zero counted in n would make
    // it unequal.
    EXPECT_EQ(std::string(name, n), system);
    EXPECT_EQ(user_name(name, n), 0u) << "no room for the zero: unknown, not cut";

    // GetUserNameA has overwritten size with the length of the name, so the full capacity is set
    // again.
    size = sizeof system;
    ASSERT_TRUE(GetComputerNameA(system, &size));
    const std::size_t m = computer_name(name, sizeof name);
    EXPECT_EQ(std::string(name, m), system);
    EXPECT_EQ(computer_name(name, m), 0u);
}

// Per top-level window: its class name (up to 29 characters), its text (up
// to 69), its rectangle and the id of its process.
TEST(WindowSweep, RecordOfEachWindow) {
    const std::string cls = "QuelvorSweepTest_ClassNameLongerThanTwentyNine";
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = cls.c_str();
    ASSERT_NE(RegisterClassA(&wc), 0);
    const std::string title(100, 'T');
    // A popup without a border has just the rectangle asked for: right is 11 + 300 = 311, bottom
    // 22 + 200 = 222.
    HWND titled = CreateWindowExA(0, cls.c_str(), title.c_str(), WS_POPUP, 11, 22, 300, 200, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    HWND untitled =
        CreateWindowExA(0, cls.c_str(), "", WS_POPUP, 33, 44, 50, 60, nullptr, nullptr, wc.hInstance, nullptr);
    if (!titled || !untitled) {
        if (titled) DestroyWindow(titled);
        UnregisterClassA(cls.c_str(), wc.hInstance);
        GTEST_SKIP() << "no windows can be made here (no display)";
    }
    std::string swept;
    entropy_system_state(&collect, &swept);
    const std::string pid = le32(GetCurrentProcessId());
    auto rect = [](int l, int t, int r, int b) { return le32(l) + le32(t) + le32(r) + le32(b); };
    // The fields must follow each other with no separator or zero between them; both the class
    // name and the title are long enough to be cut.
    EXPECT_NE(swept.find(cls.substr(0, 29) + title.substr(0, 69) + rect(11, 22, 311, 222) + pid), std::string::npos);
    EXPECT_NE(swept.find(cls.substr(0, 29) + rect(33, 44, 83, 104) + pid), std::string::npos)
        << "an empty text adds nothing";
    // Windows go first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(titled);
    DestroyWindow(untitled);
    UnregisterClassA(cls.c_str(), wc.hInstance);
}

}  // namespace
