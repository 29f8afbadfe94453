/*
 * Measures how evenly the bits of a sample are spread, holds the figures against fixed limits, and
 * turns them into a verdict and an optional text report. fips_counts does all the measuring and
 * judging; write_report only prints its result and fips_test reduces it to 0 or 1. rng_test feeds
 * them: it runs the health check, draws a sample from the calling thread's generator, and handles
 * the report file from opening to closing. The limits fit 20000 bits only, yet a sample of another
 * size is still judged by them.
 */
#include "rng/fips_test.hpp"

#include "err/memory.hpp"
#include "platform/platform.hpp"
#include "quelvor.h"
#include "rng/entropy.hpp"
#include "rng/generator.hpp"

namespace quelvor {

namespace {

// These bounds are exclusive: n1 = 9725 fails and 9726 passes. The run limits below are inclusive.
constexpr long kMonoLow = 9725, kMonoHigh = 10275;
constexpr double kPokerLow = 2.16, kPokerHigh = 46.17;
constexpr int kLongRun = 26;
// Indexed by run length, with 6 standing for 6 or more; entry 0 is a filler that keeps index and
// length equal.
constexpr int kRunMin[7] = {0, 2315, 1114, 527, 240, 103, 103};
constexpr int kRunMax[7] = {0, 2685, 1386, 723, 384, 209, 209};

const char* verdict(bool ok) { return ok ? "Passed" : "FAILED!"; }

void write_report(std::FILE* f, const std::uint8_t* sample, std::size_t n, const FipsCounts& c, bool write_sample) {
    char when[25];
    platform::local_time_text(when);
    std::fprintf(f, "FIPS140-2 test for %d bits (%d bytes)", static_cast<int>(n * 8), static_cast<int>(n));
    std::fprintf(f, " at %s\n\n", when);
    if (n != kFipsSampleBytes) std::fprintf(f, "** WARNING: FIPS140 test expects %d bits!\n\n", 20000);
    std::fprintf(f, "1. Monobits test n1 = %ld (%d - %d)\n", c.n1, static_cast<int>(kMonoLow), static_cast<int>(kMonoHigh));
    std::fprintf(f, "   %s Monobits test.\n", verdict(c.monobit_ok));
    std::fprintf(f, "2. Poker test X = %.2lf (%.2lf - %.2lf)\n", c.poker, kPokerLow, kPokerHigh);
    std::fprintf(f, "   %s Poker test.\n", verdict(c.poker_ok));
    std::fprintf(f, "3. Runs test:\n");
    std::fprintf(f, "     Run len: ");
    for (int i = 1; i <= 5; ++i) std::fprintf(f, "%3d  ", i);
    std::fprintf(f, "  6+\n");
    auto row = [&](const char* head, const int* v, const char* close) {
        std::fputs(head, f);
        for (int i = 1; i <= 5; ++i) std::fprintf(f, "%d, ", v[i]);
        std::fprintf(f, "%d%s\n", v[6], close);
    };
    row("     Gaps:   ", c.gaps, "");
    row("     Blocks: ", c.blocks, "");
    int avg[7];
    // Midpoints for the reader, such as (2315 + 2685) / 2 = 2500 for length 1; no verdict uses
    // them.
    for (int i = 0; i < 7; ++i) avg[i] = (kRunMin[i] + kRunMax[i]) / 2;
    row("     Min:   (", kRunMin, ")");
    row("     Avg:   (", avg, ")");
    row("     Max:   (", kRunMax, ")");
    std::fprintf(f, "     Pass:    ");
    for (int i = 1; i <= 5; ++i) std::fprintf(f, "%3c  ", c.runs_ok[i] ? 'Y' : 'N');
    std::fprintf(f, "%3c\n", c.runs_ok[6] ? 'Y' : 'N');
    std::fprintf(f, "   %s Runs test.\n", verdict(c.runs_all_ok()));
    std::fprintf(f, "4. Long runs test: Gmax = %d Bmax = %d (%d)\n", c.gap_max, c.block_max, kLongRun);
    std::fprintf(f, "   %s Long Run test.\n", verdict(c.long_runs_ok));
    std::fprintf(f, "%s FIPS140-2 test.\n", verdict(c.all_ok()));
    if (write_sample) {
        std::fprintf(f, "Test sample was:-\n");
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && i % 25 == 0) std::fputc('\n', f);
            std::fprintf(f, "%02X", sample[i]);
        }
        std::fprintf(f, "\n**************************************************\n");
    }
}

}  // namespace

bool FipsCounts::runs_all_ok() const {
    // Starts at 1 because fips_counts leaves runs_ok[0] false, which would fail every sample.
    for (int i = 1; i <= 6; ++i)
        if (!runs_ok[i]) return false;
    return true;
}

FipsCounts fips_counts(const std::uint8_t* sample, std::size_t n) {
    FipsCounts c{};
    long f[16] = {};
    for (std::size_t i = 0; i < n; ++i) {
        c.n1 += __builtin_popcount(sample[i]);
        ++f[sample[i] & 15];
        ++f[sample[i] >> 4];
    }
    const double k = 2.0 * static_cast<double>(n);
    double sum = 0;
    for (long v : f) sum += static_cast<double>(v) * static_cast<double>(v);
    // For 2500 bytes k is 5000 nibbles. A perfectly even sample has 312.5 of each value, so X = 16
    // / 5000 * 1562500 - 5000 = 0, which fails as too regular. The guard avoids dividing by zero
    // for an empty sample.
    c.poker = k > 0 ? 16.0 / k * sum - k : 0.0;

    // -1 equals neither bit value, so the first bit opens a run, and run = 0 makes that first
    // record() do nothing. Both live outside the loops, so runs continue across bytes.
    int bit = -1, run = 0;
    auto record = [&] {
        if (run == 0) return;
        int& longest = bit ? c.block_max : c.gap_max;
        if (run > longest) longest = run;
        // A run of 9 is counted in slot 6, while the longest-run figure keeps the 9.
        ++(bit ? c.blocks : c.gaps)[run > 6 ? 6 : run];
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (int j = 7; j >= 0; --j) {
            const int b = (sample[i] >> j) & 1;
            if (b == bit) {
                ++run;
            } else {
                // Must come before bit changes, since record() picks gaps or blocks by the old
                // value.
                record();
                bit = b;
                run = 1;
            }
        }
    }
    // The last run has no differing bit after it to close it.
    record();

    c.monobit_ok = kMonoLow < c.n1 && c.n1 < kMonoHigh;
    c.poker_ok = kPokerLow < c.poker && c.poker < kPokerHigh;
    for (int i = 1; i <= 6; ++i)
        c.runs_ok[i] = kRunMin[i] <= c.gaps[i] && c.gaps[i] <= kRunMax[i] && kRunMin[i] <= c.blocks[i] &&
                       c.blocks[i] <= kRunMax[i];
    c.long_runs_ok = c.gap_max < kLongRun && c.block_max < kLongRun;
    return c;
}

int fips_test(const std::uint8_t* sample, std::size_t n, std::FILE* report, bool write_sample) {
    const FipsCounts c = fips_counts(sample, n);
    if (report) write_report(report, sample, n, c, write_sample);
    return c.all_ok() ? 0 : 1;
}

std::int32_t rng_test(const char* name) {
    entropy_stir(1);
    entropy_stir(1);
    if (const std::int32_t rc = rng_health_check(2); rc != 0) return rc;
    std::uint8_t sample[kFipsSampleBytes];
    WipeOnExit wipe_sample(sample);
    if (const std::int32_t rc = rng_generate(rng_thread_state(), sample, sizeof sample, nullptr, 0); rc != 0) return rc;
    if (!name || name[0] == '\0') return fips_test(sample, sizeof sample, nullptr, true);
    // Opened only once the sample exists, so a failing generator leaves an earlier report
    // untouched.
    std::FILE* f = std::fopen(name, "w");  // text: the platform's own line ends
    if (!f) return -PRNG_ERR_FILE_CREATE;
    const int result = fips_test(sample, sizeof sample, f, true);
    // A report that did not reach the file whole (a full disk; the last of it
    // is written only when the buffer is flushed, which is checked before the
    // close, as a runtime may lose the error there) is a write error, and what
    // reached the file goes again: a cut report would pass for a whole one.
    const bool written = std::fflush(f) == 0 && !std::ferror(f);
    // fclose stands first so that the file is closed even when the flush has already failed.
    if (std::fclose(f) != 0 || !written) {
        (void)platform::file_remove(name);
        return -PRNG_ERR_FILE_WRITE;
    }
    return result;
}

}  // namespace quelvor
