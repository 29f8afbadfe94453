// The platform layer: clocks, paths, text-mode input files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

namespace pf = quelvor::platform;

std::string read_all(const std::string& path, bool text, size_t chunk) {
    pf::InputFile f(path.c_str(), text);
    EXPECT_TRUE(f.is_open());
    std::string out;
    uint8_t buf[64];
    for (;;) {
        const size_t n = f.read(buf, chunk);
        if (n == 0) break;
        out.append(reinterpret_cast<char*>(buf), n);
    }
    EXPECT_FALSE(f.failed());
    return out;
}

TEST(InputFile, TextModeFoldsCrLfAndStopsAtCtrlZ) {
    qvtest::TempDir dir;
    struct Case {
        std::string raw, text;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\r", "a\rb\r"},          // a lone CR stays
        {"\r\r\n\n", "\r\n\n"},
        {"abc\x1a" "def", "abc"},      // 0x1A ends the data
        {"", ""},
        {std::string(100, '\r') + "\n", std::string(99, '\r') + "\n"},
    };
    for (const Case& c : cases) {
        const std::string p = dir.write("f", c.raw);
        // Every chunk size, so that a CR at the end of one chunk meets its LF in the next.
        for (size_t chunk : {1u, 2u, 3u, 7u, 64u}) {
            EXPECT_EQ(read_all(p, true, chunk), c.text) << "chunk " << chunk;
            EXPECT_EQ(read_all(p, false, chunk), c.raw) << "binary, chunk " << chunk;
        }
    }
}

TEST(InputFile, MissingFileAndDirectory) {
    pf::InputFile missing("/nonexistent/file", false);
    EXPECT_FALSE(missing.is_open());
    pf::InputFile none(nullptr, false);
    EXPECT_FALSE(none.is_open());
    // A directory does not open as an input file (and so cannot pass for an
    // empty one).
    qvtest::TempDir dir;
    pf::InputFile d(dir.path().c_str(), false);
    EXPECT_FALSE(d.is_open());
}

TEST(Clocks, SystemTimeIsSince1601) {
    const uint64_t t = pf::system_time_100ns();
    const int64_t unix_now = pf::calendar_seconds();
    EXPECT_NEAR(static_cast<double>(t / 10000000ull - 11644473600ull), static_cast<double>(unix_now), 2.0);
    const uint32_t a = pf::ms_since_load();
    EXPECT_LE(a, pf::ms_since_load());
}

TEST(Paths, ExecutableDirEndsWithTheSeparator) {
    char dir[pf::kPathMax];
    ASSERT_TRUE(pf::executable_dir(dir, sizeof dir));
    EXPECT_EQ(dir[std::strlen(dir) - 1], pf::kDirSeparator);
    char tiny[4];
    EXPECT_FALSE(pf::executable_dir(tiny, sizeof tiny));
    EXPECT_NE(std::strlen(pf::module_path()), 0u);
}

}  // namespace

namespace {

// Output files are checked against their input by identity, not by name.
TEST(SameFile, NamesOfOneFileThroughLinks) {
    namespace fs = std::filesystem;
    qvtest::TempDir dir;
    const std::string a = dir.write("a", "one"), b = dir.write("b", "one");
    fs::create_hard_link(a, dir.file("hard"));
    fs::create_directory(dir.file("sub"));
    struct Case {
        std::string x, y;
        bool same;
    };
    std::vector<Case> cases = {
        {a, a, true},
        {a, dir.file("hard"), true},
        {dir.file("sub/../a"), a, true},
        {a, b, false},           // equal contents are not the same file
        {a, dir.file("missing"), false},
        {dir.file("missing"), dir.file("missing"), false},
    };
    // Symbolic links where the system lets us make one (Windows asks for a
    // privilege or its developer mode, and Wine makes none).
    if (qvtest::symbolic_link(a, dir.file("soft"))) cases.push_back({dir.file("soft"), a, true});
    for (const auto& c : cases) EXPECT_EQ(pf::same_file(c.x.c_str(), c.y.c_str()), c.same) << c.x << " / " << c.y;
    EXPECT_FALSE(pf::same_file(nullptr, a.c_str()));
}

TEST(OutputFile, WritesAndRemoves) {
    qvtest::TempDir dir;
    const std::string name = dir.write("f", "old contents");
    {
        pf::OutputFile out(name.c_str());
        ASSERT_TRUE(out.is_open());
        EXPECT_TRUE(out.write(reinterpret_cast<const uint8_t*>("new"), 3));
        EXPECT_TRUE(out.close());
        EXPECT_FALSE(out.close());
    }
    EXPECT_EQ(qvtest::read_file(name), "new");
    EXPECT_TRUE(pf::file_remove(name.c_str()));
    EXPECT_TRUE(pf::file_remove(name.c_str())) << "a missing file counts as removed";
    std::filesystem::create_directory(dir.file("sub"));
    EXPECT_FALSE(pf::file_remove(dir.file("sub").c_str())) << "a directory is no file to remove";
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub")));
    EXPECT_FALSE(pf::OutputFile(dir.file("no/such/dir").c_str()).is_open());
}

}  // namespace
