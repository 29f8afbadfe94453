// Entropy collection: 32 SHA-1 pools shared by the whole process, fed with
// small events from the platform's clocks and counters, drained on a doubling
// schedule to seed the per-thread generators.
#pragma once
#include <cstddef>
#include <cstdint>

#include "digest/sha1.hpp"

namespace quelvor {

struct EntropyPool {
    Sha1Context hash;         // every byte added since the last drain
    std::int32_t byte_count;  // bytes added since the last drain
    std::uint32_t drain_count;
};

inline constexpr int kPoolCount = 32;
// The most a drain writes: one 20-byte digest per pool.
inline constexpr std::size_t kDrainMax = kPoolCount * kSha1Size;
// An event carries at most this many data bytes.
inline constexpr std::size_t kEventMax = 32;

struct EntropyAccumulator {
    std::uint32_t nonce_counter;   // last nonce handed out; 0: the pools are not started
    std::uint32_t instance_count;  // thread generators instantiated now
    std::int32_t reseed_count;     // drains so far
    std::uint32_t last_reseed_time[2];  // system time of the last drain: high word, low word
    EntropyPool pools[kPoolCount];
    std::uint8_t next_pool[256];   // per source: the pool of its next event
};

// Source numbers of the events.
enum EntropySource : std::uint8_t {
    kSourceTime = 0,
    kSourceTick = 1,
    kSourceMemory = 2,
    kSourceDisk = 3,
    kSourcePower = 4,
    kSourceSystem = 5,
    kSourceCaller = 7,
};

// The process's one accumulator. Every read or write of it holds the library lock.
EntropyAccumulator& entropy_accumulator();

// Adds one event: source, data length capped at 32, that many data bytes, to
// the source's next pool. Takes the library lock.
void add_random_event(EntropyAccumulator& acc, std::uint8_t source, const void* data, std::size_t length);

// Drains the pools that are due into out (room for kDrainMax bytes) and returns
// the bytes written, a multiple of 20; 0 when no drain was due. force == 1
// drains whatever the counts and the time. Takes the library lock.
std::size_t reseed_from_pools(EntropyAccumulator& acc, std::uint8_t* out, int force);

// n even: the fast stir (time, tick count, memory); n odd and not negative:
// the full stir (all six sources, then time and tick count again). The events
// go to the accumulator of the calling thread's generator.
void entropy_stir(int n);

// Starts every pool's hash when the accumulator has not been started (its
// nonce counter is 0). The caller holds the library lock.
void entropy_start_pools_locked(EntropyAccumulator& acc);

// Overwrites the whole accumulator with zeros (library unload).
void entropy_clear();

// The number of thread generators instantiated now (diagnostics).
std::uint32_t entropy_instance_count();

}  // namespace quelvor
