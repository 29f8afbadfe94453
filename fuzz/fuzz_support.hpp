// What the fuzz targets share: a stop that names the broken invariant, buffers
// of exactly the size passed (so ASan sees one byte too far), a canary to prove
// that a failed call wrote nothing, and hex without the library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace qvfuzz {

[[noreturn]] inline void broken(const char* what, int line) {
    std::fprintf(stderr, "invariant broken (line %d): %s\n", line, what);
    std::abort();
}

#define QV_CHECK(cond)                                 \
    do {                                               \
        if (!(cond)) ::qvfuzz::broken(#cond, __LINE__); \
    } while (0)

inline constexpr std::uint8_t kCanary = 0xA5;

// n bytes on the heap, exactly, filled with the canary (an empty one is a
// pointer to no accessible byte at all).
class Exact {
public:
    explicit Exact(std::size_t n, std::uint8_t fill = kCanary) : n_(n), p_(new std::uint8_t[n]) {
        if (n) std::memset(p_, fill, n);
    }
    Exact(const std::uint8_t* src, std::size_t n) : Exact(n) {
        if (n) std::memcpy(p_, src, n);
    }
    Exact(const std::vector<std::uint8_t>& v) : Exact(v.data(), v.size()) {}
    ~Exact() { delete[] p_; }
    Exact(const Exact& o) : Exact(o.p_, o.n_) {}
    Exact& operator=(const Exact&) = delete;
    std::uint8_t* data() { return p_; }
    const std::uint8_t* data() const { return p_; }
    char* chars() { return reinterpret_cast<char*>(p_); }
    const char* chars() const { return reinterpret_cast<const char*>(p_); }
    std::size_t size() const { return n_; }
    std::int32_t len() const { return static_cast<std::int32_t>(n_); }
    bool all(std::uint8_t v, std::size_t from = 0) const {
        for (std::size_t i = from; i < n_; ++i)
            if (p_[i] != v) return false;
        return true;
    }
    bool same(const std::uint8_t* q, std::size_t n) const { return n == n_ && (n == 0 || std::memcmp(p_, q, n) == 0); }
    bool same(const Exact& o) const { return same(o.p_, o.n_); }

private:
    std::size_t n_;
    std::uint8_t* p_;
};

// A NUL-terminated text in a buffer of exactly its length + 1.
inline Exact text(const std::string& s) {
    Exact e(s.size() + 1);
    std::memcpy(e.data(), s.c_str(), s.size() + 1);
    return e;
}

inline std::string hex_of(const std::uint8_t* p, std::size_t n, bool upper = true) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The pointer, or now and then a null one in its place.
template <class T>
T* or_null(FuzzedDataProvider& in, T* p) {
    return in.ConsumeIntegralInRange(0, 31) == 0 ? nullptr : p;
}

// The rest of the input as two texts: up to the first NUL, and from there to
// the next one (empty when there is no NUL).
inline std::pair<std::string, std::string> two_texts(FuzzedDataProvider& in) {
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const std::size_t cut = rest.find('\0');
    std::string second = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    second.resize(second.find('\0') == std::string::npos ? second.size() : second.find('\0'));
    return {rest.substr(0, cut), second};
}

// Decodes a text of hex digits only, an even number of them; false otherwise.
inline bool strict_hex(const std::string& t, std::vector<std::uint8_t>& out) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    if (t.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < t.size(); i += 2) {
        const int hi = digit(t[i]), lo = digit(t[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

inline std::vector<std::uint8_t> bytes(FuzzedDataProvider& in, std::size_t most) {
    return in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, most));
}

// A length the caller could pass for a buffer of n bytes: n itself mostly,
// else a boundary or a hostile value that does not promise more room than
// the buffer has.
inline std::int32_t length_for(FuzzedDataProvider& in, std::size_t n) {
    const std::int32_t real = static_cast<std::int32_t>(n);
    switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: return 0;
        case 1: return -1;
        case 2: return INT32_MIN;
        case 3: return real > 0 ? real - 1 : real;
        case 4: return -real;
        case 5: return real > 0 ? in.ConsumeIntegralInRange<std::int32_t>(0, real) : real;
        default: return real;
    }
}

}  // namespace qvfuzz
