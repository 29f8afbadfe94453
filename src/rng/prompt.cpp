/*
 * Turns a person's typing and mouse movement into a 20-byte SHA-1 digest and uses it as additional
 * input for one request to the thread's generator. Events are hashed together with clock values,
 * while a separate running estimate decides when enough has been gathered. The window path feeds a
 * PromptCounter through callbacks and falls back to the console path, which keeps its own hash and
 * estimate. A counter has to be started before it takes events, and its hash is finished once,
 * after the window call returns.
 */
#include "rng/prompt.hpp"

#include <cstdio>
#include <cstring>

#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "rng/entropy.hpp"
#include "rng/generator.hpp"
#include "rng/random.hpp"

namespace quelvor {

namespace {

constexpr const char kDialogText[] =
    "Please type random characters on your keyboard and/or move your mouse over this dialog until the "
    "progress bar reports 100% and the OK button becomes active.";
constexpr const char kConsoleText[] = "Please hit random keys then Enter until you reach 100%:";

// Fixes the byte order, so hashed records don't depend on the host: 0x01020304 is stored as 04 03
// 02 01.
void put_le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void count_event(PromptCounter& c) { c.estimate += kBitsPerEvent; }

// The console's record: a character and the time word.
void console_record(Sha1Context& h, int last) {
    std::uint8_t r[8] = {};
    // A negative value means no character yet and is recorded as 0; bytes 1 to 3 stay zero.
    r[0] = static_cast<std::uint8_t>(last < 0 ? 0 : last);
    put_le32(r + 4, static_cast<std::uint32_t>(platform::calendar_seconds()) ^ platform::ms_since_load());
    sha1_update(h, r, sizeof r);
}

}  // namespace

void prompt_counter_start(PromptCounter& c, int strength, std::uint64_t system_time, std::int32_t x, std::int32_t y) {
    // Clearing first leaves key_seen and move_seen false, which lets the first key event and the
    // first real move count without a time check.
    std::memset(&c, 0, sizeof c);
    c.strength = strength;
    sha1_init(c.hash);
    std::uint8_t r[16];
    put_le32(r, static_cast<std::uint32_t>(system_time));
    put_le32(r + 4, static_cast<std::uint32_t>(system_time >> 32));
    put_le32(r + 8, static_cast<std::uint32_t>(x));
    put_le32(r + 12, static_cast<std::uint32_t>(y));
    sha1_update(c.hash, r, sizeof r);
    c.last_x = x;
    c.last_y = y;
}

// Equality is full. At 0.75 per event, strength 112 takes 150 events (112.5) and strength 128
// takes 171 (128.25).
bool prompt_counter_full(const PromptCounter& c) { return !(c.strength > c.estimate); }

bool prompt_counter_key(PromptCounter& c, std::uint32_t scan_code, bool down, std::uint32_t tick) {
    if (prompt_counter_full(c)) return false;
    std::uint8_t r[8] = {};
    r[0] = static_cast<std::uint8_t>(scan_code);
    put_le32(r + 4, tick);
    // Hashed before the counting decision, so events that add nothing to the estimate, such as
    // auto-repeat of a held key, still change the digest.
    sha1_update(c.hash, r, sizeof r);
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFC0 to 0x30 is 112
    // ms, which counts. Releases update the last event too, so a press within 100 ms of a counted
    // release doesn't count.
    const bool counts = !down || !c.key_seen || (scan_code != c.last_key_scan && tick - c.last_key_tick > 100);
    if (!counts) return false;
    c.key_seen = true;
    c.last_key_scan = scan_code;
    c.last_key_tick = tick;
    count_event(c);
    return true;
}

bool prompt_counter_mouse(PromptCounter& c, std::int32_t x, std::int32_t y, std::uint32_t tick) {
    if (prompt_counter_full(c)) return false;
    std::uint8_t r[12];
    put_le32(r, static_cast<std::uint32_t>(x));
    put_le32(r + 4, static_cast<std::uint32_t>(y));
    put_le32(r + 8, tick);
    sha1_update(c.hash, r, sizeof r);
    // Compared with the last counted point, not the last seen one, so a move refused for coming
    // too early leaves the reference where it was.
    const bool moved = x != c.last_x || y != c.last_y;
    if (!moved || (c.move_seen && tick - c.last_move_tick <= 100)) return false;
    c.move_seen = true;
    c.last_x = x;
    c.last_y = y;
    c.last_move_tick = tick;
    count_event(c);
    return true;
}

int dialog_prompt(std::uint8_t out[20], int strength, const char* text, std::uint32_t options) {
    std::int32_t x = 0, y = 0;
    (void)platform::cursor_position(&x, &y);
    PromptCounter c;
    prompt_counter_start(c, strength, platform::system_time_100ns(), x, y);
    // The callbacks get c's address as their context, so c has to stay alive and in place until
    // prompt_window returns.
    platform::PromptInput input{
        &c,
        [](void* p, std::uint32_t scan, bool down, std::uint32_t tick) {
            return prompt_counter_key(*static_cast<PromptCounter*>(p), scan, down, tick);
        },
        [](void* p, std::int32_t px, std::int32_t py, std::uint32_t tick) {
            return prompt_counter_mouse(*static_cast<PromptCounter*>(p), px, py, tick);
        },
        [](void* p) { return static_cast<int>(static_cast<PromptCounter*>(p)->estimate); },
        [](void* p) { return prompt_counter_full(*static_cast<PromptCounter*>(p)); },
    };
    if (!platform::prompt_window(text && text[0] ? text : kDialogText, strength, input)) {
        // The console prompt starts a fresh hash, so nothing gathered here carries over.
        wipe_object(c);
        return console_prompt(out, 20, strength, text, options);
    }
    std::uint8_t d[kSha1Size];
    sha1_final(d, c.hash);
    std::memcpy(out, d, sizeof d);
    wipe_bytes(d, sizeof d);
    const int estimate = static_cast<int>(c.estimate);
    wipe_object(c);
    return estimate;
}

int console_prompt(std::uint8_t* out, std::size_t out_n, int strength, const char* text, std::uint32_t /*options*/) {
    // The digest is the only source of output, and a longer copy would read past its end.
    if (out_n > kSha1Size) return -1;
    Sha1Context h;
    sha1_init(h);
    int last = -1;  // no character read yet
    console_record(h, last);
    std::printf("%s\n", text && text[0] ? text : kConsoleText);
    double estimate = 0.0;
    // Entering the loop implies strength > 0, so the percentage never divides by zero. With
    // strength 112 the last figure shown is 99%, after 149 events.
    while (strength > estimate) {
        std::printf("\r%d%%", static_cast<int>(estimate * 100 / strength));
        std::fflush(stdout);
        const int ch = std::getchar();
        // The end of input ends the prompt with what it has gathered.
        if (ch == EOF) break;
        console_record(h, ch);
        // Only a change of character counts, and Enter is a character too: "aab" and Enter add 3 *
        // 0.75 = 2.25.
        if (ch != last) estimate += kBitsPerEvent;
        last = ch;
    }
    console_record(h, last);
    std::uint8_t d[kSha1Size];
    sha1_final(d, h);
    std::printf("\n");
    std::fflush(stdout);
    std::memcpy(out, d, out_n);
    wipe_bytes(d, sizeof d);
    return static_cast<int>(estimate);
}

std::int32_t rng_prompt_procedure(std::uint8_t* out, std::size_t n, const char* prompt, std::uint32_t options) {
    const int strength = (options & kPromptStrength128) ? 128 : 112;
    // Stirs on both sides of the prompt, so the second call comes after the user's input and just
    // before the request.
    entropy_stir(1);
    std::uint8_t d[kSha1Size];
    if (options & kPromptConsole)
        (void)console_prompt(d, sizeof d, strength, prompt, options);
    else
        (void)dialog_prompt(d, strength, prompt, options);
    entropy_stir(0);
    // The digest is as long as the additional input that drbg_generate uses (kDrbgAdditionalMax),
    // so none of it is dropped.
    const std::int32_t rc = rng_generate(rng_thread_state(), out, n, d, sizeof d);
    wipe_bytes(d, sizeof d);
    return rc;
}

}  // namespace quelvor
