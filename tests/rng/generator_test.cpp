// HMAC_DRBG against vectors computed independently (tests/data/rng/hmac_drbg.py),
// the generator's request rules, the continuous test and the health check.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "digest/sha1.hpp"
#include "local/thread_block.hpp"
#include "platform/platform.hpp"
#include "rng/generator.hpp"
#include "support/vec_file.hpp"

namespace {

using quelvor::GeneratorState;
using qvtest::to_hex;

// Tests the HMAC_DRBG functions on local states against stored vectors, then the request layer
// built on them, mostly on the state that belongs to a thread. Much is read off reseed_counter:
// instantiating or reseeding sets it to 1 and each generate step adds 1, so its value tells which
// steps a request took. Tests that need an untouched thread state run in a new thread, and the
// fields of the accumulator are read under LockGuard.
std::string sha1_hex(const std::vector<std::uint8_t>& m) {
    quelvor::Sha1Context c;
    quelvor::sha1_init(c);
    quelvor::sha1_update(c, m.data(), m.size());
    std::uint8_t d[20];
    quelvor::sha1_final(d, c);
    return to_hex(d, 20, true);
}

TEST(Drbg, MatchesTheIndependentComputation) {
    const auto records = qvtest::load_vec("rng/hmac_drbg.vec");
    ASSERT_FALSE(records.empty());
    for (const auto& r : records) {
        GeneratorState s{};
        const auto entropy = r.bytes("Entropy");
        const auto pers = r.bytes("Pers");
        quelvor::drbg_instantiate(s, entropy.data(), entropy.size(), static_cast<std::uint32_t>(r.number("Nonce")),
                                  pers.data(), pers.size());
        EXPECT_EQ(s.reseed_counter, 1u);
        if (r.has("Reseed")) {
            const auto seed = r.bytes("Reseed");
            const auto add = r.bytes("ReseedAdd");
            // Instantiation has already left the counter at 1, so another value is needed to see
            // that the reseed sets it back.
            s.reseed_counter = 9;
            quelvor::drbg_reseed(s, seed.data(), seed.size(), add.data(), add.size());
            EXPECT_EQ(s.reseed_counter, 1u);
        }
        const auto add1 = r.bytes("Add1");
        const auto add2 = r.bytes("Add2");
        std::vector<std::uint8_t> out1(static_cast<std::size_t>(r.number("Len1")));
        std::vector<std::uint8_t> out2(static_cast<std::size_t>(r.number("Len2")));
        // Read after the optional reseed, so the check below covers just the two generate calls.
        const std::uint32_t before = s.reseed_counter;
        quelvor::drbg_generate(s, out1.data(), out1.size(), add1.data(), add1.size());
        // Empty additional input is passed as a null pointer with size 0 here.
        quelvor::drbg_generate(s, out2.data(), out2.size(), add2.empty() ? nullptr : add2.data(), add2.size());
        EXPECT_EQ(s.reseed_counter, before + 2) << r.where();
        // Some records hold only the SHA-1 of the first output instead of its bytes.
        if (r.has("Out1Sha1"))
            EXPECT_EQ(sha1_hex(out1), r.text("Out1Sha1")) << r.where();
        else
            EXPECT_EQ(to_hex(out1, true), r.text("Out1")) << r.where();
        EXPECT_EQ(to_hex(out2, true), r.text("Out2")) << r.where();
        // The final key and value are compared too, because the update that follows the last
        // output does not show in any output.
        EXPECT_EQ(to_hex(s.key, 20, true), r.text("Key")) << r.where();
        EXPECT_EQ(to_hex(s.value, 20, true), r.text("Value")) << r.where();
    }
}

TEST(Generator, HealthCheckPassesAtEveryLevel) {
    for (int level : {0, 1, 2}) EXPECT_EQ(quelvor::rng_health_check(level), 0) << level;
}

// Runs f in a thread of its own, whose generator starts uninstantiated.
template <class F>
void in_new_thread(F f) {
    // Joining at once lets f capture the caller's locals by reference, and means the thread's own
    // cleanup has run before the caller looks at the instance count.
    std::thread(f).join();
}

std::uint32_t instance_count() { return quelvor::entropy_instance_count(); }

TEST(Generator, FirstRequestInstantiatesAndCountsFour) {
    const std::uint32_t start = instance_count();
    in_new_thread([&] {
        GeneratorState& s = quelvor::rng_thread_state();
        EXPECT_EQ(s.reseed_counter, 0u);
        EXPECT_EQ(quelvor::rng_thread_reseed_counter(), 0u);
        // The address is reported as 32 bits, so a 64-bit pointer is cut to its low half before
        // comparing.
        EXPECT_EQ(quelvor::rng_thread_state_address(),
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&s)));
        std::uint8_t out[32];
        ASSERT_EQ(quelvor::rng_generate(s, out, sizeof out, nullptr, 0), 0);
        // 1 instantiated, 2 test block filled, 3 output, 4 test block refreshed.
        EXPECT_EQ(s.reseed_counter, 4u);
        EXPECT_EQ(quelvor::rng_thread_reseed_counter(), 4u);
        EXPECT_EQ(instance_count(), start + 1);
        EXPECT_NE(s.accumulator, nullptr);
    });
    EXPECT_EQ(instance_count(), start) << "the thread's end uninstantiates";
    // A thread that never asked for bytes is not counted down.
    in_new_thread([] { quelvor::entropy_stir(0); });
    EXPECT_EQ(instance_count(), start);
}

TEST(Generator, RequestLimits) {
    in_new_thread([] {
        GeneratorState& s = quelvor::rng_thread_state();
        std::vector<std::uint8_t> big(65537);
        // 65536 bytes is the largest request accepted; one byte more is refused below.
        ASSERT_EQ(quelvor::rng_generate(s, big.data(), 65536, nullptr, 0), 0);
        // No drain is due right after a request, so each request adds 2.
        const std::uint32_t c = s.reseed_counter;
        EXPECT_EQ(quelvor::rng_generate(s, big.data(), 65537, nullptr, 0), quelvor::kRngTooBig);
        EXPECT_EQ(s.reseed_counter, c) << "a refused request changes nothing";
        // An empty request with a null buffer is still a full request and moves the counter like
        // any other.
        EXPECT_EQ(quelvor::rng_generate(s, nullptr, 0, nullptr, 0), 0);
        // Normally c + 2. If a drain came due in between, the reseed sets the counter to 1 and
        // output and refresh bring it to 3.
        EXPECT_TRUE(s.reseed_counter == c + 2 || s.reseed_counter == 3) << s.reseed_counter;
    });
}

TEST(Generator, ForcedReseedAtTheLimitAndCallerInputInThePools) {
    in_new_thread([] {
        GeneratorState& s = quelvor::rng_thread_state();
        std::uint8_t out[16];
        ASSERT_EQ(quelvor::rng_generate(s, out, sizeof out, nullptr, 0), 0);
        // Puts the state at the limit directly, so that the next request has to reseed whatever
        // the time or the fill of the pools.
        s.reseed_counter = quelvor::kForcedReseed;
        std::int32_t drains;
        {
            // The inner scope releases the lock before the request below, which then does not run
            // with the lock held by this thread.
            quelvor::platform::LockGuard lock;
            drains = s.accumulator->reseed_count;
        }
        std::uint8_t next7;
        {
            quelvor::platform::LockGuard lock;
            next7 = s.accumulator->next_pool[quelvor::kSourceCaller];
        }
        const std::uint8_t seed[25] = {1, 2, 3};
        ASSERT_EQ(quelvor::rng_generate(s, out, sizeof out, seed, sizeof seed), 0);
        EXPECT_EQ(s.reseed_counter, 3u) << "reseeded to 1, then output and refresh";
        quelvor::platform::LockGuard lock;
        EXPECT_GT(s.accumulator->reseed_count, drains);
        // One step means one event for all 25 bytes. The pool index wraps: 31 is followed by 0.
        EXPECT_EQ(s.accumulator->next_pool[quelvor::kSourceCaller], (next7 + 1) % 32)
            << "the caller's input went to the pools as one event";
    });
}

TEST(Generator, ContinuousTestRefusesARepeatedBlock) {
    GeneratorState s{};
    const std::uint8_t e[20] = {};
    // Fixed entropy and a local state keep this test independent of the pools.
    quelvor::drbg_instantiate(s, e, sizeof e, 1, nullptr, 0);
    std::uint8_t out[5] = {1, 2, 3, 4, 5};
    // The block of a short output is padded with zeros.
    std::memcpy(s.test_block, "\x01\x02\x03\x04\x05\x00\x00\x00", 8);
    // A copy of the whole state, so that a change to the key, value, counter or test block by the
    // failing call would show.
    const GeneratorState before = s;
    EXPECT_FALSE(quelvor::continuous_test(s, out, sizeof out));
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "a failure changes nothing";
    // One differing byte is enough: the padded block now has 6 where the stored one has 5.
    out[4] = 6;
    EXPECT_TRUE(quelvor::continuous_test(s, out, sizeof out));
    EXPECT_NE(std::memcmp(s.test_block, before.test_block, 8), 0) << "a pass refreshes the block";
    // Refreshing the block costs one generate step.
    EXPECT_EQ(s.reseed_counter, before.reseed_counter + 1);
    // A null output of size 0 is accepted and passes.
    EXPECT_TRUE(quelvor::continuous_test(s, nullptr, 0));
}

TEST(Generator, SuccessiveInstantiationsTakeConsecutiveNonces) {
    std::uint32_t nonces[2];
    for (std::uint32_t& n : nonces) {
        in_new_thread([&] {
            GeneratorState& s = quelvor::rng_thread_state();
            std::uint8_t b;
            ASSERT_EQ(quelvor::rng_generate(s, &b, 1, nullptr, 0), 0);
            quelvor::platform::LockGuard lock;
            // Read after the request, when this thread's instantiation has taken its nonce. Each
            // new thread instantiates once, so if the first sees 7 the second must see 8; another
            // instantiation in between would break the check.
            n = s.accumulator->nonce_counter;
        });
    }
    EXPECT_EQ(nonces[1], nonces[0] + 1);
}

TEST(Generator, UninstantiateZeroesTheState) {
    const std::uint32_t start = instance_count();
    // A zeroed local state works like a thread's own: its first request instantiates it and adds
    // it to the count.
    GeneratorState s{};
    std::uint8_t b;
    ASSERT_EQ(quelvor::rng_generate(s, &b, 1, nullptr, 0), 0);
    EXPECT_EQ(instance_count(), start + 1);
    EXPECT_EQ(quelvor::rng_uninstantiate(s), 0);
    const GeneratorState zero{};
    // The comparison covers the accumulator pointer as well, so the state is back to its form
    // before the first request.
    EXPECT_EQ(std::memcmp(&s, &zero, sizeof s), 0);
    EXPECT_EQ(instance_count(), start);
    // Repeating the call on a state that is already zero succeeds and must not lower the count a
    // second time.
    EXPECT_EQ(quelvor::rng_uninstantiate(s), 0);
    EXPECT_EQ(instance_count(), start) << "never below the generators that exist";
}

}  // namespace
