// MD5, MD2 and RIPEMD-160 cores: published vectors, incremental feeding, wiping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "digest/md2.hpp"
#include "digest/md5.hpp"
#include "digest/rmd160.hpp"
#include "support/digest_session.hpp"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

using qvtest::Session;
using qvtest::SessionOf;

// start creates a fresh digest computation behind the Session interface, so the tests can treat
// all three cores alike although their context types differ. size and block are in bytes.
struct Algo {
    const char* name;
    const char* vectors;
    std::size_t size;
    std::size_t block;
    std::unique_ptr<Session> (*start)();
};

// gtest finds this overload by argument-dependent lookup. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const Algo& algo, std::ostream* os) { *os << algo.name; }

// Every instantiation returns the base pointer type, so their addresses all fit the one function
// pointer type in Algo.
template <class S>
std::unique_ptr<Session> start_session() {
    return std::make_unique<S>();
}

using Md5Session = SessionOf<quelvor::Md5Context, 16, quelvor::md5_init, quelvor::md5_update, quelvor::md5_final>;
using Md2Session = SessionOf<quelvor::Md2Context, 16, quelvor::md2_init, quelvor::md2_update, quelvor::md2_final>;
using Rmd160Session =
    SessionOf<quelvor::Rmd160Context, 20, quelvor::rmd160_init, quelvor::rmd160_update, quelvor::rmd160_final>;

// MD2 works on 16-byte blocks, the other two on 64, so the message lengths below are derived from
// block.
const Algo kAlgos[] = {
    {"MD5", "digest/md5.vec", 16, 64, start_session<Md5Session>},
    {"MD2", "digest/md2.vec", 16, 16, start_session<Md2Session>},
    {"RIPEMD160", "digest/rmd160.vec", 20, 64, start_session<Rmd160Session>},
};

Bytes pattern(std::size_t n) {
    Bytes m(n);
    // 131 is odd, so the values run through all 256 bytes before repeating (7, 138, 13, ...).
    // Neighbouring blocks differ, and a swapped or repeated block changes the digest.
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return m;
}

// The digest of m fed as pieces cut at the given offsets (ascending, within m).
Bytes digest_cut(const Algo& algo, const Bytes& m, const std::vector<std::size_t>& cuts) {
    auto s = algo.start();
    std::size_t at = 0;
    // Cuts are offsets from the start, not piece lengths: {3, 10} on 20 bytes feeds 3, 7 and 10
    // bytes. Two equal cuts feed an empty piece.
    for (std::size_t cut : cuts) {
        s->add(m.data() + at, cut - at);
        at = cut;
    }
    // The rest after the last cut; with no cuts this is the whole message in one call.
    s->add(m.data() + at, m.size() - at);
    return s->finish();
}

Bytes digest_once(const Algo& algo, const Bytes& m) { return digest_cut(algo, m, {}); }

class MdDigest : public ::testing::TestWithParam<Algo> {};

TEST_P(MdDigest, PublishedAndEdgeVectors) {
    const Algo& algo = GetParam();
    const auto records = qvtest::load_vec(algo.vectors);
    ASSERT_FALSE(records.empty());
    for (const auto& rec : records) {
        const Bytes unit = rec.bytes("In");
        const Bytes expected = rec.bytes("Out");
        ASSERT_EQ(expected.size(), algo.size) << rec.where();
        // A record without Repeat holds its message once.
        const long long repeat = rec.has("Repeat") ? rec.number("Repeat") : 1;

        Bytes whole;
        for (long long r = 0; r < repeat; ++r) whole.insert(whole.end(), unit.begin(), unit.end());
        EXPECT_EQ(qvtest::to_hex(digest_once(algo, whole)), qvtest::to_hex(expected)) << rec.where();

        // The same message one byte per call: every fill level of the buffer is passed through.
        auto s = algo.start();
        // Each call must add to what the earlier ones left in the context, down to the final
        // partial block.
        for (std::uint8_t b : whole) s->add(&b, 1);
        EXPECT_EQ(qvtest::to_hex(s->finish()), qvtest::to_hex(expected)) << rec.where() << " (bytewise)";
    }
}

TEST_P(MdDigest, EveryTwoAndThreePieceSplitMatchesOneCall) {
    const Algo& algo = GetParam();
    // Two and a bit blocks plus a partial one, so splits land on and around every edge.
    const Bytes m = pattern(2 * algo.block + algo.block / 2 + 3);
    const Bytes expected = digest_once(algo, m);
    for (std::size_t i = 0; i <= m.size(); ++i) {
        // Starting j at i keeps the cuts ascending. When they are equal the middle piece is empty,
        // which covers the two-piece splits.
        for (std::size_t j = i; j <= m.size(); ++j) {
            ASSERT_EQ(digest_cut(algo, m, {i, j}), expected) << "cuts at " << i << " and " << j;
        }
    }
}

TEST_P(MdDigest, FixedSizePiecesMatchOneCall) {
    const Algo& algo = GetParam();
    const Bytes m = pattern(5 * algo.block + 11);
    const Bytes expected = digest_once(algo, m);
    // With 64-byte blocks the message is 331 bytes and the pieces run from 1 to 193, so single
    // updates stay below a block, fill it exactly, or span several with a remainder.
    for (std::size_t piece = 1; piece <= 3 * algo.block + 1; ++piece) {
        std::vector<std::size_t> cuts;
        // Stopping before m.size() leaves the last, possibly shorter, piece to digest_cut.
        for (std::size_t at = piece; at < m.size(); at += piece) cuts.push_back(at);
        ASSERT_EQ(digest_cut(algo, m, cuts), expected) << "pieces of " << piece;
    }
}

TEST_P(MdDigest, EmptyUpdatesChangeNothing) {
    const Algo& algo = GetParam();
    const Bytes m = pattern(algo.block + 5);
    auto s = algo.start();
    // Null with length 0 must be accepted on a fresh context, with three bytes waiting in the
    // buffer, and just before the end.
    s->add(nullptr, 0);
    s->add(m.data(), 3);
    s->add(nullptr, 0);
    s->add(m.data() + 3, m.size() - 3);
    s->add(nullptr, 0);
    EXPECT_EQ(s->finish(), digest_once(algo, m));
}

TEST_P(MdDigest, FinalWipesTheWholeContext) {
    const Algo& algo = GetParam();
    // Every fill level of the buffer, including the lengths whose padding spills into a second block.
    for (std::size_t n = 0; n <= 2 * algo.block; ++n) {
        auto s = algo.start();
        const Bytes m = pattern(n);
        s->add(m.data(), m.size());
        // MD2 starts from an all-zero state and checksum, so a non-zero context cannot be demanded
        // before data is fed. For other lengths this check shows that the zeros found after
        // finish() come from the wipe.
        if (n > 0) {
            ASSERT_FALSE(s->context_all_zero()) << n << " bytes";
        }
        s->finish();
        EXPECT_TRUE(s->context_all_zero()) << n << " bytes";
    }
}

// The table's names end up in the test names, where gtest does not allow a hyphen, hence
// RIPEMD160.
INSTANTIATE_TEST_SUITE_P(Cores, MdDigest, ::testing::ValuesIn(kAlgos),
                         [](const ::testing::TestParamInfo<Algo>& info) { return std::string(info.param.name); });

// The 64-bit bit count of the two Merkle-Damgard cores carries into its high word.
TEST(MdBitCount, LowWordCarriesIntoHighWord) {
    quelvor::Md5Context md5{};
    quelvor::md5_init(md5);
    md5.bit_count_low = 0xFFFFFFF8;  // 2^29 - 1 bytes so far, 63 of them waiting
    const std::uint8_t one = 0x61;
    // The byte adds 8 bits: 0xFFFFFFF8 + 8 is 2^32, so the low word wraps to 0 and the high word
    // becomes 1. It also completes the 64-byte block. Only the counters are checked, since the
    // earlier bytes were never fed.
    quelvor::md5_update(md5, &one, 1);
    EXPECT_EQ(md5.bit_count_low, 0u);
    EXPECT_EQ(md5.bit_count_high, 1u);

    quelvor::Rmd160Context rmd{};
    quelvor::rmd160_init(rmd);
    // The same starting count as for MD5, because this core also keeps its length in bits in two
    // 32-bit words.
    rmd.bit_count_low = 0xFFFFFFF8;
    quelvor::rmd160_update(rmd, &one, 1);
    EXPECT_EQ(rmd.bit_count_low, 0u);
    EXPECT_EQ(rmd.bit_count_high, 1u);
}

TEST(Md5SelfTest, Passes) { EXPECT_EQ(quelvor::md5_self_test(), 0); }

}  // namespace
