// The counting rules of the window prompt, the same in every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rng/prompt.hpp"

namespace {

using quelvor::PromptCounter;

// Feeds hand-made events with chosen ticks to a PromptCounter and checks which of them count, so
// no real keyboard, mouse or clock is involved. Each test must call prompt_counter_start first,
// which sets the strength to reach, a start tick and the cursor position that the first mouse
// event is compared with. Every counted event adds 0.75 bits to the estimate, and counting stops
// once the strength is reached.
TEST(PromptCounter, KeyAndMouseRules) {
    // For 'd' and 'u', a is the key and b is not used; for 'm', a and b are the point.
    struct Event {
        char kind;  // 'd' key down, 'u' key up, 'm' mouse move
        std::uint32_t a;
        std::int32_t b;
        std::uint32_t tick;
        bool counts;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
    } const cases[] = {
        {"one key over and over: the first press, then only the releases",
         {{'d', 30, 0, 1000, true}, {'u', 30, 0, 1100, true}, {'d', 30, 0, 1500, false}, {'u', 30, 0, 1600, true},
          {'d', 30, 0, 2000, false}, {'u', 30, 0, 2100, true}}},
        {"two keys in turn, slowly: press and release both count",
         {{'d', 30, 0, 1000, true}, {'u', 30, 0, 1200, true}, {'d', 31, 0, 1400, true}, {'u', 31, 0, 1600, true},
          {'d', 30, 0, 1800, true}, {'u', 30, 0, 2000, true}}},
        {"a press within 100 ms of the last counted event does not count, its release does",
         {{'d', 30, 0, 1000, true}, {'d', 31, 0, 1100, false}, {'u', 31, 0, 1150, true}, {'d', 32, 0, 1251, true}}},
        {"mouse: a new point after more than 100 ms",
         {{'m', 5, 5, 1000, false}, {'m', 6, 5, 1000, true}, {'m', 7, 5, 1100, false}, {'m', 7, 5, 1101, true},
          {'m', 7, 5, 1500, false}, {'m', 7, 6, 1500, true}}},
    };
    // Every case starts its counter afresh, since the outcome of an event depends on the last
    // counted one. In the third case the release at 1150 moves the 100 ms limit, so the press at
    // 1251, 101 ms later, counts.
    for (const Case& c : cases) {
        PromptCounter p;
        quelvor::prompt_counter_start(p, 112, 0x0123456789ABCDEFull, 5, 5);  // cursor at (5, 5)
        double expected = 0;
        for (const Event& e : c.events) {
            const bool counted = e.kind == 'm' ? quelvor::prompt_counter_mouse(p, static_cast<std::int32_t>(e.a), e.b, e.tick)
                                               : quelvor::prompt_counter_key(p, e.a, e.kind == 'd', e.tick);
            EXPECT_EQ(counted, e.counts) << c.what << " at tick " << e.tick;
            if (e.counts) expected += 0.75;
        }
        EXPECT_DOUBLE_EQ(p.estimate, expected) << c.what;
    }
}

TEST(PromptCounter, StopsAtTheStrength) {
    PromptCounter p;
    quelvor::prompt_counter_start(p, 112, 0, 0, 0);
    int counted = 0;
    // Releases of one key, a millisecond apart, all count until the counter is full: 149 give
    // 111.75 bits, the 150th gives 112.5.
    for (std::uint32_t i = 0; i < 400; ++i) counted += quelvor::prompt_counter_key(p, 0, false, i);
    EXPECT_EQ(counted, 150) << "150 events reach 112 bits";
    EXPECT_TRUE(quelvor::prompt_counter_full(p));
    quelvor::prompt_counter_start(p, 128, 0, 0, 0);
    counted = 0;
    for (std::uint32_t i = 0; i < 400; ++i) counted += quelvor::prompt_counter_mouse(p, static_cast<std::int32_t>(i + 1), 0, 1000 * i);
    EXPECT_EQ(counted, 171) << "171 reach 128";
}

}  // namespace
