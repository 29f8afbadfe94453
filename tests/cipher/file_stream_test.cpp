// The padded file streams over AES: lengths around the block and the 4096-byte
// chunk, the padding rule both ways, and every error the streams report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher/aes.hpp"
#include "cipher/modes.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using namespace quelvor;
using Bytes = std::vector<std::uint8_t>;

// The 48 hex digits make 24 bytes, so the contexts in this file run AES-192; aes_init gets the
// length from kKey.size().
const Bytes kKey = qvtest::from_hex("000102030405060708090a0b0c0d0e0f1011121314151617");
const Bytes kIv = qvtest::from_hex("f0e0d0c0b0a090807060504030201000");

// Depends on n alone, so a length gives the same bytes on every run and a failure can be repeated.
// The unsigned arithmetic wraps modulo 2^32.
std::string noise(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 0x12345678u + static_cast<std::uint32_t>(n);
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        // The shift leaves nine bits and the cast keeps eight of them, bits 23 to 30. The low bits
        // of such a generator repeat after very few steps; bit 0 just alternates.
        c = static_cast<char>(x >> 23);
    }
    return s;
}

// gtest builds a new fixture object for each test, so tests can reuse names such as "in" and "out"
// without meeting each other's files.
class FileStream : public ::testing::Test {
protected:
    qvtest::TempDir dir;

    // Streams `in_name` into "out" with a fresh context; returns the code.
    std::int32_t stream(std::int32_t mode, std::uint32_t encrypt, const std::string& in_name,
                        const std::string& out_name = "") {
        AesContext ctx;
        // EXPECT, not ASSERT: gtest's fatal assertions return without a value, which does not
        // compile in a function that returns a code.
        EXPECT_EQ(aes_init(ctx, mode, kKey.data(), kKey.size(), kIv.data(), encrypt), 0);
        platform::InputFile in(in_name.c_str(), false);
        // Successive calls write to the same "out", so a caller has to read or copy a result
        // before it streams again.
        const std::string out_path = out_name.empty() ? dir.file("out") : out_name;
        platform::OutputFile out(out_path.c_str());
        EXPECT_TRUE(in.is_open() && out.is_open());
        const std::int32_t rc = encrypt ? file_encrypt_stream(ctx, in, out, aes_transform, kAesBlock)
                                        : file_decrypt_stream(ctx, in, out, aes_transform, kAesBlock);
        // Closed before returning because callers read the file back at once. The close must
        // succeed even when the stream itself returned an error.
        EXPECT_TRUE(out.close());
        aes_wipe(&ctx);
        return rc;
    }

    // What the stream must write: the data padded (ECB, CBC), transformed in one call.
    static std::string reference(std::int32_t mode, std::string data) {
        // Adds 1 to 16 bytes, each holding the number added: 15 bytes get one 0x01, while 0 or 16
        // bytes get sixteen 0x10. Both arguments are computed before append changes the size.
        if (mode <= static_cast<std::int32_t>(kModeCbc)) data.append(16 - data.size() % 16, static_cast<char>(16 - data.size() % 16));
        AesContext ctx;
        EXPECT_EQ(aes_init(ctx, mode, kKey.data(), kKey.size(), kIv.data(), 1), 0);
        auto* p = reinterpret_cast<std::uint8_t*>(data.data());
        // One call over the whole buffer, in place, so no chunk boundary can influence the
        // expected bytes.
        EXPECT_EQ(aes_transform(ctx, p, p, data.size()), 0);
        return data;
    }

    // Encrypts raw plaintext bytes (already padded or deliberately not) in ECB.
    std::string ecb_file(const std::string& name, std::string plain) {
        AesContext ctx;
        // ECB has no chaining, so the IV may be null here.
        EXPECT_EQ(aes_init(ctx, kModeEcb, kKey.data(), kKey.size(), nullptr, 1), 0);
        auto* p = reinterpret_cast<std::uint8_t*>(plain.data());
        // Nothing pads the text here, so its length must be a multiple of 16; ECB answers any
        // other length with BAD_LENGTH_ERROR.
        EXPECT_EQ(aes_transform(ctx, p, p, plain.size()), 0);
        return dir.write(name, plain);
    }
};

TEST_F(FileStream, EveryModeAroundBlockAndChunkLengths) {
    // Each edge comes with its neighbours. 4096 + 15 leaves a tail shorter than a block after a
    // full chunk, 8192 ends exactly on a chunk, and 12388 bytes end in 100, six blocks and 4
    // bytes.
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 4095, 4096, 4097, 4096 + 15, 8192, 3 * 4096 + 100};
    for (std::int32_t mode = 0; mode <= 4; ++mode) {
        for (std::size_t n : sizes) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(n) + " bytes");
            const std::string plain = noise(n);
            const std::string in = dir.write("in", plain);
            ASSERT_EQ(stream(mode, 1, in), 0);
            const std::string enc = qvtest::read_file(dir.file("out"));
            // The padded modes always grow: 15 bytes become 16, 16 become 32 and 4096 become 4112.
            // The other three keep the length.
            const std::size_t want = mode <= 1 ? (n / 16 + 1) * 16 : n;
            EXPECT_EQ(enc.size(), want);
            EXPECT_EQ(enc, reference(mode, plain));
            // The ciphertext moves to a file of its own because decryption writes to "out", where
            // it was read from.
            const std::string back = dir.write("enc", enc);
            ASSERT_EQ(stream(mode, 0, back), 0);
            EXPECT_EQ(qvtest::read_file(dir.file("out")), plain);
        }
    }
}

TEST_F(FileStream, EmptyCbcFileIsOnePaddingBlock) {
    ASSERT_EQ(stream(kModeCbc, 1, dir.write("in", "")), 0);
    EXPECT_EQ(qvtest::read_file(dir.file("out")), reference(kModeCbc, ""));
    // Which decrypts to sixteen bytes of 0x10 without the unpadding.
    std::string enc = qvtest::read_file(dir.file("out"));
    AesContext ctx;
    // A direct transform leaves the padding in place, whereas file_decrypt_stream would strip it
    // and show nothing.
    ASSERT_EQ(aes_init(ctx, kModeCbc, kKey.data(), kKey.size(), kIv.data(), 0), 0);
    auto* p = reinterpret_cast<std::uint8_t*>(enc.data());
    ASSERT_EQ(aes_transform(ctx, p, p, 16), 0);
    EXPECT_EQ(enc, std::string(16, '\x10'));
}

TEST_F(FileStream, DecryptionErrors) {
    // The last byte says 4, so these 16 bytes decrypt to the twelve letters.
    const std::string good_pad = std::string(12, 'a') + std::string(4, '\x04');
    // TOO_SHORT_ERROR is for a whole file under one block; 4096 + 8 bytes also end in 8 stray
    // ones, yet give BAD_LENGTH_ERROR. A padding count must lie in 1 to 16, so 0, 0x11 (17) and
    // 0x20 (32) fail, and all the bytes it covers must equal it.
    const struct {
        const char* what;
        // The ecb_file rows hold the path of a written file here instead; the loop tells the two
        // apart.
        std::string content;  // raw file bytes (already ciphertext)
        std::int32_t want;
    } cases[] = {
        {"empty", "", TOO_SHORT_ERROR},
        {"shorter than a block", std::string(8, 'x'), TOO_SHORT_ERROR},
        {"20 bytes", std::string(20, 'x'), BAD_LENGTH_ERROR},
        {"a chunk and 20 bytes", std::string(4096 + 20, 'x'), BAD_LENGTH_ERROR},
        {"a chunk and 8 bytes", std::string(4096 + 8, 'x'), BAD_LENGTH_ERROR},
        {"last byte 0x11", ecb_file("p1", std::string(15, 'a') + "\x11"), DECRYPT_ERROR},
        {"last byte 0", ecb_file("p2", std::string(16, '\0')), DECRYPT_ERROR},
        {"padding bytes differ", ecb_file("p3", std::string(12, 'a') + "\x04\x03\x04\x04"), DECRYPT_ERROR},
        {"first padding byte differs", ecb_file("p4", std::string(8, 'a') + "\x07" + std::string(7, '\x08')),
         DECRYPT_ERROR},
        {"bad padding in a held chunk", ecb_file("p5", std::string(4095, 'a') + "\x20"), DECRYPT_ERROR},
        {"good padding", ecb_file("p6", good_pad), 0},
        {"good padding in a held chunk", ecb_file("p7", std::string(4096 - 16, 'a') + std::string(16, '\x10')), 0},
    };
    for (const auto& c : cases) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The raw
        // contents are empty or runs of 'x' and do not begin with the directory's path.
        const bool is_path = c.content.rfind(dir.path(), 0) == 0;  // ecb_file gave its name
        const std::string in = is_path ? c.content : dir.write("in", c.content);
        EXPECT_EQ(stream(kModeEcb, 0, in), c.want) << c.what;
    }
    // Reads what the last row left in "out": 4096 bytes less sixteen of padding. A row added after
    // it would change what is expected here.
    EXPECT_EQ(qvtest::read_file(dir.file("out")), std::string(4096 - 16, 'a'));
    // Without padding an empty file is fine.
    EXPECT_EQ(stream(kModeCtr, 0, dir.write("in", "")), 0);
    // The 4080 bytes of the previous result must be gone, so a stream that writes nothing still
    // leaves an empty file.
    EXPECT_EQ(qvtest::read_file(dir.file("out")), "");
}

// A failing read is an error, never the end of the data.
TEST_F(FileStream, ReadErrorIsReported) {
    const std::string unreadable = qvtest::unreadable_file();
    if (unreadable.empty()) GTEST_SKIP() << "no file here opens and then fails to read";
    // Taken for the end of the data, a failed first read would look like an empty file:
    // TOO_SHORT_ERROR in CBC decryption, and success in the other three combinations.
    for (std::uint32_t encrypt : {1u, 0u})
        for (std::int32_t mode : {kModeCbc, kModeCtr}) EXPECT_EQ(stream(mode, encrypt, unreadable), READ_ERROR);
}

TEST_F(FileStream, WriteErrorIsReported) {
    const std::string in = dir.write("in", noise(3 * 4096));
    for (std::uint32_t encrypt : {1u, 0u}) {
        // The fixture's stream() is not used because it expects close() to succeed, which may not
        // hold on a full device.
        AesContext ctx;
        ASSERT_EQ(aes_init(ctx, kModeCtr, kKey.data(), kKey.size(), kIv.data(), encrypt), 0);
        // Opened again for each direction, so that both read the data from its start.
        platform::InputFile input(in.c_str(), false);
        const std::string full = qvtest::full_device();
        if (full.empty()) GTEST_SKIP() << "no device here that is always full";
        platform::OutputFile out(full.c_str());
        if (!out.is_open()) GTEST_SKIP() << "cannot open " << full;
        const std::int32_t rc = encrypt ? file_encrypt_stream(ctx, input, out, aes_transform, kAesBlock)
                                        : file_decrypt_stream(ctx, input, out, aes_transform, kAesBlock);
        const bool closed = out.close();
        // Buffered output may meet the full device only when it is flushed at close, so a failure
        // at either point counts as reported.
        EXPECT_TRUE(rc == WRITE_ERROR || !closed) << "encrypt " << encrypt << ": rc " << rc;
    }
}

}  // namespace
