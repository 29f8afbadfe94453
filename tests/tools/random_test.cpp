// rand, key, number, seed and rngtest.
#include "tools/cli.hpp"

namespace {

using namespace qvcli;

// Accepts capital digits only, and also an empty string, so callers check the length of the output
// as well.
bool all_hex(const std::string& s) { return s.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

// What a user types at a console prompt: 150 and more changes of key.
std::string typing() {
    // The letters alternate from j, so each differs from the one before: 160 characters give 159
    // changes.
    std::string t;
    for (int i = 0; i < 160; ++i) t += i % 2 ? 'k' : 'j';
    return t;
}

TEST_F(Cli, RandKeyAndNumber) {
    Result r = run({"rand", "-n", "16", "--hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 16 bytes make 32 digits, and the newline makes 33.
    ASSERT_EQ(r.out.size(), 33u) << r.out;
    EXPECT_TRUE(all_hex(r.out.substr(0, 32)));
    // More than one library call's worth, raw, and in hex on one line.
    EXPECT_EQ(run({"rand", "-n", "200000"}).out.size(), 200000u);
    r = run({"rand", "-n", "70000", "-x"});
    ASSERT_EQ(r.out.size(), 140001u);
    EXPECT_TRUE(all_hex(r.out.substr(0, 140000)));
    EXPECT_EQ(run({"rand", "-n", "0"}).out, "");
    // With --console the prompt is written to standard output, ahead of the random digits.
    r = run({"rand", "-n", "8", "-x", "--prompt", "--console"}, typing());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Please hit random keys then Enter until you reach 100%:\n", 0), 0u) << r.out;
    // Counted from the end because the prompt comes first: the last 17 characters are the 16
    // digits of 8 bytes and a newline.
    EXPECT_TRUE(all_hex(r.out.substr(r.out.size() - 17, 16))) << r.out;

    // A DES key has 8 bytes and a TDEA key 24, hence 16 and 48 digits.
    for (auto [kind, digits] : {std::pair{"des", 16u}, std::pair{"tdea", 48u}}) {
        r = run({"key", kind, "--hex"});
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.out.size(), digits + 1) << r.out;
        EXPECT_TRUE(all_hex(r.out.substr(0, digits)));
        // The key has no weak part.
        EXPECT_EQ(run({"deskey", "check", r.out.substr(0, digits)}).status, 0);
    }
    // Without --hex the key is raw, with no newline after it.
    EXPECT_EQ(run({"key", "des"}).out.size(), 8u);

    for (int i = 0; i < 20; ++i) {
        // The lower bound begins with a hyphen and must still be read as a number, not as an
        // option. Both ends belong to the range.
        r = run({"number", "-3", "3"});
        ASSERT_EQ(r.status, 0);
        const int v = std::stoi(r.out);
        EXPECT_TRUE(v >= -3 && v <= 3) << v;
    }
    EXPECT_EQ(run({"number", "7", "7"}).out, "7\n");
}

// A console prompt that standard input ends before full strength (no input,
// or too few changes of key) is a failure that writes nothing and leaves a
// seed file as it was; --eof-ok lets the end of input end it.
TEST_F(Cli, PromptCutShortByTheEndOfInput) {
    const std::string old_seed = noise(64, 21);
    for (const std::string& input : {std::string(), std::string("abab\n"), typing().substr(0, 100)}) {
        write("seed.bin", old_seed);
        for (const char* file : {"seed.bin", "new.bin"}) {
            const Result r = run({"seed", "make", file, "--console"}, input);
            EXPECT_EQ(r.status, 1) << input.size();
            EXPECT_EQ(r.err, std::string("quelvor seed: the prompt ended with standard input, short of full "
                                         "strength; ") + file + " not written (--eof-ok takes it)\n");
        }
        EXPECT_EQ(read("seed.bin"), old_seed);
        EXPECT_FALSE(exists("new.bin"));
        Result r = run({"rand", "-n", "16", "-x", "--prompt", "--console"}, input);
        EXPECT_EQ(r.status, 1) << input.size();
        EXPECT_EQ(r.err, "quelvor rand: the prompt ended with standard input, short of full strength; nothing "
                         "written (--eof-ok takes it)\n");
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "%\n") << "no bytes after the prompt: " << r.out;

        r = run({"seed", "make", "seed.bin", "--console", "--eof-ok"}, input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read("seed.bin").size(), 64u);
        EXPECT_NE(read("seed.bin"), old_seed);
        r = run({"rand", "-n", "16", "-x", "--prompt", "--console", "--eof-ok"}, input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(all_hex(r.out.substr(r.out.size() - 33, 32))) << r.out;
    }
    // Input that reaches full strength needs no option.
    EXPECT_EQ(run({"seed", "make", "new.bin", "--console"}, typing()).status, 0);
    EXPECT_EQ(read("new.bin").size(), 64u);
    expect_refusals({{{"rand", "-n", "4", "--eof-ok"}, 2, "quelvor rand: --eof-ok goes with --prompt"}});
}

TEST_F(Cli, SeedAndRngtest) {
    Result r = run({"seed", "make", "seed.bin", "--console"}, typing());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string made = read("seed.bin");
    ASSERT_EQ(made.size(), 64u);
    r = run({"seed", "update", "seed.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The update rewrites the seed file in place, so a seed is not used twice.
    EXPECT_NE(read("seed.bin"), made);
    // Three bytes are too few for a seed file of 64, and the library's own error text comes
    // through with status 1.
    write("short.bin", "abc");
    r = run({"seed", "update", "short.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quelvor seed: short.bin: PRNG: File read error (PRNG_ERR_FILE_READ)\n");

    // A good generator fails a sample by chance about once in a thousand; allow a retry.
    r = run({"rngtest", "report.txt"});
    // Two chance failures in a row come about once in a million, so a second one counts as real.
    if (r.status != 0) r = run({"rngtest", "report.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "FIPS140-2 test passed\n");
    // A result of 0 from rfind means that the report begins with this text; what follows "at " is
    // not compared.
    EXPECT_EQ(read("report.txt").rfind("FIPS140-2 test for 20000 bits (2500 bytes) at ", 0), 0u);

    expect_refusals({
        {{"rand"}, 2, "the number of bytes (-n BYTES) is missing"},
        {{"rand", "-n", "x"}, 2, "quelvor rand: -n: not a number: 'x'"},
        {{"rand", "-n", "4", "--console"}, 2, "--console goes with --prompt"},
        {{"rand", "-n", "4", "--frob"}, 2, "unknown option --frob"},
        {{"key", "aes"}, 2, "unknown kind of key 'aes'"},
        {{"number", "5", "1"}, 2, "HIGH is below LOW"},
        {{"seed", "grow", "f"}, 2, "unknown action 'grow'"},
        {{"rngtest", "a", "b"}, 2, "too many operands"},
    });
}

}  // namespace
