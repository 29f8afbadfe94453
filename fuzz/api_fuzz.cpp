// Fuzz target: short programs of calls over the in-memory exports.
//   input: a sequence of steps, each a step number and the bytes it draws
//   (lengths, keys, data, which mode text, where to split, which bit to flip).
// Every output buffer is exactly the size passed and starts as a canary; each
// step checks what a caller relies on: a failed call leaves an output it
// promises nothing for untouched, encryption then decryption gives the input
// back, one call equals the same work through a handle, in place equals out of
// place, GCM and key unwrap refuse every flipped bit, and a dead handle is
// refused without touching the data.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

namespace {

// ---- mode texts ---------------------------------------------------------
enum Mode { kEcb, kCbc, kCfb, kOfb, kCtr, kBadMode };

// The first five are the plain names; the rest probe how the library reads a mode. Only the first
// three letters count and their case does not, so "cfb8" is CFB, "ctr-be" is CTR and "CBCX" is
// CBC, while "CT", "EC" and "XYZ" name no mode.
const char* const kModeTexts[] = {"ECB", "CBC", "CFB", "OFB", "CTR", "ecb", "cBc", "cfb8", "Ofb", "ctr-be",
                                  "CT",  "",    "XYZ", "EC",  "CBCX"};

// The harness's own model of how a mode text is read, used to predict which calls must succeed. It
// copies three characters, turns them to upper case and compares: "cBc" gives "CBC" and so kCbc.
// Null and texts shorter than three characters are kBadMode, and the length test also keeps the
// three-byte copy inside the text.
Mode mode_of(const char* m) {
    if (!m || std::strlen(m) < 3) return kBadMode;
    std::string s(m, 3);
    // toupper is defined only for unsigned char values and EOF, and a fuzzed text can hold bytes
    // that are negative as plain char, hence the cast.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s == "ECB") return kEcb;
    if (s == "CBC") return kCbc;
    if (s == "CFB") return kCfb;
    if (s == "OFB") return kOfb;
    if (s == "CTR") return kCtr;
    return kBadMode;
}

// A mode text: one of the table, a short fuzzed one, or none.
struct ModeText {
    // Owns the characters that get() points into, so a ModeText has to outlive each call that
    // receives its pointer.
    std::string text;
    // Set when the call should receive a null pointer instead of a text; text is then ignored.
    bool null = false;
    const char* get() const { return null ? nullptr : text.c_str(); }
};

// With 15 table entries k runs from 0 to 16: 0 to 14 pick an entry, 15 draws a text of up to 6
// characters and 16 gives a null pointer.
ModeText pick_mode(FuzzedDataProvider& in) {
    ModeText m;
    const unsigned k = in.ConsumeIntegralInRange<unsigned>(0, std::size(kModeTexts) + 1);
    if (k < std::size(kModeTexts)) m.text = kModeTexts[k];
    else if (k == std::size(kModeTexts)) m.text = in.ConsumeRandomLengthString(6);
    else m.null = true;
    return m;
}

// ---- the block cipher families behind one shape --------------------------
struct Family {
    const char* name;
    // Block size in bytes. It is also the IV length drawn for the family and the unit in which a
    // stream is cut into pieces.
    int block;
    // Equal bounds mark a family with a fixed key length; draw_message then draws no length at
    // all.
    int key_min, key_max;  // key bytes (only Blowfish passes a length)
    // One call for a whole message: output, input, length, key, key length, 1 to encrypt or 0 to
    // decrypt, mode text, IV. The fixed-key families ignore the key length.
    std::int32_t (*bytes_mode)(unsigned char*, const unsigned char*, std::int32_t, const unsigned char*, std::int32_t,
                               std::uint32_t, const char*, const unsigned char*);
    // Opens the context and returns its handle; 0 means failure. The direction, mode, key and IV
    // are fixed here for the later update calls.
    std::int32_t (*init)(const unsigned char*, std::int32_t, std::uint32_t, const char*, const unsigned char*);
    // Transforms the buffer in place and carries the chain on from the previous call.
    std::int32_t (*update)(std::int32_t, unsigned char*, std::int32_t);
    // Closes the handle; after that, update and final must both answer INVALID_HANDLE_ERROR.
    std::int32_t (*final)(std::int32_t);
    // The one-call form on hex text. It has the same signature as b64_mode, so block_cipher_text
    // can choose either through one pointer.
    std::int32_t (*hex_mode)(char*, const char*, const char*, std::uint32_t, const char*, const char*);
    std::int32_t (*b64_mode)(char*, const char*, const char*, std::uint32_t, const char*, const char*);
    int context;  // families that share one context per thread have the same number
    // Null for the other families, so it has to be tested before a call.
    std::int32_t (*ecb)(std::int32_t, unsigned char*, std::int32_t, std::uint32_t) = nullptr;  // Blowfish only
};

// Builds a Family for a cipher whose functions take no key length. The two lambdas accept the
// length and drop it; having no captures, they convert to plain function pointers.
// QV_FIXED_FAMILY(DES, 8, 8, 1) is named "DES", calls DES_BytesMode and DES_Init, and has 8 as
// both key bounds. Since the length is dropped, the key buffer must always hold the full key.
#define QV_FIXED_FAMILY(P, BLOCK, KEY, CTX)                                                                   \
    Family {                                                                                                  \
        #P, BLOCK, KEY, KEY,                                                                                  \
            [](unsigned char* o, const unsigned char* i, std::int32_t n, const unsigned char* k, std::int32_t, \
               std::uint32_t e, const char* m, const unsigned char* iv) { return P##_BytesMode(o, i, n, k, e, m, iv); }, \
            [](const unsigned char* k, std::int32_t, std::uint32_t e, const char* m, const unsigned char* iv) {   \
                return P##_Init(k, e, m, iv);                                                                 \
            },                                                                                                \
            P##_Update, P##_Final, P##_HexMode, P##_B64Mode, CTX                                              \
    }

// The three AES sizes share context 0, so opening one kills the open handle of another, which
// block_cipher_handles checks. The BLF functions already take a key length and fit the pointers
// without adapters.
const Family kFamilies[] = {
    QV_FIXED_FAMILY(AES128, 16, 16, 0),
    QV_FIXED_FAMILY(AES192, 16, 24, 0),
    QV_FIXED_FAMILY(AES256, 16, 32, 0),
    QV_FIXED_FAMILY(DES, 8, 8, 1),
    QV_FIXED_FAMILY(TDEA, 8, 24, 2),
    Family{"BLF", 8, 1, 56, BLF_BytesMode, BLF_Init, BLF_Update, BLF_Final, BLF_HexMode, BLF_B64Mode, 3, BLF_Ecb},
};

// Relies on the order of Mode: kEcb and kCbc come first and need whole blocks, the modes after
// them take any length. For 20 bytes and a block of 16, CBC does not fit (4 left over) but CTR
// does. A new mode in the enum must keep this order, which block_cipher_bytes also uses.
bool length_fits(Mode m, std::size_t n, int block) { return m == kBadMode ? false : (m > kCbc || n % block == 0); }

// The bytes of one message for a family: key, IV (or none), data.
struct Message {
    std::vector<std::uint8_t> key, iv, data;
    // When set, the caller passes a null IV; the iv bytes are drawn all the same.
    bool no_iv;
};

// Draws the key, the IV and the data for one family, in that order. A fixed family gets exactly
// its key length. Blowfish gets 0 to 58 bytes, so that 0, 57 and 58 fall outside its range of 1 to
// 56 and test the refusal.
Message draw_message(FuzzedDataProvider& in, const Family& f, std::size_t most) {
    Message m;
    const int klen = f.key_min == f.key_max ? f.key_min : in.ConsumeIntegralInRange(0, f.key_max + 2);
    m.key = in.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(klen));
    // The input may run out before klen bytes are drawn; the resize fills the rest with zeros.
    // Without it a fixed-key family, which is told no length, would read past the end of the key.
    m.key.resize(static_cast<std::size_t>(klen));
    m.iv = in.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(f.block));
    m.iv.resize(static_cast<std::size_t>(f.block));
    // One message in 16 goes without an IV, which only ECB is expected to accept.
    m.no_iv = in.ConsumeIntegralInRange(0, 15) == 0;
    m.data = bytes(in, most);
    return m;
}

// Encrypts once with arguments that may be null, mismatched or badly sized, and compares the
// result with a prediction. After a success it decrypts, repeats the work in place and then
// repeats it through a handle, using the first ciphertext as the reference each time.
void block_cipher_bytes(FuzzedDataProvider& in) {
    const Family& f = kFamilies[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kFamilies) - 1)];
    const ModeText mt = pick_mode(in);
    Message m = draw_message(in, f, 300);
    // Kept apart from the data size on purpose: n may be negative or differ from plain.size(), so
    // each later step has to say which of the two it means.
    const std::int32_t n = length_for(in, m.data.size());
    const Exact key(m.key), iv(m.iv), plain(m.data);
    const unsigned char* ivp = m.no_iv ? nullptr : iv.data();
    const std::int32_t klen = key.len();

    Exact ct(plain.size());
    // Source, output and key pointers can each turn into null here. The later calls go back to
    // data(), since they test results and not argument checks.
    const unsigned char* src = or_null(in, plain.data());
    unsigned char* dst = or_null(in, ct.data());
    const unsigned char* kp = or_null(in, key.data());
    const std::int32_t rc = f.bytes_mode(dst, src, n, kp, klen, 1, mt.get(), ivp);
    const Mode mode = mode_of(mt.get());
    // For a fixed family this always holds, because klen is both bounds. For Blowfish it rejects
    // 0, 57 and 58.
    const bool key_ok = klen >= f.key_min && klen <= f.key_max && klen > 0;
    // Sufficient conditions for success, not necessary ones: when they hold the call must return
    // 0, but when they don't it may still succeed, for instance with n below the buffer size. That
    // is why only the true case is checked and the code after it branches on rc.
    const bool should = src && dst && kp && mode != kBadMode && key_ok && (ivp || mode == kEcb) && n >= 0 &&
                        static_cast<std::size_t>(n) == plain.size() && n > 0 && length_fits(mode, plain.size(), f.block);
    if (should) QV_CHECK(rc == 0);
    if (rc != 0) {
        // A refusal has to come before the first byte is written, otherwise part of the canary
        // would be gone.
        QV_CHECK(ct.all(kCanary));
        return;
    }
    // Guards the casts of n to size_t below; a negative n that was accepted would become a huge
    // count.
    QV_CHECK(n >= 0);
    // Only the first n bytes are the message.
    QV_CHECK(ct.all(kCanary, static_cast<std::size_t>(n)));

    // Sized like the plaintext buffer, while only the first n bytes are compared, as nothing past
    // n was encrypted.
    Exact back(plain.size());
    QV_CHECK(f.bytes_mode(back.data(), ct.data(), n, key.data(), klen, 0, mt.get(), ivp) == 0);
    QV_CHECK(std::memcmp(back.data(), plain.data(), static_cast<std::size_t>(n)) == 0);

    // In place gives what out of place gave.
    Exact same(plain);
    // Source and destination are the same buffer, so a cipher that reads an input block after
    // overwriting it, as CBC or CFB chaining might, would differ from ct here.
    QV_CHECK(f.bytes_mode(same.data(), same.data(), n, key.data(), klen, 1, mt.get(), ivp) == 0);
    QV_CHECK(std::memcmp(same.data(), ct.data(), static_cast<std::size_t>(n)) == 0);

    // The same work through a handle, in pieces of whole blocks (the last
    // piece any length), gives the same bytes.
    if (n == 0 || static_cast<std::size_t>(n) != plain.size()) return;
    // From here on n equals plain.size() and is not 0, so ct is filled to its end and the finished
    // stream can be compared with all of it.
    const std::int32_t h = f.init(key.data(), klen, 1, mt.get(), ivp);
    QV_CHECK(h != 0);
    Exact stream(plain);
    std::size_t done = 0;
    // Each round may first make a refused call and an ECB call, then passes on the next piece.
    // Neither extra call may disturb the chain, and the comparison after the loop is what proves
    // it.
    while (done < plain.size()) {
        std::size_t piece = in.ConsumeIntegralInRange<std::size_t>(0, 4) * static_cast<std::size_t>(f.block);
        // A draw of 0 or one that passes the end takes all that is left, so every round advances
        // and only the last piece can hold a part block. With 50 bytes, a block of 16 and 32 done,
        // a draw of 2 blocks would reach 64, so the piece becomes 18.
        if (piece == 0 || done + piece > plain.size()) piece = plain.size() - done;
        // A refused call between the pieces (a part block in ECB or CBC, a
        // negative length) changes neither the data nor the chain.
        if (in.ConsumeIntegralInRange(0, 3) == 0) {
            // Only ECB and CBC refuse a part block. In the other modes such a call would be valid
            // and move the chain on, so there the refused call uses a negative length.
            const bool part_block = mode <= kCbc && in.ConsumeBool();
            // One byte less than a block for the part-block case; otherwise 4 bytes that go with a
            // length of -1.
            Exact odd(part_block ? static_cast<std::size_t>(f.block) - 1 : 4);
            const Exact before(odd);
            QV_CHECK(f.update(h, odd.data(), part_block ? odd.len() : -1) != 0);
            QV_CHECK(odd.same(before));
        }
        // ECB with the handle's key, between the pieces, equals ECB in one
        // call and leaves the chain alone.
        if (f.ecb && plain.size() >= static_cast<std::size_t>(f.block) && in.ConsumeBool()) {
            const bool enc = in.ConsumeBool();
            Exact block(plain.data(), static_cast<std::size_t>(f.block)), want(block.size());
            // The expected block comes from a separate one-call ECB, which needs no IV. Its
            // direction is drawn freely, so the handle, opened for encryption, must also decrypt
            // in ECB.
            QV_CHECK(f.bytes_mode(want.data(), block.data(), block.len(), key.data(), klen, enc, "ECB", nullptr) == 0);
            QV_CHECK(f.ecb(h, block.data(), block.len(), enc) == 0);
            QV_CHECK(block.same(want));
        }
        // The piece is processed in a buffer of its own size, so that a write past it does not
        // land unnoticed in the rest of the stream; the result is then copied back.
        Exact chunk(stream.data() + done, piece);
        QV_CHECK(f.update(h, chunk.data(), chunk.len()) == 0);
        std::memcpy(stream.data() + done, chunk.data(), piece);
        done += piece;
    }
    // Also the proof that the refused and ECB calls left the chain alone: a shifted chain would
    // change the pieces after them.
    QV_CHECK(stream.same(ct));
    // Must come before the probes below, which expect the handle to be closed.
    QV_CHECK(f.final(h) == 0);
    // The handle is dead now: refused, data untouched.
    Exact probe(plain);
    QV_CHECK(f.update(h, probe.data(), probe.len()) == INVALID_HANDLE_ERROR);
    QV_CHECK(probe.same(plain));
    QV_CHECK(f.final(h) == INVALID_HANDLE_ERROR);
}

// Handles across families: a second Init of the same context kills the
// first handle; a handle from another context is refused; a random number is
// refused. None of them touches the data.
void block_cipher_handles(FuzzedDataProvider& in) {
    const Family& a = kFamilies[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kFamilies) - 1)];
    const Family& b = kFamilies[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kFamilies) - 1)];
    // Large enough for every family: 56 bytes is the longest key (Blowfish) and 16 the largest
    // block. Each family reads only as much as it needs.
    std::vector<std::uint8_t> k(56, 0x3C), iv(16, 0x11);
    // This handle must be opened before the next one, because the test is whether the second Init
    // ends the first. AES128 and AES256 share context 0, so ha dies; DES and TDEA have contexts 1
    // and 2, so it lives.
    const std::int32_t ha = a.init(k.data(), a.key_max, 1, "CBC", iv.data());
    const std::int32_t hb = b.init(k.data(), b.key_max, 0, "CTR", iv.data());
    QV_CHECK(ha != 0 && hb != 0);
    const std::vector<std::uint8_t> data = in.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(a.block));
    Exact block(a.block);
    // Copies only what was drawn; if the input ran short, the rest of the block keeps the canary,
    // which serves as data just as well.
    std::copy(data.begin(), data.end(), block.data());
    const Exact before(block);
    const std::int32_t guess = in.ConsumeIntegral<std::int32_t>();
    // With a shared context the call uses ha, which must now be dead. With separate contexts ha is
    // still open, and a random number is tried in its place.
    const std::int32_t rc = a.update(a.context == b.context ? ha : guess, block.data(), block.len());
    if (a.context == b.context || rc != 0) {
        QV_CHECK(rc == INVALID_HANDLE_ERROR);
        QV_CHECK(block.same(before));
    } else {
        // The random number was accepted, which is right only if it happened to be the live handle
        // itself.
        QV_CHECK(guess == ha);
    }
    // The result is not checked, since ha may be dead or alive depending on the contexts.
    a.final(ha);
    b.final(hb);
    // hb was closed on the line before, so a second close must be refused, whatever happened to
    // ha.
    QV_CHECK(b.final(hb) == INVALID_HANDLE_ERROR);
    // 0 is what Init returns on failure, so it must never pass for a live handle.
    QV_CHECK(b.update(0, block.data(), block.len()) == INVALID_HANDLE_ERROR);
}

// Encrypts hex or Base64 text in one call and decrypts the result with the same key, mode and IV.
// It does not predict success: a refusal is accepted as long as the output is untouched, and a
// success has to survive the round trip.
void block_cipher_text(FuzzedDataProvider& in) {
    const Family& f = kFamilies[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kFamilies) - 1)];
    const bool b64 = in.ConsumeBool();
    const ModeText mt = pick_mode(in);
    Message m = draw_message(in, f, 96);
    // Converts in two steps: a call with no buffer asks for the length, then a buffer of that
    // length plus the NUL is filled. Empty data returns early, because a room of 0 would again be
    // read as a question about the size.
    auto b64_of = [](const std::vector<std::uint8_t>& v) {
        if (v.empty()) return std::string();
        const std::int32_t need = CNV_B64StrFromBytes(nullptr, 0, v.data(), static_cast<std::int32_t>(v.size()));
        Exact out(static_cast<std::size_t>(need) + 1);
        QV_CHECK(CNV_B64StrFromBytes(out.chars(), need, v.data(), static_cast<std::int32_t>(v.size())) == need);
        return std::string(out.chars(), static_cast<std::size_t>(need));
    };
    // The text form of the chosen encoding; data, key and IV must all use the same one.
    auto form = [&](const std::vector<std::uint8_t>& v) {
        return b64 ? b64_of(v) : hex_of(v.data(), v.size());
    };
    // Sometimes a fuzzed text replaces the data.
    const std::string data = in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeRandomLengthString(64) : form(m.data);
    const Exact input = text(data), key = text(form(m.key)), iv = text(form(m.iv));
    // Encryption and decryption go through the same pointer, so the two forms cannot be mixed.
    const auto call = b64 ? f.b64_mode : f.hex_mode;
    Exact out(input.size());
    const std::int32_t rc = call(out.chars(), input.chars(), key.chars(), 1, mt.get(), m.no_iv ? nullptr : iv.chars());
    if (rc != 0) {
        QV_CHECK(out.all(kCanary));
        return;
    }
    const std::size_t len = std::strlen(out.chars());
    // The NUL must fall inside the buffer, so the encrypted text may not be longer than the input
    // text allows.
    QV_CHECK(len < out.size());
    // A copy cut to the text and its NUL, so that decryption is given nothing beyond the text
    // itself.
    Exact back(len + 1);
    std::memcpy(back.data(), out.data(), len + 1);
    Exact plain(back.size());
    QV_CHECK(call(plain.chars(), back.chars(), key.chars(), 0, mt.get(), m.no_iv ? nullptr : iv.chars()) == 0);
    // A canonical text comes back as it was (hex in upper case).
    if (data == form(m.data)) QV_CHECK(std::string(plain.chars()) == data);
}

// The variable-block engine: whole blocks are transformed, a trailing partial
// block is not written.
void rijndael_bytes(FuzzedDataProvider& in) {
    const int sizes[] = {128, 192, 256};
    // Sizes in bits. About half the draws take one of the three valid sizes and the others range
    // over 0 to 300, mostly invalid. The key and the block are drawn separately, so all nine valid
    // pairs can occur.
    const int kb = in.ConsumeBool() ? sizes[in.ConsumeIntegralInRange(0, 2)] : in.ConsumeIntegralInRange(0, 300);
    const int bb = in.ConsumeBool() ? sizes[in.ConsumeIntegralInRange(0, 2)] : in.ConsumeIntegralInRange(0, 300);
    const bool valid = (kb == 128 || kb == 192 || kb == 256) && (bb == 128 || bb == 192 || bb == 256);
    // For invalid sizes the buffers take 32 bytes, the largest valid size, so that the call is
    // refused for its bit count and not for a short buffer.
    const std::size_t klen = valid ? static_cast<std::size_t>(kb / 8) : 32, blen = valid ? static_cast<std::size_t>(bb / 8) : 32;
    std::vector<std::uint8_t> kv = in.ConsumeBytes<std::uint8_t>(klen), ivv = in.ConsumeBytes<std::uint8_t>(blen);
    kv.resize(klen);
    ivv.resize(blen);
    const Exact key(kv), iv(ivv);
    const ModeText mt = pick_mode(in);
    const Exact plain(bytes(in, 200));
    const std::int32_t n = length_for(in, plain.size());
    Exact ct(plain.size());
    const std::int32_t rc = AES_BytesMode(ct.data(), plain.data(), n, key.data(), kb, bb, 1, mt.get(), iv.data());
    const Mode mode = mode_of(mt.get());
    // Success is required only for ECB and CBC. The length need not be a multiple of the block: 5
    // bytes must be accepted too, with nothing written.
    if (valid && (mode == kEcb || mode == kCbc) && n > 0) QV_CHECK(rc == 0);
    if (rc != 0) {
        QV_CHECK(ct.all(kCanary));
        return;
    }
    // Integer division drops the trailing part: for n = 50 and a 24-byte block, 50 / 24 * 24 = 48,
    // so bytes 48 and 49 of the output must still be canary.
    const std::size_t whole = n > 0 ? static_cast<std::size_t>(n) / blen * blen : 0;
    QV_CHECK(ct.all(kCanary, whole));
    Exact back(plain.size());
    QV_CHECK(AES_BytesMode(back.data(), ct.data(), n, key.data(), kb, bb, 0, mt.get(), iv.data()) == 0);
    QV_CHECK(std::memcmp(back.data(), plain.data(), whole) == 0);
    // Decryption follows the same rule and leaves its own tail unwritten.
    QV_CHECK(back.all(kCanary, whole));
    // The same through a handle.
    if (whole == 0) return;
    const std::int32_t h = AES_Init(key.data(), kb, bb, 1, mt.get(), iv.data());
    QV_CHECK(h != 0);
    // Only the whole blocks go through the handle, since the one-call form wrote no more than
    // these.
    Exact stream(plain.data(), whole);
    // ECB on the open context first: as one ECB call, and the chain untouched.
    const bool enc = in.ConsumeBool();
    Exact block(plain.data(), blen), want(blen);
    QV_CHECK(AES_BytesMode(want.data(), block.data(), block.len(), key.data(), kb, bb, enc, "ECB", nullptr) == 0);
    // Has to run before the first Update. If it touched the chain, the Update below would no
    // longer give the same bytes as ct.
    QV_CHECK(AES_Ecb(h, block.data(), block.len(), enc) == 0);
    QV_CHECK(block.same(want));
    QV_CHECK(AES_Update(h, stream.data(), stream.len()) == 0);
    QV_CHECK(stream.same(ct.data(), whole));
    QV_CHECK(AES_Final(h) == 0);
    QV_CHECK(AES_Update(h, stream.data(), stream.len()) == INVALID_HANDLE_ERROR);
    QV_CHECK(stream.same(ct.data(), whole));
}

// ---- GCM -------------------------------------------------------------------
void gcm(FuzzedDataProvider& in) {
    // The first three lengths are valid AES key sizes, the last two are not. The index below takes
    // a valid one in 8 draws of 10, so that most runs get past the key check.
    const std::size_t klens[] = {16, 24, 32, 0, 20};
    const std::size_t klen = klens[in.ConsumeIntegralInRange(0, 9) < 8 ? in.ConsumeIntegralInRange(0, 2) : in.ConsumeIntegralInRange(3, 4)];
    std::vector<std::uint8_t> kv = in.ConsumeBytes<std::uint8_t>(klen);
    kv.resize(klen);
    const Exact key(kv);
    Exact iv(bytes(in, 40));
    const Exact aad(bytes(in, 64));
    const Exact plain(bytes(in, 200));
    const std::int32_t tag_len = in.ConsumeIntegralInRange<std::int32_t>(-1, 20);
    // A tag length of -1 or 0 becomes an empty buffer, so the library is passed 0 and never the
    // negative number.
    Exact tag(tag_len > 0 ? static_cast<std::size_t>(tag_len) : 0);
    Exact ct(plain.size());
    // A null AAD pointer is tried only when the AAD is empty, where its length of 0 says that
    // there is nothing to read.
    const unsigned char* aadp = aad.size() == 0 ? or_null(in, aad.data()) : aad.data();
    const std::int32_t rc = GCM_Encrypt(ct.data(), ct.len(), tag.data(), tag.len(), plain.data(), plain.len(),
                                        key.data(), key.len(), iv.data(), iv.len(), aadp, aad.len(), 0);
    // Success is demanded only with a valid key, a non-empty IV and message and a tag of at least
    // 4 bytes. Other inputs may be refused, but then neither output may be touched.
    const bool should = (klen == 16 || klen == 24 || klen == 32) && iv.size() > 0 && tag_len >= 4 && plain.size() > 0;
    if (should) QV_CHECK(rc == 0);
    if (rc != 0) {
        QV_CHECK(ct.all(kCanary) && tag.all(kCanary));
        return;
    }
    // A GCM tag has at most 16 bytes. With a 20-byte buffer, 16 are written and the last 4 must
    // remain canary.
    const std::size_t checked = std::min<std::size_t>(tag.size(), 16);
    if (tag.size() > 16) QV_CHECK(tag.all(kCanary, 16));
    // The rest compares and alters tags, which needs at least one tag byte.
    if (tag.size() == 0) return;

    // One key through a handle gives the same message.
    const std::int32_t h = GCM_InitKey(key.data(), key.len(), 0);
    QV_CHECK(h != 0);
    Exact ct2(plain.size()), tag2(tag.size());
    // A refused call on the handle writes nothing and keeps the key.
    QV_CHECK(GCM_NextEncrypt(h, ct2.data(), ct2.len(), tag2.data(), 2, plain.data(), plain.len(), iv.data(),
                             iv.len(), aad.data(), aad.len()) == -SHORT_BUF_ERROR);
    QV_CHECK(GCM_NextEncrypt(h, ct2.data(), ct2.len(), tag2.data(), tag2.len(), plain.data(), plain.len(), iv.data(),
                             0, aad.data(), aad.len()) == -BAD_IV_ERROR);
    QV_CHECK(ct2.all(kCanary) && tag2.all(kCanary));
    // The same handle must still work after the two refusals and give the ciphertext and tag of
    // the one-call form.
    QV_CHECK(GCM_NextEncrypt(h, ct2.data(), ct2.len(), tag2.data(), tag2.len(), plain.data(), plain.len(), iv.data(),
                             iv.len(), aad.data(), aad.len()) == 0);
    QV_CHECK(ct2.same(ct) && tag2.same(tag));

    Exact back(plain.size());
    QV_CHECK(GCM_Decrypt(back.data(), back.len(), ct.data(), ct.len(), key.data(), key.len(), iv.data(), iv.len(),
                         aad.data(), aad.len(), tag.data(), tag.len(), 0) == 0);
    QV_CHECK(back.same(plain));

    // Flip one bit of the ciphertext, the AAD, the IV or the checked tag: refused, nothing written.
    const std::size_t total = 8 * (ct.size() + aad.size() + iv.size() + checked);
    std::size_t bit = in.ConsumeIntegralInRange<std::size_t>(0, total - 1);
    Exact fct(ct), faad(aad), fiv(iv), ftag(tag);
    // Walks the buffers as if they were joined and flips the chosen bit in the one that holds it.
    // With 10 bytes of ciphertext, no AAD and a 12-byte IV, bit 100 passes the ciphertext (100 -
    // 80 = 20) and lands in IV byte 2, bit 4. SIZE_MAX then marks the flip as done, and the second
    // test keeps it from being counted down again.
    auto flip = [&bit](Exact& e, std::size_t limit) {
        if (bit < 8 * limit) {
            e.data()[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            bit = SIZE_MAX;
        } else if (bit != SIZE_MAX) {
            bit -= 8 * limit;
        }
    };
    flip(fct, fct.size());
    flip(faad, faad.size());
    flip(fiv, fiv.size());
    // The limits of the four calls must add up to total, otherwise a drawn bit could fall past the
    // end and leave the message unaltered.
    flip(ftag, checked);
    Exact forged(plain.size());
    const bool one_shot = in.ConsumeBool();
    // The forged message goes either through the one-call form or through the open handle, so the
    // handle must not be closed before this point.
    const std::int32_t frc =
        one_shot ? GCM_Decrypt(forged.data(), forged.len(), fct.data(), fct.len(), key.data(), key.len(), fiv.data(),
                               fiv.len(), faad.data(), faad.len(), ftag.data(), ftag.len(), 0)
                 : GCM_NextDecrypt(h, forged.data(), forged.len(), fct.data(), fct.len(), fiv.data(), fiv.len(),
                                   faad.data(), faad.len(), ftag.data(), ftag.len());
    // Through the handle, the refusal is required only for a message that has data.
    if (one_shot || plain.size() > 0) {
        QV_CHECK(frc == -DECRYPT_ERROR);
        QV_CHECK(forged.all(kCanary));
    }
    QV_CHECK(GCM_FinishKey(h) == 0);
    // A second close must be refused, as must the decryption of the genuine message below, which
    // would succeed with a live handle.
    QV_CHECK(GCM_FinishKey(h) == INVALID_HANDLE_ERROR);
    Exact dead(plain.size());
    QV_CHECK(GCM_NextDecrypt(h, dead.data(), dead.len(), ct.data(), ct.len(), iv.data(), iv.len(), aad.data(),
                             aad.len(), tag.data(), tag.len()) == INVALID_HANDLE_ERROR);
    QV_CHECK(dead.all(kCanary));
}

// ---- key wrap --------------------------------------------------------------
void key_wrap(FuzzedDataProvider& in) {
    const std::uint32_t opts[] = {CIPHER_OPT_TDEA, CIPHER_OPT_AES128, CIPHER_OPT_AES192, CIPHER_OPT_AES256, 0x50, 0};
    // The extra random bits are masked with ~0xF0, so bits 4 to 7 keep what the table gave and the
    // cipher choice there does not change by accident.
    const std::uint32_t opt = opts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(opts) - 1)] |
                              (in.ConsumeBool() ? in.ConsumeIntegral<std::uint32_t>() & ~0xF0u : 0u);
    const std::size_t kek_len = in.ConsumeIntegralInRange<std::size_t>(0, 40);
    std::vector<std::uint8_t> kv = in.ConsumeBytes<std::uint8_t>(kek_len);
    kv.resize(kek_len);
    const Exact kek(kv);
    const Exact data(bytes(in, 80));
    // Without a buffer the call returns the wrapped size, or a negative error if the arguments are
    // not acceptable. That answer drives everything after it.
    const std::int32_t need = CIPHER_KeyWrap(nullptr, 0, data.data(), data.len(), kek.data(), kek.len(), opt);
    if (need < 0) {
        Exact out(64);
        // The real call must fail with the same code as the size query, so a caller can rely on
        // the query alone.
        QV_CHECK(CIPHER_KeyWrap(out.data(), out.len(), data.data(), data.len(), kek.data(), kek.len(), opt) == need);
        QV_CHECK(out.all(kCanary));
        return;
    }
    // One byte short is refused and writes nothing.
    Exact small(static_cast<std::size_t>(need) - 1);
    QV_CHECK(CIPHER_KeyWrap(small.data(), small.len(), data.data(), data.len(), kek.data(), kek.len(), opt) ==
             -SHORT_BUF_ERROR);
    QV_CHECK(small.all(kCanary));
    Exact wrapped(static_cast<std::size_t>(need));
    QV_CHECK(CIPHER_KeyWrap(wrapped.data(), wrapped.len(), data.data(), data.len(), kek.data(), kek.len(), opt) == need);
    Exact back(data.size());
    // Unwrapping returns the length of the original data, not 0 as the GCM calls do.
    QV_CHECK(CIPHER_KeyUnwrap(back.data(), back.len(), wrapped.data(), wrapped.len(), kek.data(), kek.len(), opt) ==
             data.len());
    QV_CHECK(back.same(data));
    // A flipped bit fails the integrity check and leaves zeros.
    const std::size_t bit = in.ConsumeIntegralInRange<std::size_t>(0, 8 * wrapped.size() - 1);
    // Alters the wrapped key in place, so the good unwrap has to be done before this.
    wrapped.data()[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    // Up to 8 bytes more room than needed, to see that the whole buffer is cleared. The buffer
    // starts as canary, so zeros show that it was written, unlike the refusals elsewhere that
    // leave it alone.
    Exact refused(data.size() + in.ConsumeIntegralInRange<std::size_t>(0, 8));
    QV_CHECK(CIPHER_KeyUnwrap(refused.data(), refused.len(), wrapped.data(), wrapped.len(), kek.data(), kek.len(),
                              opt) == -DECRYPT_ERROR);
    QV_CHECK(refused.all(0));
}

// ---- digests, MACs, PBKDF2 ----------------------------------------------------
struct Stream {
    // Ties the entry to the option number of the one-call functions; digests and macs look entries
    // up by it.
    std::uint32_t opt;
    std::size_t size;
    std::int32_t (*init)();
    std::int32_t (*add)(std::int32_t, const unsigned char*, std::int32_t);
    // Takes the output first and the handle second, and closes the handle when it succeeds.
    std::int32_t (*digest)(char*, std::int32_t);
    std::int32_t (*reset)(std::int32_t);
    std::int32_t (*hmac)(char*, const unsigned char*, std::int32_t, const unsigned char*, std::int32_t);
};
// Only these three algorithms are tested as streams; for other options the loops over this table
// do nothing.
const Stream kStreams[] = {
    {OPT_HASH_SHA1, 20, SHA1_Init, SHA1_AddBytes, SHA1_HexDigest, SHA1_Reset, SHA1_Hmac},
    {OPT_HASH_SHA256, 32, SHA2_Init, SHA2_AddBytes, SHA2_HexDigest, SHA2_Reset, SHA2_Hmac},
    {OPT_HASH_MD5, 16, MD5_Init, MD5_AddBytes, MD5_HexDigest, MD5_Reset, MD5_Hmac},
};

// The table is in the order of the option numbers, and the mask keeps the index within its 8
// entries. For 8 and 9, which digests also draws, it gives the sizes of 0 and 1; digests returns
// before using them.
std::size_t digest_size(std::uint32_t opt) {
    const std::size_t sizes[] = {20, 16, 16, 32, 48, 64, 28, 20};
    return sizes[opt & 7];
}

void digests(FuzzedDataProvider& in) {
    const std::uint32_t opt = in.ConsumeIntegralInRange<std::uint32_t>(0, 9);
    const Exact msg(bytes(in, 300));
    const std::size_t full = digest_size(opt);
    const std::int32_t room = in.ConsumeIntegralInRange<std::int32_t>(-1, 70);
    Exact out(room > 0 ? static_cast<std::size_t>(room) : 0);
    const std::int32_t rc = HASH_Bytes(out.data(), out.len(), msg.data(), msg.len(), opt);
    if (opt > 7) {
        QV_CHECK(rc == -BAD_FLAG_ERROR && out.all(kCanary));
        return;
    }
    // The digest is cut to the room given, and with no room the full size is returned. For a
    // 32-byte digest a room of 10 returns 10, a room of 70 returns 32, and a room of 0 returns 32
    // without writing.
    QV_CHECK(rc == static_cast<std::int32_t>(room >= 1 ? std::min<std::size_t>(full, out.size()) : full));
    if (out.size() > full) QV_CHECK(out.all(kCanary, full));

    // The whole digest, in hex from bytes, in hex from hex, and streamed.
    Exact raw(full);
    QV_CHECK(HASH_Bytes(raw.data(), raw.len(), msg.data(), msg.len(), opt) == raw.len());
    if (room >= 1) QV_CHECK(std::memcmp(out.data(), raw.data(), static_cast<std::size_t>(rc)) == 0);
    const std::string want = hex_of(raw.data(), raw.size(), false);
    Exact hex(2 * full + 1);
    // The room passed does not count the NUL, so the buffer is one character longer than the
    // number given.
    QV_CHECK(HASH_HexFromBytes(hex.chars(), static_cast<std::int32_t>(2 * full), msg.data(), msg.len(), opt) ==
             static_cast<std::int32_t>(2 * full));
    QV_CHECK(want == hex.chars());
    const Exact msg_hex = text(hex_of(msg.data(), msg.size(), in.ConsumeBool()));
    Exact hex2(2 * full + 1);
    QV_CHECK(HASH_HexFromHex(hex2.chars(), static_cast<std::int32_t>(2 * full), msg_hex.chars(), opt) ==
             static_cast<std::int32_t>(2 * full));
    QV_CHECK(want == hex2.chars());
    // A shorter hex room gets whole bytes only.
    const std::int32_t short_room = in.ConsumeIntegralInRange<std::int32_t>(1, static_cast<std::int32_t>(2 * full));
    Exact part(static_cast<std::size_t>(short_room) + 1);
    const std::int32_t got = HASH_HexFromBytes(part.chars(), short_room, msg.data(), msg.len(), opt);
    // The length must be even because a byte is never split: with a room of 7, a result of 6
    // passes and 7 does not.
    QV_CHECK(got >= 0 && got <= short_room && got % 2 == 0 && part.chars()[got] == '\0');
    QV_CHECK(want.compare(0, static_cast<std::size_t>(got), part.chars()) == 0);

    for (const Stream& s : kStreams) {
        if (s.opt != opt) continue;
        const std::int32_t h = s.init();
        QV_CHECK(h != 0);
        std::size_t done = 0;
        while (done < msg.size()) {
            // Up to 130 bytes at a time: these three hashes work on 64-byte blocks, so pieces can
            // stay inside a block, cross one boundary or span two whole blocks.
            const std::size_t piece = std::min(msg.size() - done, in.ConsumeIntegralInRange<std::size_t>(1, 130));
            const Exact chunk(msg.data() + done, piece);
            // Refused additions (a negative length, no data) leave the digest as it was.
            if (in.ConsumeIntegralInRange(0, 3) == 0) {
                // Subtracting from -1 makes the length negative for every piece size: a piece of 5
                // gives -6.
                QV_CHECK(s.add(h, chunk.data(), -1 - static_cast<std::int32_t>(piece)) == BAD_PARAM_ERROR);
                QV_CHECK(s.add(h, nullptr, chunk.len()) == BAD_PARAM_ERROR);
            }
            QV_CHECK(s.add(h, chunk.data(), chunk.len()) == 0);
            done += piece;
        }
        Exact sd(2 * s.size + 1);
        // Reading the digest also closes the handle, so add and reset are refused afterwards.
        QV_CHECK(s.digest(sd.chars(), h) == 0);
        QV_CHECK(want == sd.chars());
        // Closed: the handle is refused and the output untouched.
        Exact dead(2 * s.size + 1);
        QV_CHECK(s.digest(dead.chars(), h) == INVALID_HANDLE_ERROR && dead.all(kCanary));
        QV_CHECK(s.add(h, msg.data(), msg.len()) == INVALID_HANDLE_ERROR);
        QV_CHECK(s.reset(h) == INVALID_HANDLE_ERROR);
    }
}

void macs(FuzzedDataProvider& in) {
    const bool cmac = in.ConsumeBool();
    // A CMAC option combines the flag with a small cipher number; an HMAC option is the hash
    // number itself, which lets the loop at the end match it with kStreams.
    std::uint32_t opt = cmac ? OPT_MAC_CMAC | in.ConsumeIntegralInRange<std::uint32_t>(0, 4)
                             : in.ConsumeIntegralInRange<std::uint32_t>(0, 8);
    const Exact msg(bytes(in, 200));
    const Exact key(bytes(in, 150));
    Exact out(64);
    const std::int32_t rc = MAC_Bytes(out.data(), out.len(), msg.data(), msg.len(), key.data(), key.len(), opt);
    if (rc < 0) {
        QV_CHECK(out.all(kCanary));
        Exact hex(129);
        // The hex form must refuse the same arguments with the same code. Its 129 characters fit
        // the largest result, 64 bytes, and the NUL.
        QV_CHECK(MAC_HexFromBytes(hex.chars(), 128, msg.data(), msg.len(), key.data(), key.len(), opt) == rc);
        QV_CHECK(hex.all(kCanary));
        return;
    }
    QV_CHECK(rc > 0 && rc <= 64 && out.all(kCanary, static_cast<std::size_t>(rc)));
    const std::size_t full = static_cast<std::size_t>(rc);
    const std::string want = hex_of(out.data(), full, false);
    Exact hex(2 * full + 1);
    QV_CHECK(MAC_HexFromBytes(hex.chars(), hex.len() - 1, msg.data(), msg.len(), key.data(), key.len(), opt) ==
             hex.len() - 1);
    QV_CHECK(want == hex.chars());
    // The hex form and the HMAC functions below are compared only when there is a key.
    if (key.size() >= 1) {
        const Exact mh = text(hex_of(msg.data(), msg.size())), kh = text(hex_of(key.data(), key.size(), false));
        Exact hex2(2 * full + 1);
        QV_CHECK(MAC_HexFromHex(hex2.chars(), hex2.len() - 1, mh.chars(), kh.chars(), opt) == hex2.len() - 1);
        QV_CHECK(want == hex2.chars());
    }
    for (const Stream& s : kStreams) {
        // CMAC has no counterpart in kStreams, so only HMAC results are compared here.
        if (cmac || s.opt != opt || key.size() == 0) continue;
        Exact sh(2 * s.size + 1);
        QV_CHECK(s.hmac(sh.chars(), msg.data(), msg.len(), key.data(), key.len()) == 0);
        QV_CHECK(want == sh.chars());
    }
}

void pbkdf2(FuzzedDataProvider& in) {
    const std::uint32_t opts[] = {OPT_HASH_SHA1, OPT_HASH_SHA224, OPT_HASH_SHA256, OPT_HASH_SHA384,
                                  OPT_HASH_SHA512, OPT_HASH_MD5};
    const std::uint32_t opt = opts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(opts) - 1)];
    const std::string pw = in.ConsumeRandomLengthString(40);
    const Exact pwb(reinterpret_cast<const std::uint8_t*>(pw.data()), pw.size());
    const Exact salt(bytes(in, 40));
    // Small counts keep a step fast while still covering a negative count, 0 and repeated rounds.
    const std::int32_t count = in.ConsumeIntegralInRange<std::int32_t>(-1, 3);
    const std::int32_t klen = in.ConsumeIntegralInRange<std::int32_t>(-1, 100);
    Exact out(klen > 0 ? static_cast<std::size_t>(klen) : 0);
    const unsigned char* pwp = pwb.data();
    const unsigned char* sp = salt.data();
    const std::int32_t rc = PBE_Kdf2(out.data(), klen, pwp, pwb.len(), sp, salt.len(), count, opt);
    // Here the prediction is exact in both directions: MD5, a key length below 1 or a negative
    // count must fail, and everything else, a count of 0 included, must succeed.
    const bool should = opt != OPT_HASH_MD5 && klen > 0 && count >= 0;
    QV_CHECK(should ? rc == 0 : rc != 0);
    if (rc != 0) {
        QV_CHECK(out.all(kCanary));
        return;
    }
    // A shorter key is the start of the longer one; the hex form agrees.
    const std::int32_t shorter = in.ConsumeIntegralInRange<std::int32_t>(1, klen);
    Exact start(static_cast<std::size_t>(shorter));
    // Holds because PBKDF2 computes its output block by block, each from the password, the salt
    // and the block's index, so the key length only decides where the output is cut.
    QV_CHECK(PBE_Kdf2(start.data(), shorter, pwp, pwb.len(), sp, salt.len(), count, opt) == 0);
    QV_CHECK(std::memcmp(start.data(), out.data(), start.size()) == 0);
    // The hex function takes the password as a C string, which would end at an embedded NUL and
    // give a different key.
    if (pw.find('\0') != std::string::npos || count == 0) return;
    const Exact pwt = text(pw), st = text(hex_of(salt.data(), salt.size(), in.ConsumeBool()));
    Exact hex(2 * out.size() + 1);
    QV_CHECK(PBE_Kdf2Hex(hex.chars(), hex.len() - 1, klen, pwt.chars(), st.chars(), count, opt) == 0);
    QV_CHECK(hex_of(out.data(), out.size()) == hex.chars());
    // One character less than needed: the buffer has 2 characters a byte and len() - 1 is passed.
    // The error comes back without a sign change here, unlike the GCM calls.
    Exact tight(2 * out.size());
    QV_CHECK(PBE_Kdf2Hex(tight.chars(), tight.len() - 1, klen, pwt.chars(), st.chars(), count, opt) == SHORT_BUF_ERROR);
    QV_CHECK(tight.all(kCanary));
}

// ---- padding, zlib, CRC, hex and Base64 --------------------------------------
void padding(FuzzedDataProvider& in) {
    // One draw in 16 takes a block size from 0 to 20 to test the refusals; the others use 8 or 16,
    // the only sizes accepted.
    const std::int32_t block = in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegralInRange(0, 20)
                                                                     : (in.ConsumeBool() ? 8 : 16);
    const Exact data(bytes(in, 100));
    const std::int32_t need = PAD_BytesBlock(nullptr, 0, data.data(), data.len(), block, 0);
    if (block != 8 && block != 16) {
        QV_CHECK(need == -BAD_BLK_LEN_ERROR);
        return;
    }
    // Padding always adds 1 to block bytes, even to data that already fills its blocks: with a
    // block of 8, 13 bytes become 16 and 16 become 24.
    QV_CHECK(need > data.len() && need - data.len() <= block && need % block == 0);
    Exact small(static_cast<std::size_t>(need) - 1);
    QV_CHECK(PAD_BytesBlock(small.data(), small.len(), data.data(), data.len(), block, 0) == -SHORT_BUF_ERROR);
    QV_CHECK(small.all(kCanary));
    Exact padded(static_cast<std::size_t>(need));
    QV_CHECK(PAD_BytesBlock(padded.data(), padded.len(), data.data(), data.len(), block, 0) == need);
    // One byte more than the data, to show that no padding byte is written after it.
    Exact back(data.size() + 1);
    QV_CHECK(PAD_UnpadBytes(back.data(), back.len(), padded.data(), padded.len(), block, 0) == data.len());
    QV_CHECK(std::memcmp(back.data(), data.data(), data.size()) == 0 && back.all(kCanary, data.size()));
    // The hex forms agree with the bytes.
    const Exact dh = text(hex_of(data.data(), data.size()));
    Exact ph(2 * padded.size() + 1);
    QV_CHECK(PAD_HexBlock(ph.chars(), ph.len() - 1, dh.chars(), block, 0) == ph.len() - 1);
    QV_CHECK(hex_of(padded.data(), padded.size()) == ph.chars());
    Exact uh(dh.size());
    QV_CHECK(PAD_UnpadHex(uh.chars(), uh.len() - 1, ph.chars(), block, 0) == uh.len() - 1);
    if (data.size() > 0) QV_CHECK(std::string(dh.chars()) == uh.chars());  // max_chars 0 writes nothing
    // A changed padding byte is refused with the output untouched.
    const std::size_t pad = padded.size() - data.size();
    // XOR with a value from 1 to 255 always changes the byte, and the index counts back from the
    // end by less than pad, so it stays inside the padding.
    padded.data()[padded.size() - 1 - in.ConsumeIntegralInRange<std::size_t>(0, pad - 1)] ^=
        in.ConsumeIntegralInRange<std::uint8_t>(1, 255);
    // Room for the whole padded input, so that a refusal can't be due to a short buffer.
    Exact bad(padded.size());
    const std::int32_t brc = PAD_UnpadBytes(bad.data(), bad.len(), padded.data(), padded.len(), block, 0);
    if (brc < 0) QV_CHECK(brc == -DECRYPT_ERROR && bad.all(kCanary));
    else QV_CHECK(brc % block != 0 || brc < padded.len());  // a changed last byte may still be a valid pad
}

void compression(FuzzedDataProvider& in) {
    const Exact data(bytes(in, 400));
    const std::int32_t need = ZLIB_Deflate(nullptr, 0, data.data(), data.len());
    // Holds for empty data too, as a zlib stream has a header and a checksum even with no content.
    QV_CHECK(need > 0);
    Exact packed(static_cast<std::size_t>(need));
    QV_CHECK(ZLIB_Deflate(packed.data(), packed.len(), data.data(), data.len()) == need);
    Exact small(static_cast<std::size_t>(need) - 1);
    QV_CHECK(ZLIB_Deflate(small.data(), small.len(), data.data(), data.len()) < 0);
    Exact back(data.size());
    QV_CHECK(ZLIB_Inflate(back.data(), back.len(), packed.data(), packed.len()) == data.len());
    QV_CHECK(back.same(data));
    // With no data, the size minus one would wrap around to a huge number.
    if (data.size() > 0) {
        Exact tight(data.size() - 1);
        QV_CHECK(ZLIB_Inflate(tight.data(), tight.len(), packed.data(), packed.len()) == -SHORT_BUF_ERROR);
    }
    QV_CHECK(CRC_Bytes(data.data(), data.len(), 0) == CRC_Bytes(back.data(), back.len(), 0));
    const std::string s(reinterpret_cast<const char*>(data.data()), data.size());
    // CRC_String stops at the first NUL, so the two functions agree only on data without one.
    if (s.find('\0') == std::string::npos) QV_CHECK(CRC_String(text(s).chars(), 0) == CRC_Bytes(data.data(), data.len(), 0));
    QV_CHECK(CRC_Bytes(data.data(), -1, 0) == 0 && CRC_Bytes(nullptr, 5, 0) == 0);
}

void text_forms(FuzzedDataProvider& in) {
    const Exact data(bytes(in, 200));
    const bool b64 = in.ConsumeBool();
    // The encoders share one signature and so do the decoders, which lets a single test cover
    // both; the two choices and the filter must follow the same b64.
    const auto enc = b64 ? CNV_B64StrFromBytes : CNV_HexStrFromBytes;
    const auto dec = b64 ? CNV_BytesFromB64Str : CNV_BytesFromHexStr;
    const std::int32_t need = enc(nullptr, 0, data.data(), data.len());
    QV_CHECK(need >= 0);
    if (need == 0) return;  // max_chars 0 asks for the size and writes nothing
    Exact t(static_cast<std::size_t>(need) + 1);
    QV_CHECK(enc(t.chars(), need, data.data(), data.len()) == need && t.chars()[need] == '\0');
    QV_CHECK(dec(nullptr, 0, t.chars()) == data.len());
    Exact back(data.size());
    QV_CHECK(dec(back.data(), back.len(), t.chars()) == data.len());
    QV_CHECK(back.same(data));
    // The filter keeps a clean text as it is, in place.
    const auto filter = b64 ? CNV_B64Filter : CNV_HexFilter;
    Exact copy(t);
    // Source and destination are the same buffer, which the filter has to support.
    QV_CHECK(filter(copy.chars(), copy.chars(), need) == need);
    QV_CHECK(std::memcmp(copy.data(), t.data(), static_cast<std::size_t>(need)) == 0);
}

// ---- PC1, DES key checks, random numbers ------------------------------------
void pc1_and_des_keys(FuzzedDataProvider& in) {
    const Exact data(bytes(in, 100)), key(bytes(in, 300));
    Exact out(data.size());
    const std::int32_t rc = PC1_Bytes(out.data(), data.data(), data.len(), key.data(), key.len());
    if (rc == 0 && data.size() > 0) {
        Exact back(data.size());
        // Applying the cipher twice with the same key must restore the data; there is no separate
        // decrypt call.
        QV_CHECK(PC1_Bytes(back.data(), out.data(), out.len(), key.data(), key.len()) == 0 && back.same(data));
    } else if (rc != 0) {
        QV_CHECK(out.all(kCanary));
    }
    const std::int32_t dk = DES_CheckKey(key.data(), key.len());
    if (key.size() == 8 || key.size() == 16 || key.size() == 24) {
        // A key of valid length is either good or weak; any other length must give
        // BAD_KEY_LEN_ERROR. Parity is not reported.
        QV_CHECK(dk == 0 || dk == WEAK_KEY_ERROR);
        const Exact kh = text(hex_of(key.data(), key.size()));
        QV_CHECK(DES_CheckKeyHex(kh.chars()) == dk);
    } else {
        QV_CHECK(dk == BAD_KEY_LEN_ERROR);
    }
}

// Random values can't be predicted, so the checks are on what holds for any output: ranges,
// lengths, parity, and an untouched buffer after a failure.
void random_numbers(FuzzedDataProvider& in) {
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-2, 300);
    Exact out(n > 0 ? static_cast<std::size_t>(n) : 0);
    const Exact seed(bytes(in, 40));
    const std::int32_t rc = RNG_KeyBytes(out.data(), n, seed.data(), seed.len());
    QV_CHECK(rc == 0 || out.all(kCanary));
    const std::int32_t count = in.ConsumeIntegralInRange<std::int32_t>(-1, 40);
    const std::int32_t max_chars = in.ConsumeIntegralInRange<std::int32_t>(-1, 90);
    Exact hex(max_chars >= 0 ? static_cast<std::size_t>(max_chars) + 1 : 0);
    const std::int32_t hrc = RNG_KeyHex(hex.chars(), max_chars, count, seed.data(), seed.len());
    if (hrc == 0) {
        const std::size_t len = std::strlen(hex.chars());
        // The text consists of whole bytes, so it has an even length, bounded both by the room and
        // by two digits for each requested byte.
        QV_CHECK(len % 2 == 0 && len <= static_cast<std::size_t>(max_chars) &&
                 len <= 2 * static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < len; ++i) QV_CHECK(std::isxdigit(static_cast<unsigned char>(hex.chars()[i])));
    } else {
        QV_CHECK(hex.all(kCanary));
    }
    const std::int32_t lo = in.ConsumeIntegral<std::int32_t>(), hi = in.ConsumeIntegral<std::int32_t>();
    const std::int32_t r = RNG_Number(lo, hi);
    // An empty or reversed range gives its lower end; otherwise both ends are included. The limits
    // are drawn from all 32-bit values, so the width of the range can exceed what a signed 32-bit
    // number holds.
    QV_CHECK(hi <= lo ? r == lo : (r >= lo && r <= hi));
    const std::int32_t r2 = RAN_Long(lo, hi);
    QV_CHECK(hi <= lo ? r2 == lo : (r2 >= lo && r2 <= hi));
    Exact nonce(out.size());
    const std::int32_t nrc = RAN_Nonce(nonce.data(), n);
    QV_CHECK(nrc == 0 || nonce.all(kCanary));
    Exact des(8);
    QV_CHECK(RAN_DESKeyGenerate(des.data(), 0) == 0 && DES_CheckKey(des.data(), 8) == 0);
    // DES keys use the lowest bit of each byte for odd parity, so each byte must have an odd
    // number of bits set.
    for (int i = 0; i < 8; ++i) QV_CHECK(__builtin_popcount(des.data()[i]) % 2 == 1);
}

// Error texts and library information: a size query, then exactly that room
// (and less), never a byte past max_chars + 1.
void texts_of_the_library(FuzzedDataProvider& in) {
    // Half the codes are close to 0, where known errors are likely to be hit; the others come from
    // the full range.
    const std::int32_t code = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(-300, 300)
                                               : in.ConsumeIntegral<std::int32_t>();
    const std::int32_t need = API_ErrorLookup(nullptr, 0, code);
    QV_CHECK(need >= 0);
    // INT32_MIN has no positive counterpart, and negating it would overflow.
    if (code != INT32_MIN) QV_CHECK(API_ErrorLookup(nullptr, 0, -code) == need);  // a code or its negation
    if (need > 0) {
        Exact full(static_cast<std::size_t>(need) + 1);
        QV_CHECK(API_ErrorLookup(full.chars(), need, code) == need && std::strlen(full.chars()) == static_cast<std::size_t>(need));
        const std::int32_t m = in.ConsumeIntegralInRange<std::int32_t>(1, need);
        Exact part(static_cast<std::size_t>(m) + 1);
        // With less room the text is cut, and what is left must be the start of the full text.
        const std::int32_t got = API_ErrorLookup(part.chars(), m, code);
        QV_CHECK(got >= 0 && got <= m && std::strlen(part.chars()) == static_cast<std::size_t>(got));
        QV_CHECK(std::memcmp(part.data(), full.data(), static_cast<std::size_t>(got)) == 0);
    }
    const std::int32_t m = in.ConsumeIntegralInRange<std::int32_t>(1, 30);
    Exact when(static_cast<std::size_t>(m) + 1);
    const std::int32_t got = API_CompileTime(when.chars(), m);
    // The full text has 20 characters, so a room of 12 returns 12 and a room of 30 returns 20.
    QV_CHECK(got == std::min(m, 20) && std::strlen(when.chars()) == static_cast<std::size_t>(got));
    QV_CHECK(API_CompileTime(nullptr, 0) == 20);
    const std::uint32_t selectors[] = {0, 0x40, 0xAB, 0xFACE, 0xFEED, 0xFACADE, 0xDEADBEEF, 7};
    const std::uint32_t sel = selectors[in.ConsumeIntegralInRange<std::size_t>(0, std::size(selectors) - 1)];
    Exact name(static_cast<std::size_t>(m) + 1);
    const std::int32_t nrc = API_ModuleName(name.chars(), m, sel);
    // Of these selectors only 0 and 0x40 give a name; the others must leave the buffer untouched.
    if (sel == 0 || sel == 0x40) QV_CHECK(nrc >= 0 && nrc <= m && std::strlen(name.chars()) == static_cast<std::size_t>(nrc));
    else QV_CHECK(name.all(kCanary));
    if (sel == 7) QV_CHECK(nrc == -NOT_SUPPORTED_CODE);
}

}  // namespace

// Steps run, printed at exit (for the figures of a long run).
std::uint64_t g_steps = 0;

// libFuzzer calls this once before the first input. The count is printed from an exit handler
// because the target itself never learns which input is the last.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit([] { std::fprintf(stderr, "api_fuzz: %llu steps\n", static_cast<unsigned long long>(g_steps)); });
    return 0;
}

// Runs up to 12 steps on one input, each chosen by a number from the input and then drawing its
// own data. The steps share one provider, so what one consumes shifts what the next one sees, and
// library state such as an open context carries over as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    using Step = void (*)(FuzzedDataProvider&);
    // Steps are picked by position, so reordering or inserting entries changes what a saved input
    // does.
    static const Step steps[] = {block_cipher_bytes, block_cipher_handles, block_cipher_text, rijndael_bytes,
                                 gcm,           key_wrap,           digests,      macs,
                                 pbkdf2,        padding,            compression,  text_forms,
                                 pc1_and_des_keys, random_numbers, texts_of_the_library};
    // Stops early when the input is used up, since further steps would have nothing left to draw
    // from.
    for (int i = 0; i < 12 && in.remaining_bytes() > 0; ++i, ++g_steps)
        steps[in.ConsumeIntegralInRange<std::size_t>(0, std::size(steps) - 1)](in);
    return 0;
}
