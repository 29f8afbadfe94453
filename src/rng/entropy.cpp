#include "rng/entropy.hpp"

#include <zlib.h>

#include <cstring>

#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "rng/generator.hpp"

namespace quelvor {

namespace {

EntropyAccumulator g_accumulator;

void put_le32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// One event as it enters a pool: source number, data length (capped at 32),
// data. Readings are made into events outside the lock; only their hashing
// is inside.
struct Reading {
    std::uint8_t event[2 + kEventMax];
};

void make_event(Reading& r, std::uint8_t source, const void* data, std::size_t length) {
    const std::size_t n = length < kEventMax ? length : kEventMax;
    r.event[0] = source;
    r.event[1] = static_cast<std::uint8_t>(n);
    if (n) std::memcpy(r.event + 2, data, n);
}

void read_u32(Reading& r, std::uint8_t source, std::uint32_t value) {
    std::uint8_t v[4];
    put_le32(v, value);
    make_event(r, source, v, sizeof v);
}

void add_event_locked(EntropyAccumulator& acc, const Reading& r) {
    const std::uint8_t source = r.event[0];
    const std::size_t n = 2u + r.event[1];
    std::uint8_t& next = acc.next_pool[source];
    EntropyPool& pool = acc.pools[next];
    next = static_cast<std::uint8_t>(next + 1 == kPoolCount ? 0 : next + 1);
    // Source, length and data enter the pool's hash in this order; one update
    // of the whole event hashes the same bytes as one update per byte.
    sha1_update(pool.hash, r.event, n);
    pool.byte_count += static_cast<std::int32_t>(n);
}

void add_readings(EntropyAccumulator& acc, const Reading* readings, int count) {
    platform::LockGuard lock;
    for (int i = 0; i < count; ++i) add_event_locked(acc, readings[i]);
}

// The milliseconds since the last drain, by the rule of the stored words: a
// change of the high word counts as 10000 ms forward or back.
std::int32_t elapsed_ms(const EntropyAccumulator& acc, std::uint32_t high, std::uint32_t low) {
    if (high > acc.last_reseed_time[0]) return 10000;
    if (high < acc.last_reseed_time[0]) return -10000;
    return static_cast<std::int32_t>((low - acc.last_reseed_time[1]) / 10000u);
}

// The accumulator of the calling thread's generator, linked on first use.
EntropyAccumulator& thread_accumulator() {
    GeneratorState& g = rng_thread_state();
    rng_link(g);
    return *g.accumulator;
}

void absorb_crc(void* ctx, const void* data, std::size_t n) {
    auto* crc = static_cast<uLong*>(ctx);
    *crc = crc32(*crc, static_cast<const Bytef*>(data), static_cast<uInt>(n));
}

void absorb_sha1(void* ctx, const void* data, std::size_t n) { sha1_update(*static_cast<Sha1Context*>(ctx), data, n); }

std::uint32_t memory_crc() {
    std::uint8_t record[256] = {};
    const std::size_t n = platform::entropy_memory_status(record, sizeof record);
    uLong crc = crc32(0L, Z_NULL, 0);
    absorb_crc(&crc, record, n);
    return static_cast<std::uint32_t>(crc);
}

bool power_crc(std::uint32_t* out) {
    uLong crc = crc32(0L, Z_NULL, 0);
    if (!platform::entropy_power_status(&absorb_crc, &crc)) return false;
    *out = static_cast<std::uint32_t>(crc);
    return true;
}

// The digest of the system's state, closed with bytes of the operating
// system's own generator so that every full stir holds some that cannot be
// guessed from outside.
void system_digest(std::uint8_t out[kSha1Size]) {
    Sha1Context c;
    sha1_init(c);
    platform::entropy_system_state(&absorb_sha1, &c);
    std::uint8_t os[32];
    if (platform::os_random(os, sizeof os)) sha1_update(c, os, sizeof os);
    wipe_bytes(os, sizeof os);
    sha1_final(out, c);
}

int fast_readings(Reading* r) {
    read_u32(r[0], kSourceTime, static_cast<std::uint32_t>(platform::system_time_100ns()));
    read_u32(r[1], kSourceTick, platform::tick_count_ms());
    read_u32(r[2], kSourceMemory, memory_crc());
    return 3;
}

int full_readings(Reading* r) {
    int n = fast_readings(r);
    std::uint32_t v = 0;
    if (platform::entropy_disk_free(&v)) read_u32(r[n++], kSourceDisk, v);
    if (power_crc(&v)) read_u32(r[n++], kSourcePower, v);
    std::uint8_t digest[kSha1Size];
    system_digest(digest);
    make_event(r[n++], kSourceSystem, digest, sizeof digest);
    wipe_bytes(digest, sizeof digest);
    read_u32(r[n++], kSourceTime, static_cast<std::uint32_t>(platform::system_time_100ns()));
    read_u32(r[n++], kSourceTick, platform::tick_count_ms());
    return n;
}

}  // namespace

EntropyAccumulator& entropy_accumulator() { return g_accumulator; }

void entropy_start_pools_locked(EntropyAccumulator& acc) {
    if (acc.nonce_counter != 0) return;
    for (EntropyPool& p : acc.pools) sha1_init(p.hash);  // counts stay as they are
}

void add_random_event(EntropyAccumulator& acc, std::uint8_t source, const void* data, std::size_t length) {
    Reading r;
    make_event(r, source, data, length);
    add_readings(acc, &r, 1);
    wipe_bytes(&r, sizeof r);
}

std::size_t reseed_from_pools(EntropyAccumulator& acc, std::uint8_t* out, int force) {
    const std::uint64_t now = platform::system_time_100ns();
    const auto high = static_cast<std::uint32_t>(now >> 32);
    const auto low = static_cast<std::uint32_t>(now);
    platform::LockGuard lock;
    if (force != 1 && acc.reseed_count != 0 &&
        !(acc.pools[0].byte_count >= 32 && elapsed_ms(acc, high, low) > 100))
        return 0;
    // The count runs on as an unsigned word, so that pool 31 drains at 2^31.
    const std::uint32_t count = static_cast<std::uint32_t>(acc.reseed_count) + 1u;
    acc.reseed_count = static_cast<std::int32_t>(count);
    acc.last_reseed_time[0] = high;
    acc.last_reseed_time[1] = low;
    std::size_t written = 0;
    for (int i = 0; i < kPoolCount; ++i) {
        if (count % (std::uint32_t{1} << i) != 0) break;
        EntropyPool& pool = acc.pools[i];
        ++pool.drain_count;
        std::uint8_t drains[4];
        put_le32(drains, pool.drain_count);
        sha1_update(pool.hash, drains, sizeof drains);
        sha1_final(out + written, pool.hash);  // wipes the hash state
        written += kSha1Size;
        pool.byte_count = 0;
        sha1_init(pool.hash);
    }
    return written;
}

void entropy_stir(int n) {
    if (n < 0 && (n & 1)) return;
    Reading r[8];
    // The platform is read outside the lock; only the adding is inside.
    const int count = (n & 1) ? full_readings(r) : fast_readings(r);
    add_readings(thread_accumulator(), r, count);
    wipe_bytes(r, sizeof r);
}

void entropy_clear() {
    platform::LockGuard lock;
    wipe_bytes(&g_accumulator, sizeof g_accumulator);
}

std::uint32_t entropy_instance_count() {
    platform::LockGuard lock;
    return g_accumulator.instance_count;
}

}  // namespace quelvor
