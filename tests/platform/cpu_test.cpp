// The processor feature probe, the QUELVOR_CPU setting and the test mask.
#include <gtest/gtest.h>

#include "support/os.hpp"

#include <cstdlib>
#include <string>

#include "platform/cpu.hpp"

namespace {

namespace q = quelvor;

// Compares three views of the processor flags: what the probe finds, what was settled at load
// under QUELVOR_CPU, and what is in force after a test mask. Both helpers go field by field
// through kCpuFeatureFields, so a flag missing from that list would go unchecked. The fixture
// resets the mask after each test, since it would otherwise carry over into the next one.
bool same(const q::CpuFeatures& a, const q::CpuFeatures& b) {
    for (bool q::CpuFeatures::*field : q::kCpuFeatureFields)
        if (a.*field != b.*field) return false;
    return true;
}

bool none(const q::CpuFeatures& f) { return same(f, q::CpuFeatures{}); }

class CpuFeatures : public ::testing::Test {
protected:
    void TearDown() override { q::cpu_features_reset_for_tests(); }
};

// Each AVX-family flag needs the ones below it; a flag without the OS state
// would let code fault with an illegal instruction.
TEST_F(CpuFeatures, ProbedFlagsAreConsistent) {
    const q::CpuFeatures& p = q::cpu_features_probed();
    // Read as an implication: without avx, none of the four flags in the brackets may be set,
    // while avx alone is fine.
    EXPECT_TRUE(p.avx || !(p.avx2 || p.vaes || p.vpclmulqdq || p.avx512f));
    EXPECT_TRUE(p.avx512f || !p.avx512vl);
#if !defined(__x86_64__) && !defined(__i386__)
    EXPECT_TRUE(none(p));
#endif
}

TEST_F(CpuFeatures, LoadTimeFlagsFollowQuelvorCpu) {
    const char* v = std::getenv("QUELVOR_CPU");
    const bool portable = v != nullptr && std::string(v) == "portable";
    EXPECT_EQ(q::platform::cpu_portable_requested(), portable);
    if (portable) {
        EXPECT_TRUE(none(q::cpu_features_at_load()));
    } else {
        EXPECT_TRUE(same(q::cpu_features_at_load(), q::cpu_features_probed()));
    }
    EXPECT_TRUE(same(q::cpu_features(), q::cpu_features_at_load()));
}

TEST_F(CpuFeatures, OnlyTheExactWordPortableCounts) {
    const char* saved = std::getenv("QUELVOR_CPU");
    // Copied because changing the environment may invalidate the pointer getenv returned.
    const std::string old = saved ? saved : "";
    struct Case {
        const char* value;  // null: unset
        bool portable;
    };
    for (const Case c : {Case{nullptr, false}, Case{"portable", true}, Case{"", false}, Case{"Portable", false},
                         Case{"portable ", false}, Case{"native", false}}) {
        if (c.value)
            qvtest::set_env("QUELVOR_CPU", c.value);
        else
            qvtest::unset_env("QUELVOR_CPU");
        // The setting is read from the environment again on each call, unlike the flags settled at
        // load.
        EXPECT_EQ(q::platform::cpu_portable_requested(), c.portable) << (c.value ? c.value : "(unset)");
    }
    if (saved)
        qvtest::set_env("QUELVOR_CPU", old.c_str());
    else
        qvtest::unset_env("QUELVOR_CPU");
}

TEST_F(CpuFeatures, MaskKeepsOnlyWhatWasThereAndDoesNotAccumulate) {
    q::cpu_features_mask_for_tests(q::CpuFeatures{});
    EXPECT_TRUE(none(q::cpu_features()));
    // The full mask must bring back what the empty one hid, so each mask applies to the load-time
    // flags and not to the current ones.
    q::cpu_features_mask_for_tests(q::cpu_features_all());
    EXPECT_TRUE(same(q::cpu_features(), q::cpu_features_at_load()));
    // Masking one flag leaves every other one as it was at load.
    for (bool q::CpuFeatures::*field : q::kCpuFeatureFields) {
        q::CpuFeatures keep = q::cpu_features_all();
        keep.*field = false;
        q::cpu_features_mask_for_tests(keep);
        // If the flag was already off at load, clearing it changes nothing and the full load-time
        // set is expected.
        q::CpuFeatures want = q::cpu_features_at_load();
        want.*field = false;
        EXPECT_TRUE(same(q::cpu_features(), want));
    }
    q::cpu_features_reset_for_tests();
    EXPECT_TRUE(same(q::cpu_features(), q::cpu_features_at_load()));
}

}  // namespace
