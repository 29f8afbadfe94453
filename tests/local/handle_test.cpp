// Context handles and the block registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "local/thread_block.hpp"

namespace {

TEST(ParkMiller, MinimalStandardValues) {
    EXPECT_EQ(quelvor::park_miller_next(1), 16807);
    EXPECT_EQ(quelvor::park_miller_next(16807), 282475249);
    EXPECT_EQ(quelvor::park_miller_next(0), 2147483647) << "0 maps to the modulus";
    EXPECT_EQ(quelvor::park_miller_next(2147483646), 2147466840);
    // The published check: from seed 1 the 10000th value is 1043618065.
    int32_t x = 1;
    for (int i = 0; i < 10000; ++i) x = quelvor::park_miller_next(x);
    EXPECT_EQ(x, 1043618065);
    // Negative inputs stay in signed 32-bit arithmetic without overflow.
    EXPECT_GT(quelvor::park_miller_next(-5), 0);
    EXPECT_GT(quelvor::park_miller_next(INT32_MIN + 1), 0);
}

TEST(Handles, ThirtyBitsAndNeverZeroForInit) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 5000; ++i) {
        const uint32_t h = quelvor::handle_next_nonzero();
        EXPECT_NE(h, 0u);
        EXPECT_EQ(h & ~0x3FFFFFFFu, 0u);
        seen.insert(h);
    }
    // The generator's 31-bit state falls into cycles, some only a few hundred
    // draws long (the shortest seen is 300), so handles do repeat; they must
    // not collapse onto a handful of values.
    EXPECT_GE(seen.size(), 200u);
}

TEST(Handles, InitHandleDiffersFromThePreviousOne) {
    uint32_t h = quelvor::handle_next_nonzero();
    for (int i = 0; i < 1000; ++i) {
        const uint32_t next = quelvor::handle_next_nonzero(h);
        ASSERT_NE(next, h);
        ASSERT_NE(next, 0u);
        h = next;
    }
}

TEST(Handles, TheFixedPointOfTheStepIsLeft) {
    // 0x22BCF71C is the one state the step maps to itself.
    const int32_t v = quelvor::park_miller_next(0x22BCF71C + 1);
    const int32_t w = quelvor::park_miller_next(v);
    ASSERT_EQ(((static_cast<uint32_t>(v) << 16) | (static_cast<uint32_t>(w) & 0xFFFF)) & 0x7FFFFFFF, 0x22BCF71Cu);
    quelvor::handle_state_set_for_tests(0x22BCF71C);
    const uint32_t h = quelvor::handle_next_nonzero(0x22BCF71C);
    EXPECT_NE(h, 0x22BCF71Cu);
    EXPECT_NE(quelvor::handle_next(), quelvor::handle_next());
}

TEST(Handles, SlotOwnership) {
    quelvor::ContextSlot<int> slot{0, 0};
    EXPECT_FALSE(quelvor::slot_owns(slot, 0)) << "an empty slot owns no handle, not even 0";
    slot.handle = 12345;
    EXPECT_TRUE(quelvor::slot_owns(slot, 12345));
    EXPECT_FALSE(quelvor::slot_owns(slot, 12346));
    EXPECT_FALSE(quelvor::slot_owns(slot, 0));
    EXPECT_FALSE(quelvor::slot_owns(slot, -12345));
}

TEST(Registry, AddAndRemove) {
    const int before = quelvor::registry_count();
    quelvor::ThreadBlock a{}, b{};
    quelvor::registry_add(&a);
    quelvor::registry_add(&b);
    EXPECT_EQ(quelvor::registry_count(), before + 2);
    quelvor::registry_remove(&a);
    quelvor::registry_remove(&a);  // a second removal finds nothing
    EXPECT_EQ(quelvor::registry_count(), before + 1);
    quelvor::registry_remove(&b);
    EXPECT_EQ(quelvor::registry_count(), before);
}

TEST(Registry, FullRegistryLeavesNewBlocksUnregistered) {
    const int before = quelvor::registry_count();
    std::vector<quelvor::ThreadBlock> blocks(quelvor::kRegistrySize + 8);
    for (auto& b : blocks) quelvor::registry_add(&b);
    EXPECT_EQ(quelvor::registry_count(), quelvor::kRegistrySize);
    for (auto& b : blocks) quelvor::registry_remove(&b);
    EXPECT_EQ(quelvor::registry_count(), before);
}

// Releasing every registered block is for platforms where no other thread can
// run at unload; it frees the calling thread's block too, so it runs in a child.
TEST(RegistryDeathTest, ReleaseAllEmptiesTheRegistry) {
    EXPECT_EXIT(
        {
            // The child's own block: a child that starts as a new program
            // (rather than as a copy of this one) has none before its first call.
            (void)quelvor::thread_block_get();
            for (int i = 0; i < 3; ++i)
                quelvor::registry_add(static_cast<quelvor::ThreadBlock*>(std::calloc(1, sizeof(quelvor::ThreadBlock))));
            const bool before = quelvor::registry_count() >= 4;  // ours and the three
            quelvor::registry_release_all();
            std::_Exit(before && quelvor::registry_count() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ThreadBlock, OnePerThreadAndZeroFilled) {
    quelvor::ThreadBlock& mine = quelvor::thread_block_get();
    EXPECT_EQ(&mine, &quelvor::thread_block_get());
    EXPECT_GE(quelvor::registry_count(), 1) << "the loading thread's block is registered";
    // A new thread's block starts with no error and every slot empty.
    quelvor::ThreadBlock seen{};
    const quelvor::ThreadBlock* where = nullptr;
    std::thread([&] {
        where = &quelvor::thread_block_get();
        seen = *where;
    }).join();
    EXPECT_NE(where, &mine);
    EXPECT_EQ(seen.last_error, 0u);
    for (uint32_t h : {seen.aes.handle, seen.rijndael.handle, seen.des.handle, seen.tdea.handle, seen.blf.handle,
                       seen.sha1.handle, seen.sha2.handle, seen.md5.handle, seen.gcm.handle})
        EXPECT_EQ(h, 0u);
    for (uint32_t e : {seen.aes.init_error, seen.rijndael.init_error, seen.des.init_error, seen.tdea.init_error,
                       seen.blf.init_error})
        EXPECT_EQ(e, 0u);
    const quelvor::Sha1Context zero{};
    EXPECT_EQ(std::memcmp(&seen.sha1.context, &zero, sizeof zero), 0);
}

}  // namespace
