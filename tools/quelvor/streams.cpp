// Streaming digests and HMAC over the library's digest cores, and CMAC over
// the library's exported CBC mode.
#include "streams.hpp"

#include <cstring>

#include "digest/digest_traits.hpp"
#include "digest/hmac.hpp"
#include "err/memory.hpp"

// The digest cores compiled into the tool clear their state through this;
// it is the library's own wipe, through its export. A program that links the
// tool's commands with the static library has the cores and their wipe from
// there.
#ifndef QUELVOR_STATIC
void* quelvor::wipe_bytes(void* p, std::size_t n) {
    qvtool::wipe(p, n);
    return p;
}
#endif

namespace qvtool {

namespace {

template <class D>
class DigestImpl final : public Stream {
public:
    DigestImpl() { D::init(ctx_); }
    ~DigestImpl() override { wipe(&ctx_, sizeof ctx_); }
    void update(const unsigned char* data, std::size_t n) override { D::update(ctx_, data, n); }
    void finish(unsigned char* out) override { D::final(out, ctx_); }  // final wipes the context
    std::size_t size() const override { return D::kSize; }

private:
    typename D::Context ctx_{};
};

template <class D>
class HmacImpl final : public Stream {
public:
    HmacImpl(const unsigned char* key, std::size_t n) {
        quelvor::hmac_key_setup<D>(key_, key, n);
        inner_ = key_.inner.*D::member;
    }
    ~HmacImpl() override {
        wipe(&key_, sizeof key_);
        wipe(&inner_, sizeof inner_);
    }
    void update(const unsigned char* data, std::size_t n) override { D::update(inner_, data, n); }
    void finish(unsigned char* out) override {
        unsigned char inner_digest[D::kSize];
        D::final(inner_digest, inner_);
        typename D::Context outer = key_.outer.*D::member;
        D::update(outer, inner_digest, sizeof inner_digest);
        D::final(out, outer);
        wipe(inner_digest, sizeof inner_digest);
        wipe(&key_, sizeof key_);
    }
    std::size_t size() const override { return D::kSize; }

private:
    quelvor::HmacKey key_{};
    typename D::Context inner_{};
};

template <template <class> class Impl, class... A>
std::unique_ptr<Stream> by_option(uint32_t option, A... a) {
    using namespace quelvor;
    switch (option) {
        case OPT_HASH_SHA1: return std::make_unique<Impl<Sha1Traits>>(a...);
        case OPT_HASH_MD5: return std::make_unique<Impl<Md5Traits>>(a...);
        case OPT_HASH_MD2: return std::make_unique<Impl<Md2Traits>>(a...);
        case OPT_HASH_SHA256: return std::make_unique<Impl<Sha256Traits>>(a...);
        case OPT_HASH_SHA384: return std::make_unique<Impl<Sha384Traits>>(a...);
        case OPT_HASH_SHA512: return std::make_unique<Impl<Sha512Traits>>(a...);
        case OPT_HASH_SHA224: return std::make_unique<Impl<Sha224Traits>>(a...);
        case OPT_HASH_RMD160: return std::make_unique<Impl<Rmd160Traits>>(a...);
        default: return nullptr;
    }
}

// The exported block cipher a CMAC runs on: ECB for the subkeys, CBC with a
// zero IV for the chain, which is the last ciphertext block.
struct CmacOps {
    std::size_t block;
    std::size_t key;
    int32_t (*bytes)(unsigned char*, const unsigned char*, int32_t, const unsigned char*, uint32_t);
    int32_t (*init)(const unsigned char*, uint32_t, const char*, const unsigned char*);
    int32_t (*init_error)();
    int32_t (*update)(int32_t, unsigned char*, int32_t);
    int32_t (*final)(int32_t);
};

const CmacOps& ops_of(CmacCipher c) {
    static const CmacOps kOps[] = {
        {16, 16, AES128_Bytes, AES128_Init, AES128_InitError, AES128_Update, AES128_Final},
        {16, 24, AES192_Bytes, AES192_Init, AES192_InitError, AES192_Update, AES192_Final},
        {16, 32, AES256_Bytes, AES256_Init, AES256_InitError, AES256_Update, AES256_Final},
        {8, 24, TDEA_Bytes, TDEA_Init, TDEA_InitError, TDEA_Update, TDEA_Final},
    };
    return kOps[static_cast<int>(c)];
}

// CMAC (SP 800-38B): CBC-MAC whose last block is XORed with K1 when it is
// whole, or padded with 0x80 0x00... and XORed with K2 when it is not. The
// last block (whole or not) is held back until finish().
class CmacImpl final : public Stream {
public:
    CmacImpl(const CmacOps& ops, int32_t handle, const unsigned char* l) : ops_(ops), handle_(handle) {
        const unsigned char rb = ops.block == 16 ? 0x87 : 0x1B;
        double_block(k1_, l, rb);
        double_block(k2_, k1_, rb);
    }
    ~CmacImpl() override {
        if (handle_ != 0) ops_.final(handle_);
        wipe(k1_, sizeof k1_);
        wipe(k2_, sizeof k2_);
        wipe(pending_, sizeof pending_);
        wipe(scratch_, sizeof scratch_);
    }

    void update(const unsigned char* data, std::size_t n) override {
        const std::size_t b = ops_.block;
        while (n > 0) {
            if (pending_n_ == b) {
                // More data follows: the held block is not the last one.
                std::memcpy(scratch_, pending_, b);
                std::size_t used = b;
                // As many whole blocks as fit, keeping the input's last block back.
                const std::size_t room = (sizeof scratch_ - b) / b * b;
                const std::size_t take = std::min(room, n > b ? (n - 1) / b * b : 0);
                std::memcpy(scratch_ + used, data, take);
                used += take;
                ops_.update(handle_, scratch_, static_cast<int32_t>(used));
                data += take;
                n -= take;
                pending_n_ = 0;
            }
            const std::size_t k = std::min(b - pending_n_, n);
            std::memcpy(pending_ + pending_n_, data, k);
            pending_n_ += k;
            data += k;
            n -= k;
        }
    }

    void finish(unsigned char* out) override {
        const std::size_t b = ops_.block;
        const unsigned char* subkey = pending_n_ == b ? k1_ : k2_;
        if (pending_n_ < b) {
            pending_[pending_n_] = 0x80;
            std::memset(pending_ + pending_n_ + 1, 0, b - pending_n_ - 1);
        }
        for (std::size_t i = 0; i < b; ++i) pending_[i] ^= subkey[i];
        ops_.update(handle_, pending_, static_cast<int32_t>(b));
        std::memcpy(out, pending_, b);
        ops_.final(handle_);
        handle_ = 0;
        wipe(pending_, sizeof pending_);
    }

    std::size_t size() const override { return ops_.block; }

private:
    // x * 2 in GF(2^b): a shift left by one bit, with rb folded in when the
    // top bit falls out.
    void double_block(unsigned char* out, const unsigned char* in, unsigned char rb) const {
        const std::size_t b = ops_.block;
        const bool carry = (in[0] & 0x80) != 0;
        for (std::size_t i = 0; i < b; ++i)
            out[i] = static_cast<unsigned char>(in[i] << 1 | (i + 1 < b ? in[i + 1] >> 7 : 0));
        if (carry) out[b - 1] ^= rb;
    }

    const CmacOps& ops_;
    int32_t handle_;
    unsigned char k1_[16]{}, k2_[16]{};
    unsigned char pending_[16]{};
    std::size_t pending_n_ = 0;
    unsigned char scratch_[kPiece + 16]{};
};

}  // namespace

std::unique_ptr<Stream> digest_stream(const HashAlg& alg) { return by_option<DigestImpl>(alg.option); }

std::unique_ptr<Stream> hmac_stream(const HashAlg& alg, const unsigned char* key, std::size_t key_length) {
    if (!alg.hmac) return nullptr;
    return by_option<HmacImpl>(alg.option, key, key_length);
}

std::unique_ptr<Stream> cmac_stream(CmacCipher cipher, const unsigned char* key, int32_t& code) {
    const CmacOps& ops = ops_of(cipher);
    unsigned char l[16] = {0};
    code = ops.bytes(l, l, static_cast<int32_t>(ops.block), key, 1);
    if (code != SUCCESS_NO_ERROR) return nullptr;
    const unsigned char zero_iv[16] = {0};
    const int32_t handle = ops.init(key, 1, "CBC", zero_iv);
    if (handle == 0) {
        code = ops.init_error();
        wipe(l, sizeof l);
        return nullptr;
    }
    auto s = std::make_unique<CmacImpl>(ops, handle, l);
    wipe(l, sizeof l);
    return s;
}

}  // namespace qvtool
