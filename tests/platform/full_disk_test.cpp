// Every file function of the library that writes a file, on a full disk (a
// small file system of the test's own; the Windows build runs these cases
// under Wine through the test platform.full_disk): each reports the failure, leaves its
// input as it was, and leaves no output where it promises none. Two sizes of
// data for each: one that fails while it is written, and one so small that it
// fits the file's buffer and fails only when the file is closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "quelvor.h"
#include "rng/random.hpp"
#include "support/os.hpp"
#include "support/small_fs.hpp"
#include "support/vec_file.hpp"

namespace {

using qvtest::read_file;

std::string noise(std::size_t n) {
    std::mt19937 rng(static_cast<unsigned>(n));
    const std::vector<std::uint8_t> b = qvtest::random_bytes(rng, n);
    return std::string(b.begin(), b.end());
}

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.available()) GTEST_SKIP() << "no small file system here: " << disk.why();
    }
    qvtest::SmallFileSystem disk;
    qvtest::TempDir inputs;
};

const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const unsigned char kIv[32] = {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4};
const char kKeyHex16[] = "000102030405060708090A0B0C0D0E0F";
const char kKeyHex24[] = "000102030405060708090A0B0C0D0E0F1011121314151617";
const char kKeyHex32[] = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
const char kIvHex16[] = "F0E0D0C0B0A090807060504030201000";
const char kIvHex8[] = "0102030405060708";

struct FileCall {
    const char* what;
    // Whether the function promises to leave no output after a failure (the
    // fixed-key cipher families), or leaves what it wrote (AES_, PC1_).
    bool no_output_after_failure;
    std::function<std::int32_t(const char* out, const char* in)> call;
};

const std::vector<FileCall>& file_calls() {
    static const std::vector<FileCall> calls = {
        {"AES128_File CBC", true, [](auto o, auto i) { return AES128_File(o, i, kKey, 1, "CBC", kIv); }},
        {"AES192_File CTR", true, [](auto o, auto i) { return AES192_File(o, i, kKey, 1, "CTR", kIv); }},
        {"AES256_File ECB", true, [](auto o, auto i) { return AES256_File(o, i, kKey, 1, "ECB", nullptr); }},
        {"AES128_FileHex OFB", true, [](auto o, auto i) { return AES128_FileHex(o, i, kKeyHex16, 1, "OFB", kIvHex16); }},
        {"AES192_FileHex CFB", true, [](auto o, auto i) { return AES192_FileHex(o, i, kKeyHex24, 1, "CFB", kIvHex16); }},
        {"AES256_FileHex CBC", true, [](auto o, auto i) { return AES256_FileHex(o, i, kKeyHex32, 1, "CBC", kIvHex16); }},
        {"DES_File CBC", true, [](auto o, auto i) { return DES_File(o, i, kKey, 1, "CBC", kIv); }},
        {"DES_FileHex ECB", true, [](auto o, auto i) { return DES_FileHex(o, i, "0123456789ABCDEF", 1, "ECB", nullptr); }},
        {"TDEA_File CTR", true, [](auto o, auto i) { return TDEA_File(o, i, kKey, 1, "CTR", kIv); }},
        {"TDEA_FileHex CBC", true, [](auto o, auto i) { return TDEA_FileHex(o, i, kKeyHex24, 1, "CBC", kIvHex8); }},
        {"BLF_File CBC", true, [](auto o, auto i) { return BLF_File(o, i, kKey, 16, 1, "CBC", kIv); }},
        {"BLF_FileHex OFB", true, [](auto o, auto i) { return BLF_FileHex(o, i, kKeyHex16, 1, "OFB", kIvHex8); }},
        {"AES_File CBC", false, [](auto o, auto i) { return AES_File(o, i, kKey, 256, 128, 1, "CBC", kIv); }},
        {"AES_FileHex CBC", false, [](auto o, auto i) { return AES_FileHex(o, i, kKeyHex32, 256, 256, 1, "CBC", kKeyHex32); }},
        {"PC1_File", false, [](auto o, auto i) { return PC1_File(o, i, kKey, 16); }},
    };
    return calls;
}

TEST_F(FullDisk, CipherFileFunctionsReportTheWriteErrorAndKeepTheirInput) {
    // 100 bytes fit the output's buffer: only the close meets the full disk.
    // 200 KiB fail while they are written.
    const std::string small = inputs.write("small", noise(100));
    const std::string large = inputs.write("large", noise(200 * 1024));
    disk.fill();
    for (const FileCall& c : file_calls()) {
        for (const std::string& in : {small, large}) {
            const std::string before = read_file(in);
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(before.size()) + " bytes");
            const std::string out = disk.file("out");
            EXPECT_EQ(c.call(out.c_str(), in.c_str()), WRITE_ERROR);
            EXPECT_EQ(read_file(in), before) << "the input changed";
            if (c.no_output_after_failure) {
                EXPECT_FALSE(qvtest::path_exists(out)) << "a partial output is left";
            }
            std::remove(out.c_str());
        }
    }
    // With room again, every call succeeds: the failures were the disk's.
    disk.empty();
    for (const FileCall& c : file_calls()) {
        const std::string out = disk.file("out");
        EXPECT_EQ(c.call(out.c_str(), small.c_str()), 0) << c.what;
        std::remove(out.c_str());
    }
}

// A decryption that cannot write its plaintext leaves none of it behind.
TEST_F(FullDisk, DecryptionLeavesNoPartialPlaintext) {
    const std::string plain = inputs.write("plain", noise(5000));
    const std::string cipher = inputs.file("cipher");
    ASSERT_EQ(AES256_File(cipher.c_str(), plain.c_str(), kKey, 1, "CBC", kIv), 0);
    disk.fill();
    const std::string out = disk.file("plain");
    EXPECT_EQ(AES256_File(out.c_str(), cipher.c_str(), kKey, 0, "CBC", kIv), WRITE_ERROR);
    EXPECT_FALSE(qvtest::path_exists(out));
}

TEST_F(FullDisk, SeedFiles) {
    // An existing seed is rewritten in place: it needs no new room.
    const std::string seed = disk.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(seed.c_str(), nullptr, 0), 0);
    disk.fill();
    const std::string before = read_file(seed);
    EXPECT_EQ(RNG_UpdateSeedFile(seed.c_str(), 0), 0);
    EXPECT_EQ(RNG_Initialize(seed.c_str(), 0), 0);
    EXPECT_EQ(quelvor::seed_file_create(seed.c_str(), "again", 5), 0);
    const std::string after = read_file(seed);
    EXPECT_EQ(after.size(), 64u);
    EXPECT_NE(after, before);
    // A new seed file that cannot get its 64 bytes is not left empty.
    const std::string fresh = disk.file("fresh-seed");
    EXPECT_EQ(quelvor::seed_file_create(fresh.c_str(), nullptr, 0), -PRNG_ERR_FILE_WRITE);
    EXPECT_FALSE(qvtest::path_exists(fresh)) << "an empty seed file is left";
}

TEST_F(FullDisk, StatisticalTestReport) {
    disk.fill();
    for (auto test : {+[](const char* n) { return RNG_Test(n); }, +[](const char* n) { return RAN_Test(n); }}) {
        const std::string report = disk.file("report.txt");
        EXPECT_EQ(test(report.c_str()), -PRNG_ERR_FILE_WRITE);
        EXPECT_FALSE(qvtest::path_exists(report)) << "a cut report is left";
    }
}

// A wipe overwrites in place: a file whose blocks exist is wiped and removed
// on a full disk; one with holes, which would need new blocks, cannot be
// overwritten whole, and stays (WIPE_ERROR).
TEST_F(FullDisk, WipeNeedsNoRoomButCannotFillHoles) {
    const std::string dense = disk.file("dense");
    {
        const std::string data = noise(10000);
        std::FILE* f = std::fopen(dense.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    // Made longer without writing: its blocks do not exist yet.
    const std::string sparse = disk.file("sparse");
    std::fclose(std::fopen(sparse.c_str(), "wb"));
    std::filesystem::resize_file(sparse, 256 * 1024);
    disk.fill();
    EXPECT_EQ(WIPE_File(dense.c_str(), 0), 0);
    EXPECT_FALSE(qvtest::path_exists(dense));
    EXPECT_EQ(WIPE_File(sparse.c_str(), 0), WIPE_ERROR);
    EXPECT_TRUE(qvtest::path_exists(sparse)) << "a file that was not wiped whole is removed";
}

}  // namespace
