// A new seed file is its creator's alone (Windows form: an access list that
// lets in the user who made it, and it is not read-only).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/win.hpp"  // and windows.h
#include "quelvor.h"
#include "rng/random.hpp"
#include "support/vec_file.hpp"
// After windows.h, whose types it uses.
#include <aclapi.h>

namespace {

// Every entry of the file's access list that allows anything names the user
// or the system account, and the user may read and write. (Wine keeps no
// access lists of its own: it reads them back from the Unix permissions, with
// the system account beside the owner, and Everyone for a file others may read.)
testing::AssertionResult only_the_user_may_use(const std::string& path) {
    std::vector<std::uint8_t> user;
    BYTE system_sid[SECURITY_MAX_SID_SIZE];
    DWORD system_size = sizeof system_sid;
    if (!quelvor::platform::current_user_sid(user) ||
        !CreateWellKnownSid(WinLocalSystemSid, nullptr, system_sid, &system_size))
        return testing::AssertionFailure() << "no SIDs";
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &sd) != ERROR_SUCCESS)
        return testing::AssertionFailure() << "no access list read";
    testing::AssertionResult result = testing::AssertionSuccess();
    if (!dacl) result = testing::AssertionFailure() << "no access list: everyone may";
    ACCESS_MASK user_rights = 0;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
        PSID sid = &allowed->SidStart;
        if (EqualSid(sid, user.data())) user_rights |= allowed->Mask;
        else if (!EqualSid(sid, system_sid)) result = testing::AssertionFailure() << "entry " << i << " lets another in";
    }
    LocalFree(sd);
    const ACCESS_MASK read_write = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
    if (result && (user_rights & read_write) != read_write)
        result = testing::AssertionFailure() << "the user may not read and write";
    return result;
}

TEST(SeedFileWindows, NewFileIsTheCreatorsAloneAndNotReadOnly) {
    qvtest::TempDir dir;
    const std::string name = dir.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), nullptr, 0), 0);
    EXPECT_TRUE(only_the_user_may_use(name)) << "generator output is the owner's alone";
    const DWORD attributes = GetFileAttributesA(name.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
}

// A device is no seed file: NUL would read as nothing and take every write.
TEST(SeedFileWindows, DevicesAreRefused) {
    for (const char* name : {"NUL", "nul", "CONOUT$"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RNG_UpdateSeedFile(name, 0), -PRNG_ERR_FILE_OPEN);
        EXPECT_EQ(RNG_Initialize(name, 0), -PRNG_ERR_FILE_OPEN);
        EXPECT_EQ(quelvor::seed_file_create(name, nullptr, 0), -PRNG_ERR_FILE_CREATE);
    }
}

// A file that others could read before becomes its owner's alone at the next
// update or make.
TEST(SeedFileWindows, ExistingFileBecomesTheOwnersAlone) {
    // Wine turns the new list of an existing file into Unix permissions that
    // keep the others' read right (0775), and reads the list back from those.
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "Wine does not keep the access list given to an existing file";
    qvtest::TempDir dir;
    for (auto call : {+[](const char* n) { return RNG_UpdateSeedFile(n, 0); },
                      +[](const char* n) { return quelvor::seed_file_create(n, nullptr, 0); }}) {
        const std::string name = dir.write("seed", std::string(64, 's'));
        ASSERT_EQ(call(name.c_str()), 0);
        EXPECT_TRUE(only_the_user_may_use(name));
        ASSERT_TRUE(DeleteFileA(name.c_str()));
    }
}

}  // namespace
