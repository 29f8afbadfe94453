/*
 * Produces random bytes with HMAC_DRBG over HMAC-SHA-1 and keeps each generator seeded from
 * entropy pools that all generators share. The drbg_ functions work on the passed state alone; the
 * rng_ functions around them add the pools, the lock and the tests. A request to rng_generate
 * links the state, instantiates it on first use, reseeds when the pools yield something,
 * generates, and then compares the output with test_block. A reseed_counter of 0 marks a state
 * that is not instantiated, so it decides which path a request takes. The health check runs the
 * same functions on a state of its own against fixed results, and rng_instantiate requires its
 * lowest level to pass first.
 */
#include "rng/generator.hpp"

#include <cstring>

#include "digest/hmac.hpp"
#include "digest/sha1.hpp"
#include "err/memory.hpp"
#include "platform/platform.hpp"

namespace quelvor {

namespace {

// The byte order is spelled out so that hashed values are the same on every machine: 0x20212223
// becomes 23 22 21 20.
void put_le32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// One part of a message that is passed in pieces.
struct Piece {
    // Borrowed, not owned: the data must stay unchanged through the whole update, which may read
    // it twice.
    const void* data;
    std::size_t n;
};

// Key = HMAC(Key, V || marker || pieces); V = HMAC(Key, V).
void drbg_update_round(GeneratorState& s, std::uint8_t marker, const Piece* pieces, int count) {
    HmacSha1Context h;
    hmac_sha1_init(h, s.key, sizeof s.key);
    hmac_sha1_update(h, s.value, sizeof s.value);
    hmac_sha1_update(h, &marker, 1);
    for (int i = 0; i < count; ++i) hmac_sha1_update(h, pieces[i].data, pieces[i].n);
    // The old key went in at hmac_sha1_init, so it can be overwritten here. The next line must
    // follow, as V is computed with the new key.
    hmac_sha1_final(s.key, h);  // wipes h
    hmac_sha1(s.value, s.value, sizeof s.value, s.key, sizeof s.key);
}

// drbg_update over the concatenation of the pieces, which need not be copied
// into one buffer: the seed material enters whole whatever its length.
void drbg_update_pieces(GeneratorState& s, const Piece* pieces, int count) {
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) total += pieces[i].n;
    drbg_update_round(s, 0x00, pieces, count);
    // Without input one round is enough by the HMAC_DRBG rules. Instantiation always takes both,
    // since its nonce alone is 4 bytes.
    if (total != 0) drbg_update_round(s, 0x01, pieces, count);
}

// The 8-byte first part of SHA-1(SHA-1(A) || A): how a caller's input reaches the pools.
void caller_event(EntropyAccumulator& acc, const void* additional, std::size_t n) {
    std::uint8_t d[kSha1Size];
    Sha1Context c;
    sha1_init(c);
    sha1_update(c, additional, n);
    sha1_final(d, c);
    sha1_init(c);
    sha1_update(c, d, sizeof d);
    sha1_update(c, additional, n);
    sha1_final(d, c);
    // Only 8 of the 20 digest bytes go in, so the event has the same size whatever the length of
    // the input.
    add_random_event(acc, kSourceCaller, d, 8);
    wipe_bytes(d, sizeof d);
}

}  // namespace

void drbg_update(GeneratorState& s, const void* data, std::size_t n) {
    // A null pointer counts as no data whatever n says, which leads to the single round.
    const Piece piece{data, data ? n : 0};
    drbg_update_pieces(s, &piece, 1);
}

std::int32_t drbg_instantiate(GeneratorState& s, const void* entropy, std::size_t entropy_n, std::uint32_t nonce,
                              const void* personalization, std::size_t personalization_n) {
    // Seed material: entropy || nonce (little-endian) || personalization.
    std::uint8_t nonce_bytes[4];
    put_le32(nonce_bytes, nonce);
    const Piece seed[3] = {{entropy, entropy ? entropy_n : 0}, {nonce_bytes, 4},
                           {personalization, personalization ? personalization_n : 0}};
    // Key and V start from fixed values, so the result depends on the arguments alone and not on
    // what the state held before.
    std::memset(s.key, 0x00, sizeof s.key);
    std::memset(s.value, 0x01, sizeof s.value);
    drbg_update_pieces(s, seed, 3);
    s.reseed_counter = 1;
    return 0;
}

void drbg_reseed(GeneratorState& s, const void* entropy, std::size_t entropy_n, const void* additional,
                 std::size_t additional_n) {
    // Seed material: entropy || additional input, the input whole.
    const Piece seed[2] = {{entropy, entropy ? entropy_n : 0}, {additional, additional ? additional_n : 0}};
    // Key and V are not reset here, unlike in drbg_instantiate: the new entropy is mixed into the
    // old state, so what that held still counts.
    drbg_update_pieces(s, seed, 2);
    s.reseed_counter = 1;
}

std::int32_t drbg_generate(GeneratorState& s, std::uint8_t* out, std::size_t n, const void* additional,
                           std::size_t additional_n) {
    // Input beyond 20 bytes is cut here: of 50 bytes the first 20 are used. drbg_reseed takes its
    // input whole.
    const std::size_t a_n = additional ? (additional_n < kDrbgAdditionalMax ? additional_n : kDrbgAdditionalMax) : 0;
    if (a_n) drbg_update(s, additional, a_n);
    // V = HMAC(Key, V) once per 20 bytes, the same key each time.
    HmacKey hk;
    // Must follow the update above, which changes s.key. One setup then serves the whole loop,
    // where only V changes.
    hmac_key_setup<Sha1Traits>(hk, s.key, sizeof s.key);
    for (std::size_t done = 0; done < n;) {
        hmac_with_key<Sha1Traits>(s.value, hk, s.value, sizeof s.value);
        // The last block may be partial: n = 50 copies 20, 20 and 10 bytes. With n = 0 nothing is
        // copied, but the state still moves on below.
        const std::size_t k = n - done < sizeof s.value ? n - done : sizeof s.value;
        std::memcpy(out + done, s.value, k);
        done += k;
    }
    wipe_object(hk);
    // Runs even without input. It replaces the key that made this output, so a later look at the
    // state does not give the output back.
    drbg_update(s, additional, a_n);
    ++s.reseed_counter;
    return 0;
}

void rng_link(GeneratorState& s) {
    if (s.accumulator) return;
    platform::LockGuard lock;
    entropy_start_pools_locked(entropy_accumulator());
    // Stored after the pools are started, so a linked state implies started pools and the early
    // return above can skip the lock.
    s.accumulator = &entropy_accumulator();
}

std::uint32_t rng_thread_reseed_counter() { return rng_thread_state().reseed_counter; }

std::uint32_t rng_thread_state_address() {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&rng_thread_state()));
}

std::int32_t rng_instantiate(GeneratorState& s) {
    rng_link(s);
    // Level 0 works on a local state and does not call rng_generate, so it neither touches s nor
    // leads back here.
    if (rng_health_check(0) != 0) return kRngCatastrophic;
    std::uint8_t entropy[kDrainMax];
    const std::size_t entropy_n = reseed_from_pools(*s.accumulator, entropy, 1);
    // Unlike in rng_generate, where an empty drain just means no reseed, a first seed without pool
    // entropy is refused.
    if (entropy_n == 0) return kRngCatastrophic;

    // Personalization: time, process and thread, user and computer, and bytes
    // of the operating system's generator, so that no instantiation rests on
    // the guessable readings of the pools alone.
    std::uint8_t os[32];
    if (!platform::os_random(os, sizeof os)) {
        wipe_bytes(entropy, sizeof entropy);
        return kRngCatastrophic;
    }
    const std::uint64_t now = platform::system_time_100ns();
    std::uint8_t head[16];
    put_le32(head, static_cast<std::uint32_t>(now >> 32));
    put_le32(head + 4, static_cast<std::uint32_t>(now));
    put_le32(head + 8, platform::process_id());
    put_le32(head + 12, platform::thread_id());
    Sha1Context c;
    sha1_init(c);
    sha1_update(c, head, sizeof head);
    // One buffer serves both names in turn. A name of length 0 is left out of the digest and the
    // instantiation goes on.
    char name[511];
    // The user name counts its terminating zero, the computer name does not.
    if (const std::size_t n = platform::user_name(name, sizeof name)) sha1_update(c, name, n + 1);
    if (const std::size_t n = platform::computer_name(name, sizeof name)) sha1_update(c, name, n);
    sha1_update(c, os, sizeof os);
    std::uint8_t personalization[kSha1Size];
    sha1_final(personalization, c);
    wipe_bytes(os, sizeof os);

    // The first nonce's value is read before the lock, which holds no call
    // to the system.
    const std::uint32_t first_nonce =
        static_cast<std::uint32_t>(now) ^ static_cast<std::uint32_t>(now >> 32) ^ (platform::process_id() << 16);
    std::uint32_t nonce;
    {
        platform::LockGuard lock;
        EntropyAccumulator& acc = *s.accumulator;
        // 0 means no nonce has been given out, and the first caller starts the count. Step and
        // read share one lock, so another thread cannot step the counter in between.
        if (acc.nonce_counter != 0) ++acc.nonce_counter;
        else acc.nonce_counter = first_nonce;
        nonce = acc.nonce_counter;
    }
    drbg_instantiate(s, entropy, entropy_n, nonce, personalization, sizeof personalization);
    wipe_bytes(entropy, sizeof entropy);
    wipe_bytes(personalization, sizeof personalization);
    platform::LockGuard lock;
    // Counted last, after every failing return, so that rng_uninstantiate lowers the count only
    // for generators that raised it.
    ++s.accumulator->instance_count;
    return 0;
}

bool continuous_test(GeneratorState& s, const std::uint8_t* out, std::size_t n) {
    // Output shorter than 8 bytes is compared padded with zeros: a 4-byte output matches only if
    // test_block begins with those bytes and ends in four zeros.
    std::uint8_t block[8] = {};
    if (out) {
        std::memcpy(block, out, n < sizeof block ? n : sizeof block);
        if (std::memcmp(block, s.test_block, sizeof block) == 0) {
            wipe_bytes(block, sizeof block);
            return false;
        }
    }
    // The next comparison block is freshly generated, not copied from the output, so callers never
    // receive it. This second generate also raises reseed_counter once more per request.
    drbg_generate(s, s.test_block, sizeof s.test_block, nullptr, 0);
    wipe_bytes(block, sizeof block);
    return true;
}

std::int32_t rng_generate(GeneratorState& s, std::uint8_t* out, std::size_t n, const void* additional,
                          std::size_t additional_n) {
    if (n > kRngMaxRequest) return kRngTooBig;
    if (!additional) additional_n = 0;
    entropy_stir(0);
    rng_link(s);
    if (s.reseed_counter == 0) {
        if (const std::int32_t rc = rng_instantiate(s); rc != 0) return rc;
        // Fills test_block before any output is made, so the first request already has a block to
        // differ from.
        drbg_generate(s, s.test_block, sizeof s.test_block, nullptr, 0);
    }
    std::uint8_t entropy[kDrainMax];
    // From kForcedReseed on, the pools are asked with 1 instead of 0. If they still yield nothing,
    // the request goes on with the current key.
    const std::size_t got = reseed_from_pools(*s.accumulator, entropy, s.reseed_counter >= kForcedReseed ? 1 : 0);
    if (got) {
        drbg_reseed(s, entropy, got, additional, additional_n);
        wipe_bytes(entropy, got);
    }
    drbg_generate(s, out, n, additional, additional_n);
    // out is already filled at this point, so a caller has to look at the result before using the
    // bytes.
    if (!continuous_test(s, out, n)) return kRngCatastrophic;
    // Comes after the drain above, so the caller's input reaches the pools for later reseeds and
    // not for this request.
    if (additional_n) caller_event(*s.accumulator, additional, additional_n);
    entropy_stir(0);
    return 0;
}

std::int32_t rng_uninstantiate(GeneratorState& s) {
    // Pointer and counter are read before the wipe, which clears both.
    EntropyAccumulator* acc = s.accumulator;
    const bool instantiated = s.reseed_counter != 0;
    wipe_object(s);
    const std::int32_t rc = (s.key[0] != 0 || s.value[0] != 0) ? kRngUninstantiateFailed : 0;
    // Only a generator that was instantiated was counted.
    if (acc && instantiated) {
        platform::LockGuard lock;
        --acc->instance_count;
    }
    return rc;
}

namespace {

// The health check's fixed inputs and the HMAC_DRBG (HMAC-SHA-1) results for
// them, computed once with an independent implementation.
constexpr std::uint8_t kE[20] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13};
constexpr std::uint32_t kN = 0x20212223;
constexpr std::uint8_t kP[20] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
                                 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53};
// Used as sizeof kA - 1 = 16 bytes, without the terminating zero. That is below
// kDrbgAdditionalMax, so drbg_generate takes it whole.
constexpr char kA[] = "Now is the time ";

// State and output after one step. out is compared only for the two generate steps and stays empty
// in the others.
struct Expected {
    std::uint8_t key[20];
    std::uint8_t value[20];
    std::uint32_t counter;
    std::uint8_t out[14];
};

// After: instantiate; generate 14; generate 14 with A; reseed with E; reseed with E and A.
constexpr Expected kSteps[5] = {
    {{0xD6, 0x52, 0x0A, 0x1A, 0x30, 0x60, 0xD7, 0x86, 0x1A, 0x6E, 0x1D, 0x77, 0x89, 0x2B, 0xC6, 0x74, 0x9B, 0x6B, 0x33, 0xEF},
     {0xC3, 0xEF, 0x67, 0x84, 0xFB, 0x46, 0xC5, 0xD3, 0xEE, 0x5A, 0x71, 0xC4, 0x33, 0x0B, 0x89, 0x9A, 0xFA, 0xDE, 0xCD, 0x00},
     1, {}},
    {{0x9A, 0x08, 0x13, 0x2E, 0x8B, 0x98, 0xD5, 0xD5, 0x47, 0x8C, 0xF2, 0x42, 0x74, 0xDC, 0xBE, 0xDB, 0x96, 0xEB, 0x29, 0xE1},
     {0x70, 0xCF, 0xE6, 0x4E, 0xFB, 0xE9, 0x9B, 0x42, 0xEC, 0xB0, 0x19, 0xF8, 0x8E, 0xA1, 0x0D, 0x1D, 0x36, 0x18, 0x19, 0x78},
     2, {0x92, 0x66, 0x80, 0xBE, 0x9F, 0x04, 0x4E, 0x13, 0x13, 0x22, 0x98, 0xA9, 0x77, 0x69}},
    {{0x55, 0x62, 0x08, 0x33, 0x9A, 0x32, 0xAF, 0xD2, 0xF6, 0x65, 0xB3, 0x12, 0x38, 0xB4, 0xFE, 0xFC, 0x99, 0x2C, 0x69, 0x65},
     {0xCA, 0x51, 0xE5, 0x6B, 0xF6, 0xB4, 0xCC, 0x43, 0x44, 0xAA, 0xAA, 0x58, 0x06, 0x2F, 0xA2, 0x78, 0xE2, 0x73, 0x64, 0xD8},
     3, {0xFD, 0x7F, 0x6E, 0x81, 0x2A, 0x0B, 0x65, 0xB2, 0x40, 0xAC, 0x36, 0x49, 0x51, 0x42}},
    {{0xDB, 0x28, 0xE4, 0x5F, 0x1F, 0xAF, 0xD1, 0xCD, 0x84, 0x01, 0x5A, 0xB9, 0x8B, 0x62, 0x17, 0x68, 0x94, 0x09, 0x58, 0x5D},
     {0x48, 0x17, 0x2B, 0xAF, 0x64, 0x6D, 0x34, 0xE8, 0xF9, 0x55, 0x5E, 0x78, 0x30, 0x27, 0xCC, 0x94, 0xD2, 0x25, 0x45, 0x45},
     1, {}},
    {{0xE9, 0xB7, 0x9D, 0x45, 0x78, 0x16, 0xA3, 0x11, 0x9A, 0xC0, 0xFA, 0x25, 0xEE, 0xF3, 0xF4, 0x54, 0xAC, 0xF7, 0x5E, 0xD9},
     {0xF9, 0xB4, 0xF0, 0x92, 0xE3, 0x3F, 0xFE, 0x97, 0x43, 0xCF, 0xD0, 0x72, 0xFE, 0xE8, 0xF2, 0x2B, 0xE8, 0xB9, 0x52, 0x75},
     1, {}},
};

// Leaves out test_block and accumulator, which the drbg_ steps do not set by themselves.
bool state_is(const GeneratorState& s, const Expected& e) {
    return std::memcmp(s.key, e.key, sizeof e.key) == 0 && std::memcmp(s.value, e.value, sizeof e.value) == 0 &&
           s.reseed_counter == e.counter;
}

// Zeroes the state as rng_uninstantiate does, without touching the instance count.
bool zero_state(GeneratorState& s) {
    wipe_object(s);
    const GeneratorState zero{};
    return std::memcmp(&s, &zero, sizeof s) == 0;
}

}  // namespace

std::int32_t rng_health_check(int level) {
    // A local state, so the thread's own generator is not disturbed. Being set up through
    // drbg_instantiate, it does not enter the instance count either.
    GeneratorState s{};
    rng_link(s);
    std::int32_t result = 0;
    auto check = [&](bool ok) {
        // A failure sticks: later checks still run, but none sets the result back to 0.
        if (!ok) result = kRngCatastrophic;
    };
    drbg_instantiate(s, kE, sizeof kE, kN, kP, sizeof kP);
    check(state_is(s, kSteps[0]));
    if (level >= 1) {
        if (hmac_sha1_self_test() != 0) {
            zero_state(s);
            return kRngCatastrophic;
        }
        std::uint8_t out[14];
        // Each step starts from the state the last one left, so the calls must keep the order of
        // kSteps. The counter goes 1, 2, 3 and falls back to 1 at each reseed.
        drbg_generate(s, out, sizeof out, nullptr, 0);
        check(state_is(s, kSteps[1]) && std::memcmp(out, kSteps[1].out, sizeof out) == 0);
        drbg_generate(s, out, sizeof out, kA, sizeof kA - 1);
        check(state_is(s, kSteps[2]) && std::memcmp(out, kSteps[2].out, sizeof out) == 0);
        drbg_reseed(s, kE, sizeof kE, nullptr, 0);
        check(state_is(s, kSteps[3]));
        drbg_reseed(s, kE, sizeof kE, kA, sizeof kA - 1);
        check(state_is(s, kSteps[4]));
        check(zero_state(s));
        if (level >= 2) {
            // zero_state has cleared the accumulator pointer as well.
            rng_link(s);
            drbg_instantiate(s, kE, sizeof kE, kN, kP, sizeof kP);
            // Makes the next request a forced reseed. Being non-zero, it also keeps rng_generate
            // from instantiating, which would start another health check.
            s.reseed_counter = kForcedReseed;
            check(rng_generate(s, out, sizeof out, nullptr, 0) == 0);
            // A reseed sets the counter to 1, the output makes it 2 and the continuous test 3.
            // Without the reseed it would stay above 0x40000000 and fail here.
            check(s.reseed_counter > 0 && s.reseed_counter < 10);
        }
        wipe_bytes(out, sizeof out);
    }
    check(zero_state(s));
    return result;
}

}  // namespace quelvor
