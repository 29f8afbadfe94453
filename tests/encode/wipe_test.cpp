// Secure wipe: WIPE_Data, WIPE_File, and the overwrite passes behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "encode/wipe.hpp"
#include "quelvor.h"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvtest::path_exists;

// ---- WIPE_Data ----

TEST(WipeData, ZeroesTheBuffer) {
    std::uint8_t buf[18];
    std::memset(buf, 0xA5, sizeof buf);
    EXPECT_EQ(WIPE_Data(buf + 1, 16), 0);
    EXPECT_EQ(API_ErrorCode(), 0);
    EXPECT_EQ(buf[0], 0xA5);
    EXPECT_EQ(buf[17], 0xA5);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(buf[i], 0) << i;
}

TEST(WipeData, ErrorsAreReturnedAndRecorded) {
    std::uint8_t buf[4] = {1, 2, 3, 4};
    struct Case {
        void* data;
        std::int32_t length;
        std::int32_t result;
    };
    const Case cases[] = {
        {buf, 0, BAD_PARAM_ERROR}, {buf, -1, BAD_PARAM_ERROR}, {buf, INT32_MIN, BAD_PARAM_ERROR},
        {nullptr, 4, NULL_ERROR},  {nullptr, 0, NULL_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(WIPE_Data(c.data, c.length), c.result);
        EXPECT_EQ(API_ErrorCode(), c.result);
        EXPECT_EQ(buf[0], 1);
    }
    // A later success resets the recorded error.
    EXPECT_EQ(WIPE_Data(buf, 4), 0);
    EXPECT_EQ(API_ErrorCode(), 0);
}

// ---- WIPE_File on real files ----

TEST(WipeFile, EmptyFileIsDeleted) {
    qvtest::TempDir dir;
    const std::string path = dir.write("empty", "");
    EXPECT_EQ(WIPE_File(path.c_str(), 0), 0);
    EXPECT_FALSE(path_exists(path));
    EXPECT_EQ(API_ErrorCode(), 0);
}

// A second name for the same file shows what the wipe left behind after the
// first name is gone: the same size, all zeros.
TEST(WipeFile, OverwritesKeepsTheSizeAndDeletes) {
    qvtest::TempDir dir;
    for (std::size_t size : {1u, 4095u, 4096u, 4097u, 10000u}) {
        SCOPED_TRACE(size);
        const std::string path = dir.write("secret", std::string(size, 'S'));
        const std::string link = dir.file("link");
        ASSERT_TRUE(qvtest::hard_link(path, link));
        EXPECT_EQ(WIPE_File(path.c_str(), 0xFFFFFFFF), 0);
        EXPECT_FALSE(path_exists(path));
        const std::string left = qvtest::read_file(link);
        EXPECT_EQ(left.size(), size);
        EXPECT_EQ(left, std::string(size, '\0'));
        std::remove(link.c_str());
    }
}

TEST(WipeFile, ThingsThatCannotBeOpenedAreLeftAlone) {
    qvtest::TempDir dir;
    const std::string subdir = dir.file("subdir");
    ASSERT_TRUE(std::filesystem::create_directory(subdir));
    const std::string missing = dir.file("missing");
    for (const std::string& name : {missing, subdir}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WIPE_File(name.c_str(), 0), OPEN_ERROR);
        EXPECT_EQ(API_ErrorCode(), OPEN_ERROR);
    }
    EXPECT_FALSE(path_exists(missing));  // nothing was created
    EXPECT_TRUE(path_exists(subdir));

    EXPECT_EQ(WIPE_File(nullptr, 0), NULL_ERROR);
    EXPECT_EQ(API_ErrorCode(), NULL_ERROR);
}

// ---- The overwrite passes, through a fake file ----

// Counts what the passes do. The content is kept as one 4096-byte period per
// pass (every pass writes the same buffer from offset 0), so sizes beyond
// 2 GiB cost no memory; reads serve the latest pass's period.
struct FakeFile {
    std::uint64_t offset = 0;
    std::int64_t size = 0;

    struct Pass {
        Bytes period;                     // the first chunk written
        std::vector<std::size_t> writes;  // sizes of the successful write calls (if recorded)
        std::uint64_t written = 0;
        std::uint64_t max_end = 0;
        bool committed = false;
        bool periodic = true;             // every chunk matched the period at its offset
    };
    std::vector<Pass> passes;
    std::uint64_t read_total = 0;
    int rewinds = 0;
    bool reading = false;  // between the rewind before the check and the next write

    // Fault injection.
    std::size_t write_limit = SIZE_MAX;  // short writes
    bool eintr_every_other = false;
    int fail_write_in_pass = -1;         // 0-based pass whose first write fails
    bool fail_commit = false;
    bool fail_rewind_at_check = false;
    bool read_returns_zero = false;
    bool corrupt_read = false;
    bool record_writes = true;
    bool check_every_chunk = true;
    int calls = 0;

    static FakeFile& of(void* self) { return *static_cast<FakeFile*>(self); }

    static bool rewind(void* self) {
        auto& f = of(self);
        ++f.rewinds;
        f.offset = 0;
        // After six passes the next rewind is the one before the read-back.
        if (f.passes.size() == 6 && !f.reading && f.read_total == 0) {
            f.reading = true;
            if (f.fail_rewind_at_check) return false;
        } else {
            f.reading = false;
            f.passes.emplace_back();
        }
        return true;
    }

    static std::int64_t write(void* self, const std::uint8_t* data, std::size_t n) {
        auto& f = of(self);
        if (f.eintr_every_other && (f.calls++ & 1) == 0) {
            errno = EINTR;
            return -1;
        }
        auto& p = f.passes.back();
        if (static_cast<int>(f.passes.size()) - 1 == f.fail_write_in_pass) {
            errno = EIO;
            return -1;
        }
        n = std::min(n, f.write_limit);
        const std::size_t phase = static_cast<std::size_t>(f.offset % quelvor::kWipeBuffer);
        if (p.period.empty()) {
            if (phase != 0) p.periodic = false;
            p.period.assign(data, data + n);
        } else if (f.check_every_chunk || f.offset + n == static_cast<std::uint64_t>(f.size)) {
            // Bytes must equal the period at the same phase (the first chunk may
            // have been short, so compare where the period is known).
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t at = (phase + i) % quelvor::kWipeBuffer;
                if (at < p.period.size() && p.period[at] != data[i]) p.periodic = false;
            }
            if (p.period.size() < quelvor::kWipeBuffer && phase == p.period.size())
                p.period.insert(p.period.end(), data, data + std::min(n, quelvor::kWipeBuffer - phase));
        }
        if (f.record_writes) p.writes.push_back(n);
        f.offset += n;
        p.written += n;
        p.max_end = std::max(p.max_end, f.offset);
        return static_cast<std::int64_t>(n);
    }

    static std::int64_t read(void* self, std::uint8_t* data, std::size_t n) {
        auto& f = of(self);
        if (f.read_returns_zero && f.read_total > 0) return 0;
        if (f.eintr_every_other && (f.calls++ & 1) == 0) {
            errno = EINTR;
            return -1;
        }
        n = std::min(n, f.write_limit);
        const auto left = static_cast<std::uint64_t>(f.size) - f.offset;
        if (n > left) n = static_cast<std::size_t>(left);
        const Bytes& period = f.passes.back().period;
        std::size_t phase = static_cast<std::size_t>(f.offset % quelvor::kWipeBuffer);
        for (std::size_t done = 0; done < n;) {
            const std::size_t k = std::min(n - done, period.size() - phase);
            std::memcpy(data + done, period.data() + phase, k);
            done += k;
            phase = 0;
        }
        if (f.corrupt_read && f.offset + n == static_cast<std::uint64_t>(f.size) && n > 0) data[n - 1] ^= 1;
        f.offset += n;
        f.read_total += n;
        return static_cast<std::int64_t>(n);
    }

    static bool commit(void* self) {
        auto& f = of(self);
        f.passes.back().committed = true;
        return !f.fail_commit;
    }

    quelvor::WipeIo io() { return quelvor::WipeIo{this, rewind, write, read, commit}; }

    std::int32_t run(std::int64_t s, std::uint32_t seed) {
        size = s;
        return quelvor::wipe_overwrite(io(), s, seed);
    }
};

// The generator the random passes use: x <- 214013 x + 2531011 (mod 2^32),
// value bits 16-30; each byte is the low 8 bits of one value.
Bytes ref_random_buffer(std::uint32_t& x) {
    Bytes b(quelvor::kWipeBuffer);
    for (auto& v : b) {
        x = x * 214013u + 2531011u;
        v = static_cast<std::uint8_t>(x >> 16 & 0x7FFF);
    }
    return b;
}

TEST(WipePasses, SevenPassesInOrderWithTheCheckBeforeTheLast) {
    FakeFile f;
    const std::uint32_t seed = 0x12345678;
    ASSERT_EQ(f.run(10000, seed), 0);
    ASSERT_EQ(f.passes.size(), 7u);
    std::uint32_t x = seed;
    const Bytes r5 = ref_random_buffer(x);
    const Bytes r6 = ref_random_buffer(x);
    EXPECT_NE(r5, r6);
    const Bytes fills[7] = {Bytes(4096, 0x00), Bytes(4096, 0xFF), Bytes(4096, 0xAA), Bytes(4096, 0x55),
                            r5,                r6,                Bytes(4096, 0x00)};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        const auto& p = f.passes[i];
        EXPECT_EQ(p.writes, (std::vector<std::size_t>{4096, 4096, 1808}));
        EXPECT_EQ(p.written, 10000u);
        EXPECT_EQ(p.max_end, 10000u);  // the file is never extended
        EXPECT_TRUE(p.committed);
        EXPECT_TRUE(p.periodic);
        EXPECT_EQ(p.period, fills[i]);
    }
    EXPECT_EQ(f.read_total, 10000u);  // the read-back covers the whole file
    EXPECT_EQ(f.rewinds, 8);
}

TEST(WipePasses, ShortWritesAndReadsAndInterruptionsAreRetried) {
    FakeFile f;
    f.write_limit = 1000;
    f.eintr_every_other = true;
    ASSERT_EQ(f.run(10000, 1), 0);
    ASSERT_EQ(f.passes.size(), 7u);
    for (const auto& p : f.passes) {
        EXPECT_EQ(p.written, 10000u);
        EXPECT_TRUE(p.periodic);
        EXPECT_EQ(p.period.size(), 4096u);
    }
    EXPECT_EQ(f.passes[6].period, Bytes(4096, 0));
    EXPECT_EQ(f.read_total, 10000u);
}

TEST(WipePasses, FailuresStopThePassesWithWipeError) {
    struct Case {
        const char* what;
        void (*setup)(FakeFile&);
        std::size_t passes_started;
    };
    const Case cases[] = {
        {"write error in pass 1", [](FakeFile& f) { f.fail_write_in_pass = 0; }, 1},
        {"write error in pass 3", [](FakeFile& f) { f.fail_write_in_pass = 2; }, 3},
        {"write error in pass 7", [](FakeFile& f) { f.fail_write_in_pass = 6; }, 7},
        {"commit fails", [](FakeFile& f) { f.fail_commit = true; }, 1},
        {"rewind before the check fails", [](FakeFile& f) { f.fail_rewind_at_check = true; }, 6},
        {"read-back ends early", [](FakeFile& f) { f.read_returns_zero = true; }, 6},
        {"read-back differs", [](FakeFile& f) { f.corrupt_read = true; }, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFile f;
        c.setup(f);
        EXPECT_EQ(f.run(10000, 7), WIPE_ERROR);
        EXPECT_EQ(f.passes.size(), c.passes_started);
    }
}

TEST(WipePasses, EmptyFileIsNotTouched) {
    FakeFile f;
    EXPECT_EQ(f.run(0, 7), 0);
    EXPECT_EQ(f.rewinds, 0);
}

// Sizes beyond 31 and 32 bits are covered whole, with 64-bit offsets (a
// 32-bit count would stop early or never start). Real files of this size would
// take minutes to overwrite seven times, so the fake file stands in.
TEST(WipePasses, FilesOf2GiBAndMoreAreCoveredWhole) {
    for (const std::int64_t size : {(std::int64_t{1} << 31) + 4096 + 1808, (std::int64_t{1} << 32) + 5}) {
        SCOPED_TRACE(size);
        FakeFile f;
        f.record_writes = false;
        f.check_every_chunk = false;
        ASSERT_EQ(f.run(size, 99), 0);
        ASSERT_EQ(f.passes.size(), 7u);
        for (const auto& p : f.passes) {
            EXPECT_EQ(p.written, static_cast<std::uint64_t>(size));
            EXPECT_EQ(p.max_end, static_cast<std::uint64_t>(size));
            EXPECT_TRUE(p.periodic);
        }
        EXPECT_EQ(f.read_total, static_cast<std::uint64_t>(size));
    }
}

}  // namespace
