// The FIPS 140-2 statistical tests on edge samples, and the report's text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "quelvor.h"
#include "rng/fips_test.hpp"
#include "rng/generator.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using quelvor::fips_counts;
using quelvor::kFipsSampleBytes;

// A fixed sample of generator output that passes every test.
std::vector<std::uint8_t> good_sample() {
    quelvor::GeneratorState s{};
    const std::uint8_t e[20] = {9, 8, 7};
    quelvor::drbg_instantiate(s, e, sizeof e, 42, nullptr, 0);
    std::vector<std::uint8_t> v(kFipsSampleBytes);
    quelvor::drbg_generate(s, v.data(), v.size(), nullptr, 0);
    return v;
}

std::string report_of(const std::vector<std::uint8_t>& sample, bool write_sample, int* result = nullptr) {
    std::FILE* f = std::tmpfile();
    const int r = quelvor::fips_test(sample.data(), sample.size(), f, write_sample);
    if (result) *result = r;
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

TEST(FipsTest, EdgeSamples) {
    const auto zeros = fips_counts(std::vector<std::uint8_t>(kFipsSampleBytes, 0).data(), kFipsSampleBytes);
    EXPECT_EQ(zeros.n1, 0);
    EXPECT_DOUBLE_EQ(zeros.poker, 75000.0);
    EXPECT_EQ(zeros.gaps[6], 1);
    EXPECT_EQ(zeros.gap_max, 20000);
    EXPECT_EQ(zeros.block_max, 0);
    EXPECT_FALSE(zeros.monobit_ok || zeros.poker_ok || zeros.runs_all_ok() || zeros.long_runs_ok);

    const auto alternating = fips_counts(std::vector<std::uint8_t>(kFipsSampleBytes, 0x55).data(), kFipsSampleBytes);
    EXPECT_EQ(alternating.n1, 10000);
    EXPECT_TRUE(alternating.monobit_ok);
    EXPECT_DOUBLE_EQ(alternating.poker, 75000.0);
    EXPECT_EQ(alternating.gaps[1], 10000);
    EXPECT_EQ(alternating.blocks[1], 10000);
    EXPECT_FALSE(alternating.poker_ok || alternating.runs_all_ok() || alternating.all_ok());
    EXPECT_TRUE(alternating.long_runs_ok);

    auto good = good_sample();
    ASSERT_TRUE(fips_counts(good.data(), good.size()).all_ok());
    // 26 equal bits at the very end: a 0 bit, then 2 + 24 one bits.
    auto tail = good;
    tail[2496] = static_cast<std::uint8_t>((tail[2496] & 0xF8) | 0x03);
    tail[2497] = tail[2498] = tail[2499] = 0xFF;
    const auto c = fips_counts(tail.data(), tail.size());
    EXPECT_EQ(c.block_max, 26);
    EXPECT_FALSE(c.long_runs_ok);
    EXPECT_TRUE(c.monobit_ok && c.poker_ok && c.runs_all_ok());
    // One bit fewer passes.
    tail[2496] = static_cast<std::uint8_t>((tail[2496] & 0xF8) | 0x01);
    EXPECT_LT(fips_counts(tail.data(), tail.size()).block_max, 26);
}

// A 20000-bit sample made of runs: count[i] runs of i zero bits and as many
// of one bits for i = 1..5, count[6] of 6 or more, alternating from a run of
// zeros; the long runs grow (to at most 25 bits) until the sample is full.
// `blocks_delta` moves runs of ones from length 6+ to length 5 (or back).
std::vector<std::uint8_t> sample_of_runs(const int (&count)[7], int blocks_delta = 0) {
    std::vector<int> gaps, blocks;
    for (int len = 1; len <= 6; ++len) {
        for (int i = 0; i < count[len]; ++i) gaps.push_back(len);
        const int b = count[len] + (len == 5 ? blocks_delta : len == 6 ? -blocks_delta : 0);
        for (int i = 0; i < b; ++i) blocks.push_back(len);
    }
    int bits = 0;
    for (int v : gaps) bits += v;
    for (int v : blocks) bits += v;
    for (bool grew = true; bits < 20000 && grew;) {
        grew = false;
        for (auto* side : {&gaps, &blocks})
            for (int& v : *side)
                if (v >= 6 && v < 25 && bits < 20000) ++v, ++bits, grew = true;
    }
    EXPECT_EQ(bits, 20000) << "the counts leave no room for a whole sample";
    std::vector<std::uint8_t> out(kFipsSampleBytes, 0);
    std::size_t at = 0;
    for (std::size_t r = 0; r < gaps.size(); ++r) {
        at += static_cast<std::size_t>(gaps[r]);
        for (int i = 0; i < blocks[r]; ++i, ++at) out[at / 8] |= static_cast<std::uint8_t>(0x80 >> (at % 8));
    }
    return out;
}

// The bounds of the monobit test are exclusive, those of the runs test
// inclusive, on either side.
TEST(FipsTest, BoundsOfTheMonobitAndRunsTests) {
    const auto good = good_sample();
    for (const auto& [n1, ok] : {std::pair{9725L, false}, {9726L, true}, {10274L, true}, {10275L, false}}) {
        auto s = good;
        long ones = fips_counts(s.data(), s.size()).n1;
        for (std::size_t bit = 0; ones != n1; ++bit) {
            std::uint8_t& byte = s[bit / 8];
            const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
            if (ones < n1 && !(byte & mask)) byte |= mask, ++ones;
            if (ones > n1 && (byte & mask)) byte &= static_cast<std::uint8_t>(~mask), --ones;
        }
        const auto c = fips_counts(s.data(), s.size());
        ASSERT_EQ(c.n1, n1);
        EXPECT_EQ(c.monobit_ok, ok) << n1;
    }

    struct Case {
        int count[7];
        int blocks_delta;
        int length;  // the run length whose verdict the case is about
        bool ok;
    } const cases[] = {
        {{0, 2500, 1250, 625, 312, 156, 103}, 0, 6, true},   // 6+ at its minimum
        {{0, 2500, 1250, 625, 312, 156, 102}, 0, 6, false},
        {{0, 2315, 1250, 625, 312, 156, 103}, 0, 1, true},
        {{0, 2314, 1250, 625, 312, 156, 103}, 0, 1, false},
        {{0, 2685, 1250, 625, 312, 156, 103}, 0, 1, true},
        {{0, 2686, 1250, 625, 312, 156, 103}, 0, 1, false},
        {{0, 2315, 1250, 625, 312, 156, 209}, 0, 6, true},   // 6+ at its maximum
        {{0, 2315, 1250, 625, 312, 156, 210}, 0, 6, false},
        {{0, 2500, 1250, 625, 312, 208, 104}, 1, 5, true},   // ones only: 209 runs of 5
        {{0, 2500, 1250, 625, 312, 209, 104}, 1, 5, false},  // ones only: 210
    };
    for (const Case& k : cases) {
        const auto s = sample_of_runs(k.count, k.blocks_delta);
        const auto c = fips_counts(s.data(), s.size());
        for (int len = 1; len <= 6; ++len) {
            ASSERT_EQ(c.gaps[len], k.count[len]) << len;
            const int blocks = k.count[len] + (len == 5 ? k.blocks_delta : len == 6 ? -k.blocks_delta : 0);
            ASSERT_EQ(c.blocks[len], blocks) << len;
        }
        EXPECT_EQ(c.runs_ok[k.length], k.ok) << "length " << k.length << ", gaps " << c.gaps[k.length]
                                              << ", blocks " << c.blocks[k.length];
        EXPECT_EQ(c.runs_all_ok(), k.ok);
        EXPECT_TRUE(c.long_runs_ok);
    }
}

TEST(FipsTest, ReportOfTheAllZeroSample) {
    int result = -1;
    const std::string text = report_of(std::vector<std::uint8_t>(kFipsSampleBytes, 0), true, &result);
    EXPECT_EQ(result, 1);
    const std::string head = "FIPS140-2 test for 20000 bits (2500 bytes) at ";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    // The 24-character local time, its line end and an empty line.
    ASSERT_EQ(text.substr(head.size() + 24, 2), "\n\n") << text;
    const std::string body = text.substr(head.size() + 26);
    std::string want =
        "1. Monobits test n1 = 0 (9725 - 10275)\n"
        "   FAILED! Monobits test.\n"
        "2. Poker test X = 75000.00 (2.16 - 46.17)\n"
        "   FAILED! Poker test.\n"
        "3. Runs test:\n"
        "     Run len:   1    2    3    4    5    6+\n"
        "     Gaps:   0, 0, 0, 0, 0, 1\n"
        "     Blocks: 0, 0, 0, 0, 0, 0\n"
        "     Min:   (2315, 1114, 527, 240, 103, 103)\n"
        "     Avg:   (2500, 1250, 625, 312, 156, 156)\n"
        "     Max:   (2685, 1386, 723, 384, 209, 209)\n"
        "     Pass:      N    N    N    N    N    N\n"
        "   FAILED! Runs test.\n"
        "4. Long runs test: Gmax = 20000 Bmax = 0 (26)\n"
        "   FAILED! Long Run test.\n"
        "FAILED! FIPS140-2 test.\n"
        "Test sample was:-\n";
    for (int line = 0; line < 100; ++line) want += std::string(50, '0') + "\n";
    want += std::string(50, '*') + "\n";
    EXPECT_EQ(body, want);
}

TEST(FipsTest, ReportOfAPassingSampleAndOfAnotherSize) {
    auto good = good_sample();
    int result = -1;
    const std::string text = report_of(good, false, &result);
    EXPECT_EQ(result, 0);
    for (const char* line : {"   Passed Monobits test.\n", "   Passed Poker test.\n", "   Passed Runs test.\n",
                             "   Passed Long Run test.\n", "\nPassed FIPS140-2 test.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("Test sample was"), std::string::npos);
    const std::string last = "\nPassed FIPS140-2 test.\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << "nothing after the verdict";

    good.resize(100);
    const std::string other = report_of(good, true);
    EXPECT_NE(other.find("FIPS140-2 test for 800 bits (100 bytes) at "), std::string::npos);
    EXPECT_NE(other.find("\n\n** WARNING: FIPS140 test expects 20000 bits!\n\n1. Monobits"), std::string::npos);
    // 100 bytes: lines of 25 bytes, the last one followed by the stars.
    const std::string dump = other.substr(other.find("Test sample was:-\n") + 18);
    EXPECT_EQ(dump.size(), 4 * 51 + 51u);
    EXPECT_EQ(dump.substr(50, 1), "\n");
}

TEST(FipsTest, RngTestExport) {
    qvtest::TempDir dir;
    const std::string name = dir.file("report.txt");
    // Generator output fails now and then by chance (about one sample in
    // ten thousand); three tries make a false alarm negligible.
    int passed = 0;
    for (int i = 0; i < 3 && !passed; ++i) passed = RNG_Test(name.c_str()) == 0;
    EXPECT_TRUE(passed);
    // A text file: the platform's own line ends.
    const std::string text = qvtest::read_file(name);
    EXPECT_EQ(text.rfind("FIPS140-2 test for 20000 bits (2500 bytes) at ", 0), 0u);
    EXPECT_NE(text.find(std::string("Test sample was:-") + qvtest::kTextLineEnd), std::string::npos);
    const std::int32_t r = RAN_Test(nullptr);
    EXPECT_TRUE(r == 0 || r == 1) << r;
    const std::int32_t no_report = RNG_Test("");  // one call: a second sample could give the other verdict
    EXPECT_TRUE(no_report == 0 || no_report == 1) << no_report;
    EXPECT_EQ(RNG_Test(dir.file("no/such/dir/report").c_str()), -PRNG_ERR_FILE_CREATE);
}

// A report that cannot be written whole is a write error, never a verdict.
TEST(FipsTest, ReportThatCannotBeWrittenIsAWriteError) {
    const std::string full = qvtest::full_device();
    if (full.empty()) GTEST_SKIP() << "no device here that is always full";
    EXPECT_EQ(RNG_Test(full.c_str()), -PRNG_ERR_FILE_WRITE);
    EXPECT_EQ(RAN_Test(full.c_str()), -PRNG_ERR_FILE_WRITE);
    EXPECT_TRUE(qvtest::path_exists(full)) << "a device named as the report stays";
}

}  // namespace
