// SHA-1, SHA-224/256 and SHA-384/512 cores: published and generated vectors
// over every compression variant this CPU runs, incremental feeding,
// truncation, wiping, bit counts and the run-time choice of the variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "digest/sha1.hpp"
#include "digest/sha256.hpp"
#include "digest/sha512.hpp"
#include "platform/cpu.hpp"
#include "support/digest_session.hpp"
#include "support/os.hpp"
#include "support/vec_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvtest::to_hex;

// ---- The compression variants of one core, seen through one interface. ----

struct Core {
    const char* name;
    // The index taken by the pointers below runs from 0 to count() - 1 and is passed on without a
    // range check. Index 0 is the portable variant by convention, which the dispatch tests assert.
    std::size_t (*count)();
    const char* (*variant_name)(std::size_t);
    bool (*usable)(std::size_t);
    // Answers false for a variant the CPU flags rule out and must then leave the active one as it
    // was; the masking test holds it to both.
    bool (*select)(std::size_t);
    const char* (*active)();
    void (*select_best)();
};

// The library's functions come in as template arguments, so each static member here is an ordinary
// function with no captured state and its address fits a pointer in Core. That lets three
// unrelated Impl types be handled through one plain struct.
template <class Impl, std::span<const Impl> (*Impls)(), const Impl& (*Active)(), void (*Best)(),
          bool (*Select)(const Impl&)>
struct CoreOf {
    static std::size_t count() { return Impls().size(); }
    static const char* variant_name(std::size_t i) { return Impls()[i].name; }
    static bool usable(std::size_t i) { return Impls()[i].usable(); }
    static bool select(std::size_t i) { return Select(Impls()[i]); }
    static const char* active() { return Active().name; }
    // The initialisers follow the order of Core's fields. Best goes in directly because it already
    // has the right signature, while the others need the wrappers above to turn an index into an
    // Impl.
    static constexpr Core core(const char* name) {
        return {name, count, variant_name, usable, select, active, Best};
    }
};

const Core kSha1Core =
    CoreOf<quelvor::Sha1Impl, quelvor::sha1_impls, quelvor::sha1_impl_active, quelvor::sha1_impl_select_best,
           quelvor::sha1_impl_select>::core("SHA-1 core");
const Core kSha256Core =
    CoreOf<quelvor::Sha256Impl, quelvor::sha256_impls, quelvor::sha256_impl_active,
           quelvor::sha256_impl_select_best, quelvor::sha256_impl_select>::core("SHA-256 core");
const Core kSha512Core =
    CoreOf<quelvor::Sha512Impl, quelvor::sha512_impls, quelvor::sha512_impl_active,
           quelvor::sha512_impl_select_best, quelvor::sha512_impl_select>::core("SHA-512 core");

using qvtest::Session;
using qvtest::SessionOf;

// One digest and what the tests need to drive it. Digests of one family point to the same Core, so
// selecting a variant for SHA-256 selects it for SHA-224 too. The block length is in bytes and
// places the piece sizes around block boundaries; self_test returns 0 on success.
struct Algo {
    const char* name;
    const char* vectors;
    std::size_t size;
    std::size_t block;
    const Core* core;
    std::unique_ptr<Session> (*start)();
    int (*self_test)();
};

// Hides the context type behind Session, so that one pointer type in Algo serves all five digests.
// Callers feed the result straight away, so construction alone has to leave the session
// initialised.
template <class S>
std::unique_ptr<Session> start_session() {
    return std::make_unique<S>();
}

namespace q = quelvor;
using Sha1Session = SessionOf<q::Sha1Context, 20, q::sha1_init, q::sha1_update, q::sha1_final>;
using Sha224Session = SessionOf<q::Sha256Context, 28, q::sha224_init, q::sha224_update, q::sha224_final>;
using Sha256Session = SessionOf<q::Sha256Context, 32, q::sha256_init, q::sha256_update, q::sha256_final>;
using Sha384Session = SessionOf<q::Sha512Context, 48, q::sha384_init, q::sha384_update, q::sha384_final>;
using Sha512Session = SessionOf<q::Sha512Context, 64, q::sha512_init, q::sha512_update, q::sha512_final>;

// The fields are positional: name, vector file, digest bytes, block bytes, core, session factory,
// self-test. A block of 64 or 128 bytes must match the core named beside it, or the boundary tests
// would probe the wrong lengths without failing.
const Algo kAlgos[] = {
    {"SHA-1", "digest/sha1.vec", 20, 64, &kSha1Core, start_session<Sha1Session>, q::sha1_self_test},
    {"SHA-224", "digest/sha224.vec", 28, 64, &kSha256Core, start_session<Sha224Session>,
     q::sha224_self_test},
    {"SHA-256", "digest/sha256.vec", 32, 64, &kSha256Core, start_session<Sha256Session>,
     q::sha256_self_test},
    {"SHA-384", "digest/sha384.vec", 48, 128, &kSha512Core, start_session<Sha384Session>,
     q::sha384_self_test},
    {"SHA-512", "digest/sha512.vec", 64, 128, &kSha512Core, start_session<Sha512Session>,
     q::sha512_self_test},
};

// Feeds the message in one call through whichever variant is active at that moment. The split
// tests use it as their reference, so they show that pieces agree with one call; whether the
// digest itself is right rests on the vector tests.
Bytes digest_of(const Algo& algo, const Bytes& m) {
    auto s = algo.start();
    s->add(m.data(), m.size());
    return s->finish();
}

// The message pattern of the generated vectors: byte i is i mod 251.
Bytes pattern(std::size_t n) {
    Bytes m(n);
    // 251 is prime and so shares no factor with the block sizes: byte 64 is 64, but byte 256 is 5.
    // Neighbouring blocks therefore differ, and a block that is skipped, repeated or swapped
    // changes the digest.
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(i % 251);
    return m;
}

// The message of a vector record: In, repeated Repeat times when given.
Bytes message_of(const qvtest::VecRecord& r) {
    const Bytes in = r.bytes("In");
    const long long repeat = r.has("Repeat") ? r.number("Repeat") : 1;
    Bytes m;
    // Reserving the full length first avoids repeated reallocation for large repeats. Three bytes
    // repeated 4 times reserve and give 12. Repeat must not be negative, since the cast would turn
    // it into an enormous size.
    m.reserve(in.size() * static_cast<std::size_t>(repeat));
    for (long long i = 0; i < repeat; ++i) m.insert(m.end(), in.begin(), in.end());
    return m;
}

// ---- Parameters: every digest with every variant of its core. ----

struct Case {
    // Points into the static kAlgos table, so copies of a Case stay valid for the whole run. The
    // variant is an index into that algorithm's own core.
    const Algo* algo;
    std::size_t variant;
    std::string label() const {
        return std::string(algo->name) + " with the " + algo->core->variant_name(variant) + " compression";
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label(); }

// Lists variants this CPU cannot run as well, so the set of test names is the same on machines
// with different CPU features; SetUp does the skipping.
std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const Algo& algo : kAlgos)
        for (std::size_t v = 0; v < algo.core->count(); ++v) cases.push_back({&algo, v});
    return cases;
}

// GoogleTest allows only letters, digits and underscores here and needs each name to be unique.
// SHA-256 with the variant "shani" becomes SHA256_shani.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    std::string s = std::string(c.algo->name) + "_" + c.algo->core->variant_name(c.variant);
    s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
    return s;
}

// Makes the parameter's variant the active one for the test, or skips the test
// when this CPU cannot run it; puts the best variant back afterwards.
class ShaVariant : public ::testing::TestWithParam<Case> {
protected:
    // Usability is asked first so that a missing instruction is a skip, while a refused selection
    // after that is a failure. Either one keeps the test body from running, so no test passes on a
    // variant other than the one it names. The selection is shared by the whole process, so these
    // tests cannot run in parallel threads.
    void SetUp() override {
        const Case& c = GetParam();
        if (!c.algo->core->usable(c.variant))
            GTEST_SKIP() << c.label() << ": this CPU lacks the instructions";
        ASSERT_TRUE(c.algo->core->select(c.variant)) << c.label();
        ASSERT_STREQ(c.algo->core->active(), c.algo->core->variant_name(c.variant)) << c.label();
    }
    // GoogleTest calls this even when SetUp skipped or failed, so it must also work when nothing
    // was selected.
    void TearDown() override { GetParam().algo->core->select_best(); }

    const Algo& algo() const { return *GetParam().algo; }
    std::string label() const { return GetParam().label(); }
    std::vector<qvtest::VecRecord> vectors() const {
        std::vector<qvtest::VecRecord> out;
        // The loop keeps a container returned by value alive until it ends, and the records that
        // pass are copied out. The file is read again on each call, so tests that use the records
        // twice keep their own copy.
        for (auto& r : qvtest::load_vec(algo().vectors))
            if (!r.has("Zeros")) out.push_back(r);  // the long message has its own test
        return out;
    }
    // Takes the first record whose Len is n, so a record with that Len has to describe the pattern
    // message. ASSERT macros cannot be used in a function that returns a value; a missing record
    // is therefore reported with ADD_FAILURE, and the empty result makes the caller's comparison
    // fail too.
    Bytes expected_for_pattern(std::size_t n) const {
        for (const auto& r : vectors())
            if (r.has("Len") && r.number("Len") == static_cast<long long>(n))
                return qvtest::from_hex(r.text("Out"));
        ADD_FAILURE() << algo().vectors << " has no Len = " << n;
        return {};
    }
};

TEST_P(ShaVariant, PublishedAndGeneratedVectors) {
    SCOPED_TRACE(label());
    const auto records = vectors();
    // A minimum count, because an empty or cut-off vector file would otherwise let the loop below
    // pass without checking anything.
    ASSERT_GE(records.size(), 20u);
    for (const auto& r : records) {
        const Bytes m = message_of(r);
        // Checks the record against itself first, so that a damaged In or Repeat is reported as
        // such and not as a wrong digest.
        if (r.has("Len")) {
            ASSERT_EQ(m.size(), static_cast<std::size_t>(r.number("Len"))) << r.where();
        }
        EXPECT_EQ(to_hex(digest_of(algo(), m)), r.text("Out")) << label() << ", " << r.where();
    }
}

TEST_P(ShaVariant, OneBytePiecesMatchTheVectors) {
    SCOPED_TRACE(label());
    for (const auto& r : vectors()) {
        const Bytes m = message_of(r);
        // Each byte costs one update call here, so longer messages are left to the test above.
        if (m.size() > 2000) continue;
        auto s = algo().start();
        for (std::uint8_t b : m) s->add(&b, 1);
        EXPECT_EQ(to_hex(s->finish()), r.text("Out")) << label() << ", " << r.where();
    }
}

TEST_P(ShaVariant, FixedSizePiecesMatchOneCall) {
    SCOPED_TRACE(label());
    const Bytes m = pattern(1000);
    const Bytes expected = expected_for_pattern(1000);
    const std::size_t b = algo().block;
    // Sizes just below, at and above one and two blocks. With 64-byte blocks and pieces of 63, the
    // first piece leaves the buffer one byte short; the second fills it with 1 byte and leaves 62
    // waiting. The expected digest comes from the vector file, so an error common to all piece
    // sizes shows as well.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, b - 1, b, b + 1, 2 * b - 1, 2 * b, 2 * b + 1}) {
        auto s = algo().start();
        for (std::size_t i = 0; i < m.size(); i += piece) s->add(m.data() + i, std::min(piece, m.size() - i));
        EXPECT_EQ(s->finish(), expected) << label() << ", pieces of " << piece;
    }
}

TEST_P(ShaVariant, EveryTwoAndThreePieceSplitMatchesOneCall) {
    SCOPED_TRACE(label());
    // Two pieces at every split point of a message of three blocks and a bit.
    const Bytes m2 = pattern(3 * algo().block + 5);
    const Bytes whole2 = digest_of(algo(), m2);
    // Both ends are included, so the first or the second piece is empty at the extremes. A 64-byte
    // block gives 197 bytes and 198 splits. ASSERT stops at the first mismatch instead of printing
    // one message per split.
    for (std::size_t i = 0; i <= m2.size(); ++i) {
        auto s = algo().start();
        s->add(m2.data(), i);
        s->add(m2.data() + i, m2.size() - i);
        ASSERT_EQ(s->finish(), whole2) << label() << ", split at " << i;
    }
    // Three pieces at every pair of split points of two blocks and a byte.
    const Bytes m3 = pattern(2 * algo().block + 1);
    const Bytes whole3 = digest_of(algo(), m3);
    for (std::size_t i = 0; i <= m3.size(); ++i) {
        // Starting at i includes an empty middle piece. For 129 bytes this makes 130 * 131 / 2 =
        // 8515 pairs of split points.
        for (std::size_t j = i; j <= m3.size(); ++j) {
            auto s = algo().start();
            s->add(m3.data(), i);
            s->add(m3.data() + i, j - i);
            s->add(m3.data() + j, m3.size() - j);
            ASSERT_EQ(s->finish(), whole3) << label() << ", splits at " << i << " and " << j;
        }
    }
}

TEST_P(ShaVariant, RandomSplitsMatchOneCall) {
    SCOPED_TRACE(label());
    // A fixed seed, and the standard fixes this generator's output, so a failing round comes back
    // on the next run. The failure message also lists the pieces.
    std::mt19937 rng(20240229);
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = rng() % 2500;
        Bytes m(n);
        for (auto& b : m) b = static_cast<std::uint8_t>(rng());
        const Bytes whole = digest_of(algo(), m);
        auto s = algo().start();
        std::string pieces;
        for (std::size_t i = 0; i < n;) {
            // With 64-byte blocks a piece is 0 to 191 bytes, cut to what remains. A draw of 0
            // makes an empty update and another turn of the loop; a message of 0 bytes gets no
            // update at all.
            const std::size_t piece = std::min<std::size_t>(rng() % (3 * algo().block), n - i);
            s->add(m.data() + i, piece);
            pieces += std::to_string(piece) + " ";
            i += piece;
        }
        ASSERT_EQ(s->finish(), whole) << label() << ", " << n << " bytes in pieces " << pieces;
    }
}

TEST_P(ShaVariant, UnalignedInputGivesTheSameDigest) {
    SCOPED_TRACE(label());
    const Bytes m = pattern(1000);
    const Bytes expected = expected_for_pattern(1000);
    // Offsets 1 to 15 put the message at addresses that are not 16-byte aligned when the vector's
    // own storage is. A variant that used an aligned vector load on the input would fault here.
    for (std::size_t offset = 1; offset < 16; ++offset) {
        Bytes shifted(offset + m.size());
        std::copy(m.begin(), m.end(), shifted.begin() + static_cast<std::ptrdiff_t>(offset));
        auto s = algo().start();
        s->add(shifted.data() + offset, m.size());
        EXPECT_EQ(s->finish(), expected) << label() << ", offset " << offset;
    }
}

TEST_P(ShaVariant, EmptyUpdatesChangeNothing) {
    SCOPED_TRACE(label());
    const Bytes m = pattern(200);
    auto s = algo().start();
    // A null pointer with length 0 has to be accepted before any data, between pieces and as the
    // sole update. The 70 bytes that follow leave 6 waiting with 64-byte blocks and 70 with
    // 128-byte ones, so the next empty update meets a partly filled buffer.
    s->add(nullptr, 0);
    s->add(m.data(), 70);
    s->add(nullptr, 0);
    s->add(m.data() + 70, 130);
    s->add(m.data(), 0);
    EXPECT_EQ(s->finish(), digest_of(algo(), m)) << label();
    auto empty = algo().start();
    empty->add(nullptr, 0);
    EXPECT_EQ(empty->finish(), expected_for_pattern(0)) << label();
}

TEST_P(ShaVariant, FinalWipesTheWholeContext) {
    SCOPED_TRACE(label());
    const std::size_t b = algo().block;
    // With 64-byte blocks, b - 9 is 55, the longest tail that still fits with the 0x80 byte and
    // the 8-byte count (55 + 1 + 8 = 64); 56 needs a second padding block. Both ways through the
    // final call must end in the wipe.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, b - 9, b - 8, b - 1, b, b + 1, 3 * b + 17}) {
        const Bytes m = pattern(n);
        auto s = algo().start();
        s->add(m.data(), m.size());
        // Even with no data the initial hash state is not zero, so this shows that the check below
        // can answer false.
        EXPECT_FALSE(s->context_all_zero()) << label();
        (void)s->finish();
        EXPECT_TRUE(s->context_all_zero()) << label() << ", " << n << " bytes";
    }
}

TEST_P(ShaVariant, SelfTestPasses) { EXPECT_EQ(algo().self_test(), 0) << label(); }

INSTANTIATE_TEST_SUITE_P(Variants, ShaVariant, ::testing::ValuesIn(all_cases()), case_name);

// ---- Each variant's compression against the portable one, directly. ----

// Returns the names of the variants this CPU cannot run (not compared).
template <class Word, std::size_t Words, std::size_t Block, class Impl>
std::string compare_with_portable(const char* core, std::span<const Impl> impls) {
    std::string skipped;
    std::mt19937_64 rng(7);
    // Entry 0 is the reference, so the span must not be empty; callers first assert that this
    // entry is the portable one.
    for (const Impl& impl : impls.subspan(1)) {
        if (!impl.usable()) {
            skipped += std::string(skipped.empty() ? "" : ", ") + impl.name;
            continue;
        }
        for (int round = 0; round < 200; ++round) {
            Word a[Words], b[Words];
            // Random chaining values instead of the standard ones, so that the compression is
            // compared on arbitrary states. Both copies start equal.
            for (auto& w : a) w = static_cast<Word>(rng());
            std::copy(std::begin(a), std::end(a), std::begin(b));
            // Up to nine blocks, and every fourth round 18 to 25: code that works
            // on pairs of blocks (from some twenty on a pair ahead) meets one,
            // two and more pairs, with and without an odd block, on both sides
            // of where it changes course.
            const auto n = static_cast<std::size_t>(round % 4 == 3 ? 18 + rng() % 8 : rng() % 10);
            // Shifts the input by 0 to 3 bytes. When n is 0 the pointer is one past the end, which
            // is valid to form, and both states must come back unchanged.
            const auto offset = static_cast<std::size_t>(rng() % 4);
            Bytes blocks(offset + n * Block);
            for (auto& x : blocks) x = static_cast<std::uint8_t>(rng());
            impls[0].compress(a, blocks.data() + offset, n);
            impl.compress(b, blocks.data() + offset, n);
            if (!std::equal(std::begin(a), std::end(a), std::begin(b))) {
                ADD_FAILURE() << core << ": " << impl.name << " differs from " << impls[0].name << " on " << n
                              << " blocks at offset " << offset << ", round " << round;
                // Ends the rounds for this variant after one report; the outer loop goes on with
                // the next variant.
                break;
            }
        }
    }
    return skipped;
}

TEST(ShaCompress, Sha1VariantsMatchPortable) {
    ASSERT_STREQ(q::sha1_impls()[0].name, "portable");
    const std::string skipped = compare_with_portable<std::uint32_t, 5, 64>("SHA-1", q::sha1_impls());
    // The skip comes after the comparison, so the variants that can run have been checked by then.
    // A mismatch already recorded still makes the test fail, not skip.
    if (!skipped.empty()) GTEST_SKIP() << "this CPU lacks the instructions of: " << skipped;
}

TEST(ShaCompress, Sha256VariantsMatchPortable) {
    ASSERT_STREQ(q::sha256_impls()[0].name, "portable");
    const std::string skipped = compare_with_portable<std::uint32_t, 8, 64>("SHA-256", q::sha256_impls());
    if (!skipped.empty()) GTEST_SKIP() << "this CPU lacks the instructions of: " << skipped;
}

TEST(ShaCompress, Sha512VariantsMatchPortable) {
    ASSERT_STREQ(q::sha512_impls()[0].name, "portable");
    const std::string skipped = compare_with_portable<std::uint64_t, 8, 128>("SHA-512", q::sha512_impls());
    if (!skipped.empty()) GTEST_SKIP() << "this CPU lacks the instructions of: " << skipped;
}

// ---- Truncated digests are not truncations of the longer ones. ----

TEST(ShaTruncation, Sha224IsNotTruncatedSha256) {
    // 55 bytes is the longest message whose padding fits in one 64-byte block, and 56 the first
    // that needs another.
    for (std::size_t n : {0, 3, 55, 56, 64, 1000}) {
        const Bytes m = pattern(n);
        std::uint8_t d224[28], d256[32], from224iv[32];
        q::Sha256Context c;
        q::sha224_init(c);
        q::sha224_update(c, m.data(), m.size());
        q::sha224_final(d224, c);
        q::sha256_init(c);
        q::sha256_update(c, m.data(), m.size());
        q::sha256_final(d256, c);
        // SHA-224 is the first 28 bytes of SHA-256 run from the SHA-224 IV.
        q::sha224_init(c);
        // Works because both digests share one context type and differ in initial values and
        // output length. The full final writes 32 bytes, so its buffer has to be that long
        // although 28 are compared.
        q::sha256_update(c, m.data(), m.size());
        q::sha256_final(from224iv, c);
        EXPECT_NE(std::memcmp(d224, d256, 28), 0) << n << " bytes";
        EXPECT_EQ(std::memcmp(d224, from224iv, 28), 0) << n << " bytes";
    }
}

TEST(ShaTruncation, Sha384IsNotTruncatedSha512) {
    // The count takes 16 bytes here, so the turning point is 111 (111 + 1 + 16 = 128) and 112
    // needs a second block.
    for (std::size_t n : {0, 3, 111, 112, 128, 1000}) {
        const Bytes m = pattern(n);
        std::uint8_t d384[48], d512[64], from384iv[64];
        q::Sha512Context c;
        q::sha384_init(c);
        q::sha384_update(c, m.data(), m.size());
        q::sha384_final(d384, c);
        q::sha512_init(c);
        q::sha512_update(c, m.data(), m.size());
        q::sha512_final(d512, c);
        q::sha384_init(c);
        q::sha512_update(c, m.data(), m.size());
        q::sha512_final(from384iv, c);
        EXPECT_NE(std::memcmp(d384, d512, 48), 0) << n << " bytes";
        EXPECT_EQ(std::memcmp(d384, from384iv, 48), 0) << n << " bytes";
    }
}

TEST(ShaTruncation, ShortFinalsWriteOnlyTheirBytes) {
    const Bytes m = pattern(10);
    std::uint8_t out[64 + 8];
    std::memset(out, 0xee, sizeof out);
    q::Sha256Context c;
    q::sha224_init(c);
    q::sha224_update(c, m.data(), m.size());
    q::sha224_final(out, c);
    // Bytes 28 to 31 are where the eighth state word would land if the full state were stored, and
    // the filler value shows any write there.
    EXPECT_TRUE(std::all_of(out + 28, out + sizeof out, [](std::uint8_t b) { return b == 0xee; }));
    std::memset(out, 0xee, sizeof out);
    q::Sha512Context d;
    q::sha384_init(d);
    q::sha384_update(d, m.data(), m.size());
    q::sha384_final(out, d);
    // The same guard for the two 64-bit words, bytes 48 to 63, that SHA-384 drops.
    EXPECT_TRUE(std::all_of(out + 48, out + sizeof out, [](std::uint8_t b) { return b == 0xee; }));
}

// ---- Bit counts. ----

TEST(ShaBitCount, Sha1LowWordCarriesIntoHighWord) {
    q::Sha1Context c;
    q::sha1_init(c);
    // This is 2^32 - 512, so one block of 512 bits brings the low word to exactly 0 with a carry
    // of 1. The number of waiting bytes follows from the count, so setting the count alone is
    // enough to place the context.
    c.bit_count_low = 0xfffffe00u;  // a whole number of blocks, none waiting
    const Bytes m = pattern(65);
    q::sha1_update(c, m.data(), 64);
    EXPECT_EQ(c.bit_count_low, 0u);
    EXPECT_EQ(c.bit_count_high, 1u);
    q::sha1_update(c, m.data(), 1);
    EXPECT_EQ(c.bit_count_low, 8u);
    EXPECT_EQ(c.bit_count_high, 1u);
    EXPECT_EQ(c.buffer[0], m[0]);
}

TEST(ShaBitCount, Sha256LowWordCarriesIntoHighWord) {
    q::Sha256Context c;
    q::sha256_init(c);
    // This is 2^32 - 8: divided by 8 and taken modulo 64 it gives 63. Two bytes add 16 bits, so
    // the low word wraps to 8 and the high word goes up by one. The 63 waiting bytes were never
    // fed, so the digest is not looked at.
    c.bit_count_low = 0xfffffff8u;  // 63 bytes waiting
    c.bit_count_high = 0x12345678u;
    const Bytes m = pattern(2);
    q::sha256_update(c, m.data(), 2);
    EXPECT_EQ(c.bit_count_low, 8u);
    EXPECT_EQ(c.bit_count_high, 0x12345679u);
    EXPECT_EQ(c.buffer[0], m[1]);  // the first byte completed the block
}

TEST(ShaBitCount, Sha512LowHalfCarriesIntoHighHalf) {
    q::Sha512Context c;
    q::sha512_init(c);
    // This is 2^64 - 1024, and a 128-byte block adds the missing 1024 bits.
    c.bit_count_low = 0xfffffffffffffc00u;  // a whole number of blocks
    const Bytes m = pattern(129);
    q::sha512_update(c, m.data(), 128);
    EXPECT_EQ(c.bit_count_low, 0u);
    EXPECT_EQ(c.bit_count_high, 1u);
    q::sha512_update(c, m.data(), 129);
    EXPECT_EQ(c.bit_count_low, 129u * 8);
    EXPECT_EQ(c.bit_count_high, 1u);
    EXPECT_EQ(c.buffer[0], m[128]);
    // The carry also runs from the low 32-bit quarter of the high half upward.
    c.bit_count_low = 0xfffffffffffffc00u;
    c.bit_count_high = 0x00000000ffffffffu;
    q::sha512_update(c, m.data(), 128);
    EXPECT_EQ(c.bit_count_low, 0u);
    EXPECT_EQ(c.bit_count_high, 0x0000000100000000u);
}

TEST(ShaBitCount, HighCountWordReachesTheLastBlock) {
    // The count in the last block decides the digest: a context that claims an
    // extra 2^32 bits (a multiple of the block) gives a different digest from a
    // plain one with the same bytes. The byte order of the stored count is
    // pinned by the published-length vectors and the 2^29 + 3 byte "Zeros" cases.
    const Bytes m = pattern(3);
    q::Sha1Context a, b;
    q::sha1_init(a);
    q::sha1_init(b);
    b.bit_count_high = 1;
    q::sha1_update(a, m.data(), m.size());
    q::sha1_update(b, m.data(), m.size());
    std::uint8_t da[20], db[20];
    q::sha1_final(da, a);
    q::sha1_final(db, b);
    EXPECT_NE(std::memcmp(da, db, 20), 0);
}

// Longer than 2^32 bits, in one call, so that the high word of the count grows
// by length >> 29 (the carry out of the low word is tested above). Through the
// active (fastest) variant only: half a gigabyte per digest.
TEST(ShaLongMessage, MoreThanTwoToThe32BitsInOneCall) {
    // Counted because a vector file without a "Zeros" record is passed over silently; the total at
    // the end would show the loss.
    int records = 0;
    for (const Algo& algo : kAlgos) {
        for (const auto& r : qvtest::load_vec(algo.vectors)) {
            if (!r.has("Zeros")) continue;
            ++records;
            SCOPED_TRACE(std::string(algo.name) + " with the " + algo.core->active() + " compression");
            const auto n = static_cast<std::size_t>(r.number("Zeros"));
            // 2^29 bytes are 2^32 bits, the least length that reaches the high word. For 2^29 + 3
            // bytes the count is 1 in the high word and 24 in the low one.
            ASSERT_GE(n, std::size_t{1} << 29);
            const void* zeros = qvtest::map_zero_pages(n);
            ASSERT_NE(zeros, nullptr);
            auto s = algo.start();
            s->add(zeros, n);
            // EXPECT and not ASSERT, so that a wrong digest still reaches the release of the
            // mapping below.
            EXPECT_EQ(to_hex(s->finish()), r.text("Out")) << r.where();
            qvtest::release_zero_pages(zeros, n);
        }
    }
    EXPECT_EQ(records, 2);  // SHA-1 and SHA-256
}

// ---- The run-time choice. ----

class ShaDispatch : public ::testing::Test {
protected:
    // The flags go back first because select_best chooses by them; in the other order the cores
    // would stay on a choice made under the mask.
    void TearDown() override {
        q::cpu_features_reset_for_tests();
        for (const Algo& algo : kAlgos) algo.core->select_best();
    }
};

TEST_F(ShaDispatch, PortableComesFirstAndIsAlwaysUsable) {
    for (const Core* core : {&kSha1Core, &kSha256Core, &kSha512Core}) {
        ASSERT_GE(core->count(), 1u) << core->name;
        EXPECT_STREQ(core->variant_name(0), "portable") << core->name;
        EXPECT_TRUE(core->usable(0)) << core->name;
    }
}

TEST_F(ShaDispatch, EachCoreRunsItsFastestVariantTheCpuHas) {
    // The flags at load: the processor's, or none with QUELVOR_CPU=portable.
    const q::CpuFeatures& cpu = q::cpu_features_at_load();
    // The variant needs all three flags, so a processor with the SHA instructions but with SSE4.1
    // masked counts as one without it.
    const bool shani = cpu.sha_ni && cpu.ssse3 && cpu.sse41;
    const bool avx2 = cpu.avx2 && cpu.bmi1 && cpu.bmi2;
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_STREQ(kSha1Core.active(), shani ? "shani" : "portable");
    EXPECT_STREQ(kSha256Core.active(), shani ? "shani" : "portable");
    EXPECT_STREQ(kSha512Core.active(), avx2 ? "avx2" : "portable");
#else
    EXPECT_FALSE(shani || avx2);
    EXPECT_STREQ(kSha1Core.active(), "portable");
    EXPECT_STREQ(kSha512Core.active(), "portable");
#endif
}

// Masking any one feature a variant needs leaves that core on the portable
// code, and the self-tests then pass on it.
TEST_F(ShaDispatch, MaskingAFeatureAVariantNeedsFallsBackToPortable) {
    // The feature is a pointer to a member of CpuFeatures, so one loop can clear any flag and then
    // read the same flag back.
    struct Case {
        const Core* core;
        bool q::CpuFeatures::*feature;
        const char* feature_name;
    };
    const Case cases[] = {
        {&kSha1Core, &q::CpuFeatures::sha_ni, "sha_ni"},     {&kSha1Core, &q::CpuFeatures::sse41, "sse41"},
        {&kSha256Core, &q::CpuFeatures::sha_ni, "sha_ni"},   {&kSha256Core, &q::CpuFeatures::ssse3, "ssse3"},
        {&kSha512Core, &q::CpuFeatures::avx2, "avx2"},         {&kSha512Core, &q::CpuFeatures::bmi1, "bmi1"},
        {&kSha512Core, &q::CpuFeatures::bmi2, "bmi2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.core->name) + " without " + c.feature_name);
        // A fresh copy on each turn, so that exactly the one named flag is cleared by the test.
        q::CpuFeatures keep = q::cpu_features_all();
        keep.*c.feature = false;
        q::cpu_features_mask_for_tests(keep);
        EXPECT_FALSE(q::cpu_features().*c.feature);
        // The choice is made again explicitly, as the variant active before the mask was picked
        // under the old flags.
        c.core->select_best();
        EXPECT_STREQ(c.core->active(), "portable");
        // Expects each variant after the portable one to need the masked feature. A new variant
        // that can do without it would rightly stay usable, and this loop and the checks for
        // "portable" would then have to change.
        for (std::size_t v = 1; v < c.core->count(); ++v) {
            EXPECT_FALSE(c.core->usable(v)) << c.core->variant_name(v);
            EXPECT_FALSE(c.core->select(v)) << c.core->variant_name(v);
            EXPECT_STREQ(c.core->active(), "portable");
        }
        for (const Algo& algo : kAlgos) {
            // Runs the self-test of each digest on this core, so SHA-224 and SHA-256 both run for
            // the SHA-256 core.
            if (algo.core != c.core) continue;
            EXPECT_EQ(algo.self_test(), 0) << algo.name;
        }
        // Undone inside the loop, so the next case starts with the full flags and its core on its
        // best variant.
        q::cpu_features_reset_for_tests();
        c.core->select_best();
    }
}

}  // namespace
