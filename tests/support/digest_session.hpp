// One running digest computation over a context of its own, behind one
// interface, so that a test can run the same checks over every core.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qvtest {

class Session {
public:
    virtual ~Session() = default;
    virtual void add(const void* data, std::size_t length) = 0;
    virtual std::vector<std::uint8_t> finish() = 0;  // into an exact-size heap buffer
    virtual bool context_all_zero() const = 0;
};

template <class Ctx, std::size_t N, void (*Init)(Ctx&), void (*Update)(Ctx&, const void*, std::size_t),
          void (*Final)(std::uint8_t*, Ctx&)>
class SessionOf final : public Session {
public:
    SessionOf() {
        std::memset(&ctx_, 0xa5, sizeof ctx_);  // init must not rely on a zeroed context
        Init(ctx_);
    }
    void add(const void* data, std::size_t length) override { Update(ctx_, data, length); }
    std::vector<std::uint8_t> finish() override {
        std::vector<std::uint8_t> out(N);
        Final(out.data(), ctx_);
        return out;
    }
    bool context_all_zero() const override {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&ctx_);
        return std::all_of(p, p + sizeof ctx_, [](std::uint8_t b) { return b == 0; });
    }

private:
    Ctx ctx_;
};

}  // namespace qvtest
