// Seed files: creating, reseeding from and rewriting them, and their errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "quelvor.h"
#include "rng/generator.hpp"
#include "rng/random.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using qvtest::read_file;
using qvtest::TempDir;

// Exercises seed files in temporary directories: creating one, reseeding the thread's generator
// from it while rewriting it, and the error codes when that cannot be done. A seed file is exactly
// 64 bytes long. Both RNG_UpdateSeedFile and RNG_Initialize must replace its contents, so that the
// same seed is not used twice, and the thread's reseed counter shows that the file really was
// taken in.
TEST(SeedFile, CreateThenUpdateRewritesAllSixtyFourBytes) {
    TempDir dir;
    const std::string name = dir.file("seed");
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), "typed", 5), 0);
    const std::string first = read_file(name);
    ASSERT_EQ(first.size(), 64u);

    // A reference, not a copy, so the counter read in the loop is the one each update has just
    // changed.
    quelvor::GeneratorState& g = quelvor::rng_thread_state();
    for (auto update : {+[](const char* n) { return RNG_UpdateSeedFile(n, 0); },
                        +[](const char* n) { return RNG_Initialize(n, 0); }}) {
        const std::string before = read_file(name);
        ASSERT_EQ(update(name.c_str()), 0);
        const std::string after = read_file(name);
        EXPECT_EQ(after.size(), 64u);
        EXPECT_NE(after, before);
        // Reseeded from the file (counter 1), then one request (2 more).
        EXPECT_EQ(g.reseed_counter, 3u);
    }
    // Creating over an existing, longer file leaves exactly the new 64 bytes.
    dir.write("seed", std::string(100, 'x'));
    // If the old file were not cut short, 36 of its 100 bytes would remain after the new ones.
    ASSERT_EQ(quelvor::seed_file_create(name.c_str(), nullptr, 0), 0);
    EXPECT_EQ(read_file(name).size(), 64u);
}

// The calls run in order while the table is built, so the checks on the files at the end see the
// effect of all of them. Each expected code is the negated constant. For RNG_Initialize the
// options matter: with 1, a null name is a bad parameter and an empty one fails at opening, while
// with 0 both count as missing.
TEST(SeedFile, Errors) {
    TempDir dir;
    // One byte less than a seed file needs, so reading it must fail.
    const std::string short_file = dir.write("short", std::string(63, 's'));
    const std::string missing = dir.file("missing");
    struct Case {
        const char* what;
        std::int32_t got, want;
    } const cases[] = {
        {"update: short file", RNG_UpdateSeedFile(short_file.c_str(), 0), -PRNG_ERR_FILE_READ},
        {"update: missing file", RNG_UpdateSeedFile(missing.c_str(), 0), -PRNG_ERR_FILE_OPEN},
        {"update: empty name", RNG_UpdateSeedFile("", 0), -MISSING_POINTER_CODE},
        {"update: null name", RNG_UpdateSeedFile(nullptr, 1), -MISSING_POINTER_CODE},
        {"initialize: null name, options 0", RNG_Initialize(nullptr, 0), -MISSING_POINTER_CODE},
        {"initialize: empty name, options 0", RNG_Initialize("", 0), -MISSING_POINTER_CODE},
        {"initialize: null name, options 1", RNG_Initialize(nullptr, 1), -PRNG_ERR_BADPARAM},
        {"initialize: empty name, options 1", RNG_Initialize("", 1), -PRNG_ERR_FILE_OPEN},
        {"initialize: missing file", RNG_Initialize(missing.c_str(), 0), -PRNG_ERR_FILE_OPEN},
        {"make: empty name", RNG_MakeSeedFile("", nullptr, 0), -MISSING_POINTER_CODE},
        {"make: null name", RNG_MakeSeedFile(nullptr, nullptr, 0), -MISSING_POINTER_CODE},
        {"create: no such directory",
         quelvor::seed_file_create(dir.file("no/such/dir").c_str(), nullptr, 0), -PRNG_ERR_FILE_CREATE},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(read_file(short_file), std::string(63, 's')) << "a failed update leaves the file as it was";
    EXPECT_FALSE(qvtest::path_exists(missing)) << "a missing file is not created";
}

// A seed file is a regular file of its own name. A directory, or a link in
// its place, is refused with the open error of each function, and the link's
// target stays as it was.
TEST(SeedFile, OnlyARegularFileOfItsOwnNameIsASeedFile) {
    TempDir dir;
    const std::string sub = dir.file("sub");
    ASSERT_TRUE(std::filesystem::create_directory(sub));
    const std::string target = dir.write("target", std::string(64, 't'));
    const std::string link = dir.file("link");
    const bool have_link = qvtest::symbolic_link(target, link);
    const std::string dangling = dir.file("dangling");
    const bool have_dangling = qvtest::symbolic_link(dir.file("nothing-here"), dangling);
    struct Case {
        const char* what;
        std::string name;
        bool usable;
    } const cases[] = {
        {"a directory", sub, true},
        {"a link to a seed file", link, have_link},
        {"a link to nothing", dangling, have_dangling},
    };
    for (const Case& c : cases) {
        if (!c.usable) {
            std::printf("left out: %s (no symbolic links here)\n", c.what);
            continue;
        }
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RNG_UpdateSeedFile(c.name.c_str(), 0), -PRNG_ERR_FILE_OPEN);
        EXPECT_EQ(RNG_Initialize(c.name.c_str(), 0), -PRNG_ERR_FILE_OPEN);
        EXPECT_EQ(quelvor::seed_file_create(c.name.c_str(), nullptr, 0), -PRNG_ERR_FILE_CREATE);
    }
    EXPECT_EQ(read_file(target), std::string(64, 't')) << "a link's target is not written";
    EXPECT_FALSE(qvtest::path_exists(dir.file("nothing-here"))) << "nor created";
}

}  // namespace
