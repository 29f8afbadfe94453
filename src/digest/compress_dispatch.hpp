// The run-time choice of a digest's compression variant, written once for every
// core that has a variant table (SHA-1, SHA-256, SHA-512).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>

namespace quelvor {

// `Table` is the core's constexpr array of variants (each with `name`,
// `compress` and `usable`), the portable one first and faster ones later. Each
// table gets its own dispatch point: one atomic function pointer, shared by all
// threads.
//
// The pointer starts at a resolver, not at a variant: the first compression
// (normally the power-up self-test) settles the variant, whatever the order in
// which the library's static initialisers run, and the known-answer tests check
// the code that runs from then on. The load sequence may also settle it
// explicitly with select_best().
//
// The pointer is read and written relaxed: every variant gives the same results,
// so a thread that still sees the previous one hashes correctly all the same.
template <const auto& Table, typename Fn = decltype(Table[0].compress)>
class CompressDispatch;

template <const auto& Table, typename Word>
class CompressDispatch<Table, void (*)(Word*, const std::uint8_t*, std::size_t)> {
public:
    using Impl = std::remove_cvref_t<decltype(Table[0])>;
    using Fn = void (*)(Word* state, const std::uint8_t* blocks, std::size_t n);

    // The compression to call now; the resolver until a variant is chosen.
    static Fn active() { return fn_.load(std::memory_order_relaxed); }

    static std::span<const Impl> impls() { return Table; }

    // Later entries are faster: the last usable one wins.
    static void select_best() {
        for (std::size_t i = std::size(Table); i-- > 0;) {
            if (Table[i].usable()) {
                fn_.store(Table[i].compress, std::memory_order_relaxed);
                return;
            }
        }
    }

    // The table entry in use, choosing one first if nothing has yet.
    static const Impl& active_impl() {
        if (active() == resolve) select_best();
        const Fn fn = active();
        for (const Impl& impl : Table)
            if (impl.compress == fn) return impl;
        return Table[0];  // not reached: only table entries are ever stored
    }

    // Makes `impl` the active variant; false, and nothing changed, when this CPU
    // cannot run it.
    static bool select(const Impl& impl) {
        if (!impl.usable()) return false;
        fn_.store(impl.compress, std::memory_order_relaxed);
        return true;
    }

private:
    static void resolve(Word* state, const std::uint8_t* blocks, std::size_t n) {
        select_best();
        active()(state, blocks, n);
    }

    static constinit inline std::atomic<Fn> fn_{resolve};
};

}  // namespace quelvor
