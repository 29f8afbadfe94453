// One small traits struct per digest core, so that HMAC, the digest families,
// the option table and PBKDF2 are each written once over any digest.
#pragma once
#include <cstddef>
#include <cstdint>

#include "digest/md2.hpp"
#include "digest/md5.hpp"
#include "digest/rmd160.hpp"
#include "digest/sha1.hpp"
#include "digest/sha256.hpp"
#include "digest/sha512.hpp"

namespace quelvor {

// Room for the context of any digest, for code that picks the digest at run
// time. Each traits struct names its member.
union DigestContext {
    Sha1Context sha1;
    Md5Context md5;
    Md2Context md2;
    Sha256Context sha256;
    Sha512Context sha512;
    Rmd160Context rmd160;
};

// The longest digest and the longest HMAC block of all cores.
inline constexpr std::size_t kMaxDigestSize = 64;
inline constexpr std::size_t kMaxDigestBlock = 128;

// A traits struct provides:
//   Context, kSize (digest bytes), kBlock (HMAC block bytes),
//   init(Context&), update(Context&, const void*, size_t), final(uint8_t*, Context&),
//   member (the DigestContext member that holds its Context).
struct Sha1Traits {
    using Context = Sha1Context;
    static constexpr std::size_t kSize = 20;
    static constexpr std::size_t kBlock = 64;
    static constexpr Context DigestContext::*member = &DigestContext::sha1;
    static void init(Context& c) { sha1_init(c); }
    static void update(Context& c, const void* d, std::size_t n) { sha1_update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { sha1_final(out, c); }
};

struct Md5Traits {
    using Context = Md5Context;
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kBlock = 64;
    static constexpr Context DigestContext::*member = &DigestContext::md5;
    static void init(Context& c) { md5_init(c); }
    static void update(Context& c, const void* d, std::size_t n) { md5_update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { md5_final(out, c); }
};

// MD2 is offered for digests only; its block is given for completeness.
struct Md2Traits {
    using Context = Md2Context;
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kBlock = 16;
    static constexpr Context DigestContext::*member = &DigestContext::md2;
    static void init(Context& c) { md2_init(c); }
    static void update(Context& c, const void* d, std::size_t n) { md2_update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { md2_final(out, c); }
};

struct Sha256Traits {
    using Context = Sha256Context;
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kBlock = 64;
    static constexpr Context DigestContext::*member = &DigestContext::sha256;
    static void init(Context& c) { sha256_init(c); }
    static void update(Context& c, const void* d, std::size_t n) { sha256_update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { sha256_final(out, c); }
};

struct Sha224Traits {
    using Context = Sha256Context;
    static constexpr std::size_t kSize = 28;
    static constexpr std::size_t kBlock = 64;
    static constexpr Context DigestContext::*member = &DigestContext::sha256;
    static void init(Context& c) { sha224_init(c); }
    static void update(Context& c, const void* d, std::size_t n) { sha224_update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { sha224_final(out, c); }
};

struct Sha512Traits {
    using Context = Sha512Context;
    static constexpr std::size_t kSize = 64;
    static constexpr std::size_t kBlock = 128;
    static constexpr Context DigestContext::*member = &DigestContext::sha512;
    static void init(Context& c) { sha512_init(c); }
    static void update(Context& c, const void* d, std::size_t n) { sha512_update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { sha512_final(out, c); }
};

struct Sha384Traits {
    using Context = Sha512Context;
    static constexpr std::size_t kSize = 48;
    static constexpr std::size_t kBlock = 128;
    static constexpr Context DigestContext::*member = &DigestContext::sha512;
    static void init(Context& c) { sha384_init(c); }
    static void update(Context& c, const void* d, std::size_t n) { sha384_update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { sha384_final(out, c); }
};

struct Rmd160Traits {
    using Context = Rmd160Context;
    static constexpr std::size_t kSize = 20;
    static constexpr std::size_t kBlock = 64;
    static constexpr Context DigestContext::*member = &DigestContext::rmd160;
    static void init(Context& c) { rmd160_init(c); }
    static void update(Context& c, const void* d, std::size_t n) { rmd160_update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { rmd160_final(out, c); }
};

}  // namespace quelvor
