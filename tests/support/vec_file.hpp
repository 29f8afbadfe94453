// Reader for test-vector files.
//
//   # comment
//   [Section]
//   Key = 00112233
//   In  = ...
//   (blank line ends a record)
//
// A value may also be a quoted string ("abc"), which is taken as its bytes.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace qvtest {

struct VecRecord {
    std::string file;
    int line = 0;
    std::string section;
    std::map<std::string, std::string> fields;

    bool has(const std::string& key) const { return fields.count(key) != 0; }
    const std::string& text(const std::string& key) const;  // raw value
    std::vector<std::uint8_t> bytes(const std::string& key) const;  // hex or "quoted"
    long long number(const std::string& key) const;
    std::string where() const { return file + ":" + std::to_string(line); }
};

// Loads tests/data/<relative>; a missing file fails the calling test.
std::vector<VecRecord> load_vec(const std::string& relative);

std::vector<std::uint8_t> from_hex(const std::string& hex);
std::string to_hex(const std::uint8_t* data, std::size_t n, bool upper = false);
inline std::string to_hex(const std::vector<std::uint8_t>& v, bool upper = false) {
    return to_hex(v.data(), v.size(), upper);
}

// n bytes from the generator (one draw a byte, its low eight bits).
inline std::vector<std::uint8_t> random_bytes(std::mt19937& rng, std::size_t n) {
    std::vector<std::uint8_t> b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// A fresh empty directory under the system's temporary directory, removed with
// its files when the object goes.
class TempDir {
public:
    TempDir();
    // A directory of this fixed name, emptied first. A death test's child that
    // runs the test again from its start (as on Windows) then writes into the
    // same directory that the parent reads afterwards.
    explicit TempDir(const std::string& fixed_name);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to a file in the directory and returns its path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

std::string read_file(const std::string& path);

}  // namespace qvtest
