/*
 * Reads test-vector files into records, converts between hex and bytes, and keeps scratch
 * directories for tests. load_vec gathers fields into a current record, which a blank line, a
 * section header or the end of the file closes. The record's accessors all go through text, which
 * throws with the file and line when a field is absent. A file that cannot be opened or a line
 * that is not a field is instead reported as a test failure, without an exception.
 */
#include "support/vec_file.hpp"

#include "support/os.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qvtest {

namespace {

// Strips the carriage return too, so a file with CRLF line ends parses the same where getline
// leaves it in the line.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

const std::string& VecRecord::text(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) throw std::runtime_error(where() + ": no field " + key);
    return it->second;
}

std::vector<std::uint8_t> VecRecord::bytes(const std::string& key) const {
    const std::string& v = text(key);
    // The size test keeps a lone quote from serving as both ends. The bytes between the quotes are
    // taken as they are, with no escapes: "abc" gives 61 62 63.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return std::vector<std::uint8_t>(v.begin() + 1, v.end() - 1);
    return from_hex(v);
}

// Base 0 lets the prefix choose: 0x10 is 16, 010 is 8 and 10 is 10. Text that does not start with
// a number throws.
long long VecRecord::number(const std::string& key) const { return std::stoll(text(key), nullptr, 0); }

std::vector<VecRecord> load_vec(const std::string& relative) {
    const std::string path = std::string(QUELVOR_TEST_DATA) + "/" + relative;
    std::ifstream in(path);
    std::vector<VecRecord> out;
    if (!in) {
        ADD_FAILURE() << "cannot open test vectors " << path;
        return out;
    }
    std::string section, line;
    VecRecord cur;
    int n = 0;
    auto flush = [&] {
        // A record without fields is not stored, so repeated blank lines or a header after a blank
        // line add nothing.
        if (!cur.fields.empty()) out.push_back(cur);
        cur = VecRecord{};
    };
    while (std::getline(in, line)) {
        ++n;
        const std::string t = trim(line);
        if (t.empty()) {
            flush();
            continue;
        }
        // Skipped without a flush, so a comment may stand between the fields of one record.
        if (t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            flush();
            section = t.substr(1, t.size() - 2);
            continue;
        }
        const auto eq = t.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << path << ":" << n << ": not a field: " << t;
            continue;
        }
        // The first field fixes the record's position, so where() names that line and not the one
        // that closed the record.
        if (cur.fields.empty()) {
            cur.file = relative;
            cur.line = n;
            cur.section = section;
        }
        // Splits at the first '=', so a value may contain more of them. A key repeated within a
        // record keeps its last value.
        cur.fields[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
    }
    flush();
    return out;
}

std::vector<std::uint8_t> from_hex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int hi = -1;
    for (char c : hex) {
        const int v = val(c);
        // Characters that are not hex digits are skipped, even between the two halves of a byte:
        // "01 2f" gives 01 2f. A digit left without a partner at the end adds no byte.
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    return out;
}

std::string to_hex(const std::uint8_t* data, std::size_t n, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

TempDir::TempDir() : path_(make_temp_dir()) {}

TempDir::TempDir(const std::string& fixed_name)
    : path_((std::filesystem::temp_directory_path() / ("quelvor-test-" + fixed_name)).string()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Entries cannot be removed from a directory its owner may not write to, so the permissions
    // come back first. The error codes keep both calls from throwing out of a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string p = file(name);
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace qvtest
