// PC1 (RC4) through its exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "cipher/pc1.hpp"
#include "quelvor.h"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Encrypts n zero bytes, so the output is the bare keystream, since XOR with zero changes nothing.
// The output starts as 0xEE, so bytes the call failed to write would show up in a comparison.
// EXPECT is used because ASSERT macros cannot return from a function that has a value.
Bytes keystream(const Bytes& key, std::size_t n) {
    Bytes zero(n, 0), out(n, 0xEE);
    EXPECT_EQ(PC1_Bytes(out.data(), zero.data(), static_cast<int32_t>(n), key.data(),
                        static_cast<int32_t>(key.size())),
              0);
    return out;
}

TEST(Pc1, Rfc6229Keystreams) {
    const auto records = qvtest::load_vec("cipher/pc1.vec");
    ASSERT_EQ(records.size(), 14u);
    for (const auto& r : records) {
        // Each check reads 16 bytes from its offset, so 4096 is the highest offset a record may
        // name without running past this stream.
        const Bytes stream = keystream(r.bytes("Key"), 4096 + 16);
        int checked = 0;
        for (const auto& [name, value] : r.fields) {
            // A field such as At240 holds the expected 16 bytes from offset 240 on, in hex. Fields
            // without the prefix, such as Key, are skipped.
            if (name.rfind("At", 0) != 0) continue;
            const std::size_t at = std::stoul(name.substr(2));
            EXPECT_EQ(qvtest::to_hex(stream.data() + at, 16), value) << r.where() << " " << name;
            ++checked;
        }
        // Without this count, a record whose At fields were missing or misnamed would pass with
        // nothing compared.
        EXPECT_EQ(checked, 18) << r.where();
    }
}

TEST(Pc1, TwiceGivesTheInputBackAndInPlaceWorks) {
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // The copy in original has to be taken before the next call, which overwrites data in place.
    const Bytes key = qvtest::from_hex("0102030405"), original = data;
    ASSERT_EQ(PC1_Bytes(data.data(), data.data(), 1000, key.data(), 5), 0);
    EXPECT_NE(data, original);
    Bytes back(1000);
    // No state passes between the two calls: each one starts the keystream afresh from the key, so
    // the second XOR cancels the first.
    ASSERT_EQ(PC1_Bytes(back.data(), data.data(), 1000, key.data(), 5), 0);
    EXPECT_EQ(back, original);
}

TEST(Pc1, OnlyTheFirst256KeyBytesCount) {
    Bytes long_key(300);
    // 13 is odd, so the first 256 key bytes are all different and no shorter key repeats into the
    // same sequence.
    for (std::size_t i = 0; i < long_key.size(); ++i) long_key[i] = static_cast<std::uint8_t>(i * 13 + 1);
    const Bytes first256(long_key.begin(), long_key.begin() + 256);
    EXPECT_EQ(keystream(long_key, 1024), keystream(first256, 1024));
    // Key setup has 256 steps and a short key wraps round. With 255 bytes the last step uses
    // long_key[0], which is 1, instead of long_key[255], which is 244, so only that final swap
    // differs.
    const Bytes first255(long_key.begin(), long_key.begin() + 255);
    // The last key byte only moves two entries of the permutation: look far enough.
    EXPECT_NE(keystream(first255, 1024), keystream(first256, 1024));
}

// The keystream generator against the definition written out byte by byte,
// over calls of uneven lengths on one state: each call may start anywhere in
// the table, and the permutation and both indices carry on to the next.
TEST(Pc1, CallsOfAnyLengthContinueTheKeystream) {
    const Bytes key = qvtest::from_hex("0123456789abcdef1032");
    std::uint8_t s[256];
    for (int n = 0; n < 256; ++n) s[n] = static_cast<std::uint8_t>(n);
    // The key schedule: j carries over from step to step and the 10-byte key repeats, so step 10
    // uses key[0] again. The mask keeps j inside the table.
    for (int n = 0, j = 0; n < 256; ++n) {
        j = (j + s[n] + key[n % key.size()]) & 0xFF;
        std::swap(s[n], s[j]);
    }
    Bytes input(5000), want(input.size());
    for (std::size_t n = 0; n < input.size(); ++n) input[n] = static_cast<std::uint8_t>(n * 11 + 5);
    for (std::size_t n = 0, i = 0, j = 0; n < input.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // The swap comes before this lookup, so the sum is taken from the entries in their new
        // places. Their sum can exceed 255 and is masked back into the table.
        want[n] = static_cast<std::uint8_t>(input[n] ^ s[(s[i] + s[j]) & 0xFF]);
    }
    quelvor::Pc1State state;
    quelvor::pc1_setup(state, key.data(), key.size());
    Bytes got(input.size());
    std::size_t at = 0;
    // These lengths add up to 4741, so every one fits in the 5000 bytes. The empty call must leave
    // the state as it was. The call of 255 bytes starts after 213 bytes and so crosses the end of
    // the table.
    for (const std::size_t n : {0u, 1u, 5u, 13u, 16u, 31u, 47u, 100u, 255u, 256u, 1000u, 17u, 3000u})
        if (at + n <= input.size()) {
            EXPECT_EQ(quelvor::pc1_crypt(state, got.data() + at, input.data() + at, n), 0);
            at += n;
        }
    // The remaining 259 bytes, again more than one trip round the table.
    quelvor::pc1_crypt(state, got.data() + at, input.data() + at, input.size() - at);
    EXPECT_EQ(got, want);
    // Equal output alone would not show that the state is right for a further call, so the 256
    // table entries are compared as well.
    EXPECT_EQ(0, std::memcmp(state.s, s, 256)) << "the permutation carries on";
}

TEST(Pc1, BytesErrors) {
    std::uint8_t buf[4] = {1, 2, 3, 4};
    const std::uint8_t key[1] = {7};
    struct Case {
        unsigned char* out;
        const unsigned char* in;
        int32_t length;
        const unsigned char* key;
        int32_t key_length;
        int32_t expect;
    };
    // The row with both a null output and key length 0 expects BAD_PARAM_ERROR, which fixes the
    // order: lengths are judged before pointers. Length 0 with valid pointers is a success that
    // writes nothing.
    const Case cases[] = {
        {buf, buf, -1, key, 1, BAD_PARAM_ERROR},     {buf, buf, 4, key, 0, BAD_PARAM_ERROR},
        {buf, buf, 4, key, -1, BAD_PARAM_ERROR},     {nullptr, buf, 4, key, 0, BAD_PARAM_ERROR},
        {nullptr, buf, 4, key, 1, NULL_ERROR},       {buf, nullptr, 4, key, 1, NULL_ERROR},
        {buf, buf, 4, nullptr, 1, NULL_ERROR},       {buf, buf, 0, key, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PC1_Bytes(c.out, c.in, c.length, c.key, c.key_length), c.expect)
            << "length " << c.length << " key_length " << c.key_length;
        EXPECT_EQ(buf[0], 1);  // nothing was written
    }
}

TEST(Pc1, HexMatchesBytes) {
    const Bytes key = qvtest::from_hex("0102030405060708090a0b0c0d0e0f10");
    const Bytes stream = keystream(key, 16);
    char out[40];
    // The limit of 39 does not count the terminating NUL, so it is the most a 40-byte array can
    // take. The 16 zero bytes of input need 32 characters.
    ASSERT_EQ(PC1_Hex(out, 39, "00000000000000000000000000000000", "0102030405060708090a0b0c0d0e0f10"), 0);
    EXPECT_EQ(std::string(out), qvtest::to_hex(stream, true));
}

TEST(Pc1, HexCases) {
    struct Case {
        int32_t max_chars;
        const char* input;
        const char* key;
        int32_t expect;
        const char* output;  // when it succeeds
    };
    // The limit is cut down to whole bytes: 5 characters leave room for two bytes, so the result
    // is B239, and the call still returns 0. Unlike in PC1_Bytes, a null input or key is
    // BAD_PARAM_ERROR here, the same as an empty one.
    const Case cases[] = {
        {10, "00", "01", 0, nullptr},          // one byte out: two characters
        {10, "000", "01", BAD_FORMAT_ERROR, nullptr},
        {10, "0 00", "01", BAD_FORMAT_ERROR, nullptr},
        {10, "0G", "01", BAD_FORMAT_ERROR, nullptr},
        {10, "00", "0", BAD_FORMAT_ERROR, nullptr},
        {10, "00", "01:", BAD_FORMAT_ERROR, nullptr},
        {10, "", "01", BAD_PARAM_ERROR, nullptr},
        {10, "00", "", BAD_PARAM_ERROR, nullptr},
        {10, nullptr, "01", BAD_PARAM_ERROR, nullptr},
        {10, "00", nullptr, BAD_PARAM_ERROR, nullptr},
        {4, "000000", "0102030405", 0, "B239"},  // 3 bytes, room for 2
        {5, "000000", "0102030405", 0, "B239"},
        {6, "000000", "0102030405", 0, "B23963"},
        {0, "000000", "0102030405", 0, ""},
        // No room even for the NUL: refused before anything else, nothing written.
        {-1, "000000", "0102030405", NULL_ERROR, nullptr},
        {INT32_MIN, "", nullptr, NULL_ERROR, nullptr},
        {6, "00000000", "0102030405", 0, "B23963"},
    };
    for (const Case& c : cases) {
        // The filler shows whether a refused call wrote anything. 16 bytes cover the largest limit
        // in the table, 10 characters and the NUL.
        std::string out(16, 'x');
        EXPECT_EQ(PC1_Hex(out.data(), c.max_chars, c.input, c.key), c.expect)
            << (c.input ? c.input : "(null)") << " / " << (c.key ? c.key : "(null)");
        if (c.expect != 0) {
            EXPECT_EQ(out, std::string(16, 'x'));
        } else if (c.output) {
            // Going through c_str() stops at the NUL, so this also checks that the result is
            // terminated right after the expected characters.
            EXPECT_EQ(std::string(out.c_str()), c.output);
        } else {
            EXPECT_EQ(std::string(out.c_str()).size(), 2u);
        }
    }
    // A null output is reported first, even when the input and key are null too and would give
    // BAD_PARAM_ERROR by themselves.
    EXPECT_EQ(PC1_Hex(nullptr, 10, "00", "01"), NULL_ERROR);
    EXPECT_EQ(PC1_Hex(nullptr, 10, nullptr, nullptr), NULL_ERROR);
}

// ---- PC1_File ----

std::string noise(std::size_t n) {
    std::string s(n, '\0');
    // A xorshift generator with a fixed start, so every run sees the same bytes. The start must
    // not be zero, because shifts and XORs would then yield zero for ever.
    std::uint32_t x = 0x12345678;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

const unsigned char kFileKey[5] = {1, 2, 3, 4, 5};

TEST(Pc1File, MatchesBytesAndTwiceGivesTheInputBack) {
    qvtest::TempDir dir;
    // Empty, short, one buffer exactly, and several buffers with a tail.
    for (std::size_t n : {0u, 1u, 4095u, 4096u, 4097u, 10000u}) {
        const std::string plain = noise(n);
        const std::string in = dir.write("in", plain), out = dir.file("out"), back = dir.file("back");
        ASSERT_EQ(PC1_File(out.c_str(), in.c_str(), kFileKey, 5), 0) << n;
        const std::string cipher = qvtest::read_file(out);
        ASSERT_EQ(cipher.size(), n);
        // The spare byte gives the call a real pointer when n is 0, since data() of an empty
        // vector may be null. The comparison below leaves it out.
        Bytes want(n + 1);
        ASSERT_EQ(PC1_Bytes(want.data(), reinterpret_cast<const unsigned char*>(plain.data()),
                            static_cast<int32_t>(n), kFileKey, 5),
                  0);
        EXPECT_EQ(cipher, std::string(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(n))) << n;
        ASSERT_EQ(PC1_File(back.c_str(), out.c_str(), kFileKey, 5), 0) << n;
        EXPECT_EQ(qvtest::read_file(back), plain) << n;
    }
}

TEST(Pc1File, ReplacesAnExistingOutput) {
    qvtest::TempDir dir;
    // The old output is longer than the new one, so a file that was overwritten but not cut short
    // would keep 5000 bytes instead of 3.
    const std::string in = dir.write("in", "abc"), out = dir.write("out", std::string(5000, 'x'));
    ASSERT_EQ(PC1_File(out.c_str(), in.c_str(), kFileKey, 5), 0);
    EXPECT_EQ(qvtest::read_file(out).size(), 3u);
}

TEST(Pc1File, RefusesToWriteOverItsInput) {
    namespace fs = std::filesystem;
    qvtest::TempDir dir;
    const std::string plain = noise(100);
    const std::string in = dir.write("in", plain);
    fs::create_hard_link(in, dir.file("hard"));
    // Three spellings of one file: the same path, a hard link and a path with an extra dot.
    // Comparing the path strings would catch only the first.
    std::vector<std::string> outs = {in, dir.file("hard"), dir.path() + "/./in"};
    // A symbolic link where the system lets us make one (not under Wine).
    if (qvtest::symbolic_link(in, dir.file("soft"))) outs.push_back(dir.file("soft"));
    for (const std::string& out : outs) {
        EXPECT_EQ(PC1_File(out.c_str(), in.c_str(), kFileKey, 5), BAD_PARAM_ERROR) << out;
        // The input is read back after each refusal, because opening the output for writing before
        // the check would already have emptied it.
        EXPECT_EQ(qvtest::read_file(in), plain) << out;
    }
}

TEST(Pc1File, Errors) {
    qvtest::TempDir dir;
    const std::string in = dir.write("in", "data"), out = dir.file("out");
    const std::string missing = dir.file("missing"), no_dir = dir.file("no/such/out");
    struct Case {
        const char* out;
        const char* in;
        const unsigned char* key;
        int32_t key_length;
        int32_t expect;
    };
    // Null paths count as bad parameters, but a null key is NULL_ERROR. The missing input and the
    // missing output directory tell a failed open from a failed create.
    const Case cases[] = {
        {out.c_str(), in.c_str(), kFileKey, 0, BAD_PARAM_ERROR},
        {out.c_str(), in.c_str(), kFileKey, -5, BAD_PARAM_ERROR},
        {nullptr, in.c_str(), kFileKey, 5, BAD_PARAM_ERROR},
        {out.c_str(), nullptr, kFileKey, 5, BAD_PARAM_ERROR},
        {out.c_str(), in.c_str(), nullptr, 5, NULL_ERROR},
        {out.c_str(), missing.c_str(), kFileKey, 5, OPEN_ERROR},
        {no_dir.c_str(), in.c_str(), kFileKey, 5, CREATE_ERROR},
        // A directory is no input file.
        {out.c_str(), dir.path().c_str(), kFileKey, 5, OPEN_ERROR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PC1_File(c.out, c.in, c.key, c.key_length), c.expect)
            << (c.in ? c.in : "(null)") << " -> " << (c.out ? c.out : "(null)") << " key " << c.key_length;
    // A read that fails is an error, not the end of the input.
    const std::string unreadable = qvtest::unreadable_file();
    // An empty name means there is no such file to try on this system, and the check is left out.
    if (!unreadable.empty()) {
        EXPECT_EQ(PC1_File(out.c_str(), unreadable.c_str(), kFileKey, 5), READ_ERROR);
    }
}

}  // namespace
