// The exported DES, Triple DES, Blowfish and PC1 functions as a caller sees
// them, and the same work in the system's libcrypto for comparison.
#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/des.h>
#include <openssl/rc4.h>

#include <cstdint>
#include <vector>

#include "quelvor.h"

namespace {

// The formula gives a fixed, repeatable buffer with no random source, so the cipher under test and
// its libcrypto counterpart start from equal bytes.
std::vector<unsigned char> message(std::size_t n) {
    std::vector<unsigned char> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<unsigned char>(i * 131 + 7);
    return m;
}

// The array is not const because the casts to DES_cblock* below could not drop a const. DES takes
// bytes 0 to 7, Triple DES 0 to 23, Blowfish and RC4 the first 16. The three 8-byte parts differ
// from one another, so Triple DES does not collapse into single DES.
unsigned char kKey[32] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x23, 0x45, 0x67,
                                0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                0x01, 0x23, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};

void pc1_bytes(benchmark::State& state) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The key goes in with every call and no handle is kept, so any key set-up is part of the
        // measured time.
        benchmark::DoNotOptimize(PC1_Bytes(m.data(), m.data(), static_cast<int32_t>(m.size()), kKey, 16));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void rc4_libcrypto(benchmark::State& state) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The key state is rebuilt on each pass, for two reasons: RC4 advances it while running,
        // and PC1_Bytes is also given its key per call. The set-up does 256 swaps, so at 64 bytes
        // it outweighs the encryption itself.
        RC4_KEY key;
        RC4_set_key(&key, 16, kKey);
        // Each pass XORs the same keystream into the same buffer, so m alternates between the
        // message and its ciphertext.
        RC4(&key, m.size(), m.data(), m.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Streaming Update on one open context, CBC encryption.
template <class Init>
void update(benchmark::State& state, Init init, int32_t (*update_fn)(int32_t, unsigned char*, int32_t)) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    const unsigned char iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The callable hides the differing parameter lists of the Init functions, such as the key
    // length that BLF_Init takes, and leaves only the IV to pass. It runs before the loop, so key
    // set-up is not timed.
    const int32_t h = init(iv);
    for (auto _ : state) {
        benchmark::DoNotOptimize(update_fn(h, m.data(), static_cast<int32_t>(m.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void des_update(benchmark::State& state) {
    update(state, [](const unsigned char* iv) { return DES_Init(kKey, 1, "CBC", iv); }, DES_Update);
}

void tdea_update(benchmark::State& state) {
    update(state, [](const unsigned char* iv) { return TDEA_Init(kKey, 1, "CBC", iv); }, TDEA_Update);
}

void blf_update(benchmark::State& state) {
    // The 16 is the key length in bytes, which Blowfish needs because its key size varies. It must
    // match the length given to BF_set_key in blf_libcrypto.
    update(state, [](const unsigned char* iv) { return BLF_Init(kKey, 16, 1, "CBC", iv); }, BLF_Update);
}

void des_libcrypto(benchmark::State& state) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    DES_key_schedule ks;
    // The unchecked variant expands the key without testing its parity bits or looking for weak
    // keys.
    DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKey), &ks);
    DES_cblock iv = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        // The ncbc form writes the last ciphertext block back into iv, so successive passes chain
        // as one long CBC stream, as Update does on its open context. That is why iv is not const
        // and is set once, outside the loop.
        DES_ncbc_encrypt(m.data(), m.data(), static_cast<long>(m.size()), &ks, &iv, DES_ENCRYPT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void tdea_libcrypto(benchmark::State& state) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    DES_key_schedule k1, k2, k3;
    // The 24-byte key is split into bytes 0 to 7, 8 to 15 and 16 to 23, one schedule for each DES
    // stage.
    DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKey), &k1);
    DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKey + 8), &k2);
    DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKey + 16), &k3);
    DES_cblock iv = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        DES_ede3_cbc_encrypt(m.data(), m.data(), static_cast<long>(m.size()), &k1, &k2, &k3, &iv, DES_ENCRYPT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void blf_libcrypto(benchmark::State& state) {
    auto m = message(static_cast<std::size_t>(state.range(0)));
    BF_KEY key;
    BF_set_key(&key, 16, kKey);
    unsigned char iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        // The iv array is updated in place here too, so each pass carries on from the last block
        // of the one before.
        BF_cbc_encrypt(m.data(), m.data(), static_cast<long>(m.size()), &key, iv, BF_ENCRYPT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// 65536 bytes are 8192 whole blocks of 8 bytes, so CBC is never left with a partial block.
BENCHMARK(des_update)->Arg(65536);
BENCHMARK(des_libcrypto)->Arg(65536);
BENCHMARK(tdea_update)->Arg(65536);
BENCHMARK(tdea_libcrypto)->Arg(65536);
BENCHMARK(blf_update)->Arg(65536);
BENCHMARK(blf_libcrypto)->Arg(65536);
BENCHMARK(pc1_bytes)->Arg(64)->Arg(65536);
BENCHMARK(rc4_libcrypto)->Arg(64)->Arg(65536);

}  // namespace
