// The entropy pools: the event format, the pool each event goes to, the drain
// schedule and the elapsed-time rule, and what the two stirs add.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "digest/sha1.hpp"
#include "platform/platform.hpp"
#include "rng/entropy.hpp"

namespace {

using quelvor::EntropyAccumulator;

// A started accumulator of the test's own, so that nothing else feeds it.
std::unique_ptr<EntropyAccumulator> fresh() {
    auto acc = std::make_unique<EntropyAccumulator>();
    std::memset(acc.get(), 0, sizeof *acc);
    quelvor::platform::LockGuard lock;
    quelvor::entropy_start_pools_locked(*acc);
    return acc;
}

std::vector<std::uint8_t> sha1_of(const std::vector<std::uint8_t>& m) {
    quelvor::Sha1Context c;
    quelvor::sha1_init(c);
    quelvor::sha1_update(c, m.data(), m.size());
    std::vector<std::uint8_t> d(20);
    quelvor::sha1_final(d.data(), c);
    return d;
}

TEST(Entropy, DrainIsTheDigestOfTheEventsAndTheDrainCount) {
    auto acc = fresh();
    const std::uint8_t four[4] = {1, 2, 3, 4};
    std::uint8_t forty[40];
    for (int i = 0; i < 40; ++i) forty[i] = static_cast<std::uint8_t>(0xA0 + i);
    quelvor::add_random_event(*acc, 9, four, sizeof four);
    quelvor::add_random_event(*acc, 200, forty, sizeof forty);  // only 32 bytes, length byte 32
    EXPECT_EQ(acc->pools[0].byte_count, 6 + 34);

    std::vector<std::uint8_t> m = {9, 4, 1, 2, 3, 4, 200, 32};
    m.insert(m.end(), forty, forty + 32);
    m.insert(m.end(), {1, 0, 0, 0});  // the pool's drain count, little-endian
    std::uint8_t out[quelvor::kDrainMax];
    // The first drain is due with no time rule and no byte count.
    ASSERT_EQ(quelvor::reseed_from_pools(*acc, out, 0), 20u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 20), sha1_of(m));
    EXPECT_EQ(acc->pools[0].byte_count, 0);
    EXPECT_EQ(acc->pools[0].drain_count, 1u);
    EXPECT_EQ(acc->reseed_count, 1);

    // The pool starts afresh: an empty pool drains to SHA-1 of its count alone.
    ASSERT_EQ(quelvor::reseed_from_pools(*acc, out, 1), 40u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 20), sha1_of({2, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(out + 20, out + 40), sha1_of({1, 0, 0, 0}));
}

TEST(Entropy, EachSourceWalksThroughThePoolsOnItsOwn) {
    auto acc = fresh();
    const std::uint8_t b = 0;
    for (int i = 0; i < 33; ++i) quelvor::add_random_event(*acc, 1, &b, 1);
    quelvor::add_random_event(*acc, 2, &b, 1);  // another source starts at pool 0
    EXPECT_EQ(acc->pools[0].byte_count, 3 * 3);  // events 1 and 33 of source 1, source 2
    EXPECT_EQ(acc->pools[1].byte_count, 3);
    EXPECT_EQ(acc->pools[31].byte_count, 3);
    EXPECT_EQ(acc->next_pool[1], 1);
    EXPECT_EQ(acc->next_pool[2], 1);
}

TEST(Entropy, DrainScheduleDoubles) {
    struct Case {
        std::int32_t count_before;
        std::size_t bytes;
    } const cases[] = {
        {0, 20}, {1, 40}, {2, 20}, {3, 60}, {5, 40}, {7, 80}, {(1 << 30) - 1, 620}, {0x7FFFFFFF, 640},
    };
    for (const Case& c : cases) {
        auto acc = fresh();
        const std::uint8_t b = 7;
        for (int i = 0; i < 32; ++i) quelvor::add_random_event(*acc, 0, &b, 1);
        acc->reseed_count = c.count_before;
        std::uint8_t out[quelvor::kDrainMax];
        EXPECT_EQ(quelvor::reseed_from_pools(*acc, out, 1), c.bytes) << c.count_before;
        const int drained = static_cast<int>(c.bytes / 20);
        for (int i = 0; i < quelvor::kPoolCount; ++i) {
            EXPECT_EQ(acc->pools[i].byte_count, i < drained ? 0 : 3) << c.count_before << " pool " << i;
            EXPECT_EQ(acc->pools[i].drain_count, i < drained ? 1u : 0u);
        }
    }
}

TEST(Entropy, DrainIsDueOnlyWithBytesAndAfterAHundredMilliseconds) {
    auto acc = fresh();
    std::uint8_t out[quelvor::kDrainMax];
    ASSERT_EQ(quelvor::reseed_from_pools(*acc, out, 0), 20u);  // the first drain
    // Adds n bytes to pool 0: the first event of a source goes there.
    std::uint8_t source = 100;
    auto add_to_pool0 = [&](int n) {
        const std::uint8_t data[32] = {};
        ASSERT_EQ(acc->next_pool[source], 0);
        quelvor::add_random_event(*acc, source++, data, static_cast<std::size_t>(n - 2));
    };
    // Moves the stored time of the last drain back by ms milliseconds.
    auto back = [&](std::uint64_t ms) {
        const std::uint64_t t = (std::uint64_t{acc->last_reseed_time[0]} << 32 | acc->last_reseed_time[1]) - ms * 10000;
        acc->last_reseed_time[0] = static_cast<std::uint32_t>(t >> 32);
        acc->last_reseed_time[1] = static_cast<std::uint32_t>(t);
    };

    add_to_pool0(32);
    EXPECT_EQ(quelvor::reseed_from_pools(*acc, out, 0), 0u) << "within 100 ms";
    EXPECT_EQ(quelvor::reseed_from_pools(*acc, out, 2), 0u) << "only 1 forces";
    back(1000);
    EXPECT_EQ(quelvor::reseed_from_pools(*acc, out, 0), 40u) << "second drain, 1 s later";

    add_to_pool0(31);
    back(1000);
    EXPECT_EQ(quelvor::reseed_from_pools(*acc, out, 0), 0u) << "31 bytes are too few";
    add_to_pool0(2);
    // A stored high word above the current one counts as time running back,
    // one below as 10 s gone by, whatever the low words. The clock's high
    // word moves on every 429 s, so the stored one may already be a step
    // behind it: two above the stored word is above the clock's either way,
    // and one below the stored word is below it either way.
    acc->last_reseed_time[0] += 2;
    EXPECT_EQ(quelvor::reseed_from_pools(*acc, out, 0), 0u);
    acc->last_reseed_time[0] -= 3;
    EXPECT_EQ(quelvor::reseed_from_pools(*acc, out, 0), 20u);
    EXPECT_EQ(acc->reseed_count, 3);
}

// The bytes in all pools of the shared accumulator, and source s's next pool.
struct Snapshot {
    long long bytes = 0;
    std::uint8_t next[8] = {};
};
Snapshot snapshot() {
    quelvor::platform::LockGuard lock;
    const EntropyAccumulator& acc = quelvor::entropy_accumulator();
    Snapshot s;
    for (const auto& p : acc.pools) s.bytes += p.byte_count;
    std::memcpy(s.next, acc.next_pool, sizeof s.next);
    return s;
}

int advanced(const Snapshot& a, const Snapshot& b, int source) { return (b.next[source] - a.next[source] + 32) % 32; }

TEST(Entropy, StirsAddTheirEventsToTheSharedPools) {
    quelvor::entropy_stir(0);  // links this thread's generator
    Snapshot a = snapshot();
    quelvor::entropy_stir(0);
    Snapshot b = snapshot();
    // Time, tick count and memory: three events of 4 data bytes. Pools that
    // were drained in between would lower the sum, and nothing drains here.
    EXPECT_EQ(b.bytes - a.bytes, 3 * 6);
    for (int s : {0, 1, 2}) EXPECT_EQ(advanced(a, b, s), 1) << s;

    quelvor::entropy_stir(1);
    Snapshot c = snapshot();
    EXPECT_EQ(advanced(b, c, 0), 2);
    EXPECT_EQ(advanced(b, c, 1), 2);
    EXPECT_EQ(advanced(b, c, 5), 1);
    const int optional = advanced(b, c, 3) + advanced(b, c, 4);  // disk and power, when there are
    EXPECT_EQ(c.bytes - b.bytes, 5 * 6 + 22 + optional * 6);

    quelvor::entropy_stir(-1);
    EXPECT_EQ(snapshot().bytes, c.bytes) << "a negative odd argument does nothing";
    quelvor::entropy_stir(-2);
    EXPECT_EQ(snapshot().bytes, c.bytes + 18) << "a negative even argument is the fast stir";
}

}  // namespace
