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
template <class C, std::size_t Size, std::size_t Block, void (*Init)(C&),
          void (*Update)(C&, const void*, std::size_t), void (*Final)(std::uint8_t*, C&),
          C DigestContext::*Member>
struct DigestTraits {
    using Context = C;
    static constexpr std::size_t kSize = Size;
    static constexpr std::size_t kBlock = Block;
    static constexpr Context DigestContext::*member = Member;
    static void init(Context& c) { Init(c); }
    static void update(Context& c, const void* d, std::size_t n) { Update(c, d, n); }
    static void final(std::uint8_t* out, Context& c) { Final(out, c); }
};

using Sha1Traits = DigestTraits<Sha1Context, 20, 64, sha1_init, sha1_update, sha1_final, &DigestContext::sha1>;
using Md5Traits = DigestTraits<Md5Context, 16, 64, md5_init, md5_update, md5_final, &DigestContext::md5>;
// MD2 is offered for digests only; its block is given for completeness.
using Md2Traits = DigestTraits<Md2Context, 16, 16, md2_init, md2_update, md2_final, &DigestContext::md2>;
using Sha256Traits =
    DigestTraits<Sha256Context, 32, 64, sha256_init, sha256_update, sha256_final, &DigestContext::sha256>;
using Sha224Traits =
    DigestTraits<Sha256Context, 28, 64, sha224_init, sha224_update, sha224_final, &DigestContext::sha256>;
using Sha512Traits =
    DigestTraits<Sha512Context, 64, 128, sha512_init, sha512_update, sha512_final, &DigestContext::sha512>;
using Sha384Traits =
    DigestTraits<Sha512Context, 48, 128, sha384_init, sha384_update, sha384_final, &DigestContext::sha512>;
using Rmd160Traits =
    DigestTraits<Rmd160Context, 20, 64, rmd160_init, rmd160_update, rmd160_final, &DigestContext::rmd160>;

}  // namespace quelvor
