// The side-by-side benchmark: each row of the table is one piece of work done
// through Quelvor's exported functions and the same work done through OpenSSL's
// EVP interface and, where it has the algorithm, through libgcrypt, measured in
// the same run.
//
// A row is added with one call of add_row (rows.cpp) from two or three Sides. A Side
// sets up its buffers, keys and handles and returns a Prepared: `op` does the
// work once (it is what the timing loop calls), `output` reads back what the
// first op wrote. Before anything is timed, every row runs each side's op once
// and compares the two outputs: a row whose sides disagree (a wrong mode, a
// wrong parameter, an export that is only a placeholder) is reported as such
// and never timed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvbench {

using Bytes = std::vector<std::uint8_t>;

struct Prepared {
    std::function<void()> op;
    // The bytes the first op wrote (empty when the op failed). A row whose
    // output cannot match, such as random bytes, leaves it unset on both sides.
    std::function<Bytes()> output;
};

using Side = std::function<Prepared()>;

enum class Unit { bytes, calls };

struct RowSpec {
    std::string algorithm;   // "SHA-256", "HMAC-SHA-256", "AES-128-CBC encrypt"
    std::string size;        // "16 KiB", "64 B", "10000 it, 32 B"
    double work_per_op;      // bytes per op (Unit::bytes) or 1 (Unit::calls)
    Unit unit = Unit::bytes;
    double target = 1.0;     // the ratio ours / OpenSSL to reach; 0: only reported
    int threads = 1;         // threads running the op at once, each with its own Side
    // With threads > 1: the least ratio of our rate to that of the row of the
    // same algorithm and size with one thread (0: none asked for).
    double scaling_target = 0;
    double gcrypt_target = 0;  // the ratio ours / libgcrypt to reach; 0: only reported
};

// The libgcrypt side may be left empty (a row libgcrypt has no counterpart for).
void add_row(const RowSpec& spec, Side ours, Side openssl, Side libgcrypt = {});

// A deterministic message of n bytes.
Bytes message(std::size_t n);

// Owns an OpenSSL (or any C) object and frees it with the given function.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

// Exits with a message when an OpenSSL set-up step fails; the benchmark
// cannot compare anything then.
void require(bool ok, const char* what);

// OpenSSL's side of a MAC row: EVP_MAC of type `mac` ("HMAC", "CMAC") with one
// string parameter naming the digest or cipher, over n bytes; the key goes to
// every EVP_MAC_init, as it goes to every MAC_Bytes.
Side openssl_mac(const char* mac, const char* param, const char* value, const unsigned char* key,
                 std::size_t key_len, std::size_t n);

}  // namespace qvbench
