// The quelvor command-line tool as a user runs it: each command in a fresh
// directory, with its standard input, output, error and exit status checked.
#pragma once

#include <gtest/gtest.h>

#include "support/os.hpp"
#include "support/vec_file.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qvcli {

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Deterministic bytes of every value, for binary round trips.
inline std::string noise(std::size_t n, std::uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed >> 24);
    }
    return s;
}

inline std::string hex(const std::string& bytes, bool upper = false) {
    return qvtest::to_hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), upper);
}

inline std::string unhex(const std::string& text) {
    const auto v = qvtest::from_hex(text);
    return std::string(v.begin(), v.end());
}

// The records of one section of tests/data/tools/cli.vec.
inline std::vector<qvtest::VecRecord> section(const std::string& name) {
    std::vector<qvtest::VecRecord> out;
    for (const auto& r : qvtest::load_vec("tools/cli.vec"))
        if (r.section == name) out.push_back(r);
    return out;
}

// A command line that must fail: its exit status and a piece of standard error.
struct Refusal {
    std::vector<std::string> args;
    int status;
    std::string err;
};

class Cli : public ::testing::Test {
protected:
    qvtest::TempDir dir;

    // Runs the tool in the temporary directory. Standard input is `input`, or
    // empty; standard output goes to a file, or to `stdout_path` when given.
    Result run(const std::vector<std::string>& args, const std::string& input = "",
               const char* stdout_path = nullptr) {
        const std::string in = dir.write(".stdin", input);
        const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
        Result r;
        r.status = qvtest::run_program(QUELVOR_TOOL_PATH, args, dir.path(), in, stdout_path ? stdout_path : out, err);
        if (r.status < 0) {
            ADD_FAILURE() << "cannot start " << QUELVOR_TOOL_PATH;
            return r;
        }
        if (!stdout_path) r.out = qvtest::read_file(out);
        r.err = qvtest::read_file(err);
        for (const std::string& f : {in, out, err}) std::remove(f.c_str());
        return r;
    }

    std::string write(const std::string& name, const std::string& content) { return dir.write(name, content); }
    std::string read(const std::string& name) { return qvtest::read_file(dir.file(name)); }
    bool exists(const std::string& name) { return qvtest::path_exists(dir.file(name)); }

    // Each case fails as it says, and writes nothing to standard output.
    void expect_refusals(const std::vector<Refusal>& cases, const std::string& input = "") {
        for (const Refusal& c : cases) {
            const Result r = run(c.args, input);
            EXPECT_EQ(r.status, c.status) << c.err;
            EXPECT_EQ(r.out, "") << c.err;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << "expected \"" << c.err << "\" in: " << r.err;
        }
    }
};

}  // namespace qvcli
