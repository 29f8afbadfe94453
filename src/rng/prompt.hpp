// The entropy prompts: the user types (and moves the mouse) until the
// estimate of what the timing holds reaches the requested strength.
#pragma once
#include <cstddef>
#include <cstdint>

#include "digest/sha1.hpp"

namespace quelvor {

inline constexpr std::uint32_t kPromptStrength128 = 1;
inline constexpr std::uint32_t kPromptConsole = 0x100000;
inline constexpr double kBitsPerEvent = 0.75;

// The counting rules of the window prompt, fed by the window's events.
struct PromptCounter {
    Sha1Context hash;
    double strength;
    double estimate;
    bool key_seen;                  // a key event has counted
    std::uint32_t last_key_scan;    // scan code of the last counted key event
    std::uint32_t last_key_tick;
    bool move_seen;
    std::int32_t last_x, last_y;    // the last counted point (at first the cursor)
    std::uint32_t last_move_tick;
};

// Starts the hash with the system time and the cursor position.
void prompt_counter_start(PromptCounter& c, int strength, std::uint64_t system_time, std::int32_t x, std::int32_t y);
// A key event: hashed while the strength is not reached; true when it counted.
// A press counts if its scan code differs from the last counted key event's
// and more than 100 ms have passed since that event; a release always counts.
bool prompt_counter_key(PromptCounter& c, std::uint32_t scan_code, bool down, std::uint32_t tick);
// A move counts if the point differs from the last counted one and more than
// 100 ms have passed since the last counted move.
bool prompt_counter_mouse(PromptCounter& c, std::int32_t x, std::int32_t y, std::uint32_t tick);
bool prompt_counter_full(const PromptCounter& c);

// The window prompt (on a platform without windows, its stand-in); falls back
// to the console prompt where no window can be shown. Writes the 20-byte
// digest and returns the estimate.
int dialog_prompt(std::uint8_t out[20], int strength, const char* text, std::uint32_t options);
// The text prompt on standard input and output. -1 when out_n exceeds 20.
int console_prompt(std::uint8_t* out, std::size_t out_n, int strength, const char* text, std::uint32_t options);

}  // namespace quelvor
