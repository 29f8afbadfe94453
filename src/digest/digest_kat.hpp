// The known-answer test loop of the digest cores' self-tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quelvor {

template <std::size_t N>
struct DigestKat {
    const char* message;  // hashed without its terminating zero
    std::uint8_t digest[N];
};

// Hashes each message in a fresh context and compares the N-byte result: 0 when
// every one matches, 1 otherwise.
template <typename Context, std::size_t N, std::size_t Count>
int run_digest_kats(const DigestKat<N> (&kats)[Count], void (*init)(Context&),
                    void (*update)(Context&, const void*, std::size_t), void (*finish)(std::uint8_t*, Context&)) {
    int failed = 0;
    for (const DigestKat<N>& kat : kats) {
        Context ctx;
        std::uint8_t out[N];
        init(ctx);
        update(ctx, kat.message, std::strlen(kat.message));
        finish(out, ctx);
        failed |= std::memcmp(out, kat.digest, N) != 0;
    }
    return failed;
}

}  // namespace quelvor
