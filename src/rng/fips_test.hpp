// The FIPS 140-2 statistical tests of a 20000-bit sample (monobit, poker,
// runs, long runs) and the text report of their results.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace quelvor {

inline constexpr std::size_t kFipsSampleBytes = 2500;

struct FipsCounts {
    long n1;        // one bits
    double poker;   // X
    int gaps[7];    // runs of zeros of length 1..5 and 6 or more (index 0 unused)
    int blocks[7];  // runs of ones, likewise
    int gap_max;    // longest run of zeros
    int block_max;  // longest run of ones
    bool monobit_ok, poker_ok, runs_ok[7], long_runs_ok;
    bool runs_all_ok() const;
    bool all_ok() const { return monobit_ok && poker_ok && runs_all_ok() && long_runs_ok; }
};

// Bits are taken most significant first, bytes in order.
FipsCounts fips_counts(const std::uint8_t* sample, std::size_t n);

// Runs the tests and writes the report to `report` when it is not null (with
// the sample in hex when write_sample). 0 when all four passed, else 1.
int fips_test(const std::uint8_t* sample, std::size_t n, std::FILE* report, bool write_sample);

// The generator's health check, 20000 fresh bits from the calling thread's
// generator and their tests, with the report (sample included) written to the
// file name when it is not null or empty. 0 when all four tests passed, 1 when
// one failed, or the code of the failing step.
std::int32_t rng_test(const char* name);

}  // namespace quelvor
