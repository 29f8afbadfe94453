// The table of GHASH engines and the choice among them.
#include "gcm/ghash.hpp"

#include <atomic>
#include <iterator>

namespace quelvor {

namespace {

bool always_usable() { return true; }

constexpr GhashImpl kImpls[] = {
    {"table", always_usable, ghash_table_init, ghash_table_absorb},
    {"ct64", always_usable, ghash_ct_init, ghash_ct_absorb},
    {"clmul", ghash_clmul_usable, ghash_clmul_init, ghash_clmul_absorb},
    {"vclmul", ghash_vclmul_usable, ghash_clmul_init, ghash_vclmul_absorb},
};

// Null until the first use settles it. Relaxed: every engine gives the same
// results, and in normal running the choice never changes.
constinit std::atomic<const GhashImpl*> g_impl{nullptr};

}  // namespace

std::span<const GhashImpl> ghash_impls() { return kImpls; }

void ghash_impl_select_best() {
    for (std::size_t i = std::size(kImpls); i-- > 0;) {
        if (kImpls[i].usable()) {
            g_impl.store(&kImpls[i], std::memory_order_relaxed);
            return;
        }
    }
}

const GhashImpl& ghash_impl() {
    const GhashImpl* impl = g_impl.load(std::memory_order_relaxed);
    if (impl == nullptr) {
        ghash_impl_select_best();
        impl = g_impl.load(std::memory_order_relaxed);
    }
    return *impl;
}

bool ghash_impl_select(const GhashImpl& impl) {
    for (const GhashImpl& known : kImpls) {
        if (&known == &impl && impl.usable()) {
            g_impl.store(&known, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

}  // namespace quelvor
