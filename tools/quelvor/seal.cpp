// seal and open: authenticated encryption of a file of any size under a
// password or a key file, in the sealed-file format of docs/file-formats.md.
//
// The header says how the file key was made (PBKDF2-HMAC-SHA-256 from a
// password, or HKDF-SHA-256 from a key, each with a fresh random salt) and is
// authenticated by an HMAC of its own, which open checks before it writes
// anything. The body is a sequence of chunks, each sealed with AES-256-GCM
// under the nonce prefix || chunk number || end flag, and closed by an empty
// chunk that carries the end flag, so that a file cut short, reordered,
// spliced or extended is refused.
#include "tool.hpp"

#include <algorithm>
#include <cstring>

namespace qvtool {

namespace {

constexpr unsigned char kMagic[6] = {'Q', 'V', 'S', 'E', 'A', 'L'};
constexpr unsigned char kVersion = 1;
constexpr unsigned char kCipherAes256Gcm = 1;
constexpr unsigned char kFromPassword = 1;
constexpr unsigned char kFromKeyFile = 2;
// Chunks of 2^shift plaintext bytes.
constexpr unsigned kShiftWritten = 16;
constexpr unsigned kShiftMin = 10;
constexpr unsigned kShiftMax = 24;
constexpr int64_t kDefaultCount = 600000;
constexpr int64_t kMinCount = 1000;

// Offsets of the header's fields.
constexpr std::size_t kAtVersion = 6, kAtCipher = 7, kAtSource = 8, kAtShift = 9, kAtCount = 10, kAtSalt = 14,
                      kAtPrefix = 30, kAtMac = 37, kAtCheck = 69, kHeaderSize = 77;
constexpr std::size_t kSalt = 16, kPrefix = 7, kMac = 32, kCheck = 8, kTag = 16, kKey = 32;
// A chunk number is 32 bits; the end chunk takes one too.
constexpr std::uint64_t kMaxChunks = 0xFFFFFFFFu;

const char kPayloadInfo[] = "quelvor seal 1 payload key";
const char kHeaderInfo[] = "quelvor seal 1 header key";

const Opt kKeyOpt{'K', "key-file", "FILE",
                  "the key in hex in FILE (16 to 64 bytes, as 'quelvor rand -n 32\n--hex' makes one) instead of a "
                  "password"};
const Opt kSealOpts[] = {
    kPromptOpt,
    kPasswordFileOpt,
    kKeyOpt,
    {'c', "count", "COUNT", "the PBKDF2 iteration count, 1000 or more (600000)"},
};
const Opt kOpenOpts[] = {kPromptOpt, kPasswordFileOpt, kKeyOpt};

// A clear-text view of the header's fields.
struct Header {
    unsigned char b[kHeaderSize]{};
    unsigned source() const { return b[kAtSource]; }
    unsigned shift() const { return b[kAtShift]; }
    std::uint32_t count() const {
        return std::uint32_t{b[kAtCount]} << 24 | std::uint32_t{b[kAtCount + 1]} << 16 |
               std::uint32_t{b[kAtCount + 2]} << 8 | b[kAtCount + 3];
    }
    std::size_t chunk() const { return std::size_t{1} << shift(); }
};

void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

bool equal_ct(const unsigned char* a, const unsigned char* b, std::size_t n) {
    unsigned char d = 0;
    for (std::size_t i = 0; i < n; ++i) d = static_cast<unsigned char>(d | (a[i] ^ b[i]));
    return d == 0;
}

int32_t hmac_sha256(unsigned char* out, const void* msg, std::size_t n, const unsigned char* key, std::size_t k) {
    const int32_t r = MAC_Bytes(out, 32, n ? msg : SecretBytes::kNone, static_cast<int32_t>(n),
                                k ? key : SecretBytes::kNone, static_cast<int32_t>(k), OPT_HASH_SHA256);
    return r < 0 ? -r : SUCCESS_NO_ERROR;
}

// The header's checksum: the first 8 bytes of the SHA-256 of what comes before.
void header_check(const Header& h, unsigned char* out) {
    unsigned char d[32];
    HASH_Bytes(d, 32, h.b, static_cast<int32_t>(kAtCheck), OPT_HASH_SHA256);
    std::memcpy(out, d, kCheck);
}

// The two keys of one file, from the secret and the header's salt.
struct FileKeys {
    unsigned char payload[kKey]{};
    unsigned char header[kKey]{};
    ~FileKeys() {
        wipe(payload, sizeof payload);
        wipe(header, sizeof header);
    }
};

// HKDF-Expand for one block: HMAC(prk, info || 0x01).
int32_t expand(unsigned char* out, const unsigned char* prk, const char* info) {
    unsigned char msg[64];
    const std::size_t n = std::strlen(info);
    std::memcpy(msg, info, n);
    msg[n] = 1;
    return hmac_sha256(out, msg, n + 1, prk, kKey);
}

int32_t derive(const Header& h, const SecretBytes& secret, FileKeys& keys) {
    unsigned char prk[kKey];
    int32_t rc = h.source() == kFromPassword
                     ? PBE_Kdf2(prk, kKey, secret.data(), static_cast<int32_t>(secret.size()), h.b + kAtSalt, kSalt,
                                static_cast<int32_t>(h.count()), OPT_HASH_SHA256)
                     : hmac_sha256(prk, secret.data(), secret.size(), h.b + kAtSalt, kSalt);  // HKDF-Extract
    if (rc == SUCCESS_NO_ERROR) rc = expand(keys.payload, prk, kPayloadInfo);
    if (rc == SUCCESS_NO_ERROR) rc = expand(keys.header, prk, kHeaderInfo);
    wipe(prk, sizeof prk);
    return rc;
}

// The thread's GCM key, wiped when it goes.
struct GcmKey {
    int32_t handle = 0;
    ~GcmKey() {
        if (handle != 0) GCM_FinishKey(handle);
    }
};

// The nonce of chunk i: prefix || i (big-endian) || 1 for the end chunk, else 0.
void nonce_of(const Header& h, std::uint64_t i, bool end, unsigned char* nonce) {
    std::memcpy(nonce, h.b + kAtPrefix, kPrefix);
    put32(nonce + kPrefix, static_cast<std::uint32_t>(i));
    nonce[11] = end ? 1 : 0;
}

// The tag of the end chunk after i data chunks: GCM of the empty message.
void end_tag(int32_t key, const Header& h, std::uint64_t i, unsigned char* tag) {
    unsigned char nonce[12];
    nonce_of(h, i, true, nonce);
    GCM_NextEncrypt(key, nullptr, 0, tag, kTag, nullptr, 0, nonce, 12, nullptr, 0);
}

// Decrypts a data chunk of n bytes (ciphertext and tag) as chunk i into out;
// false when it does not authenticate (out is untouched then).
bool open_chunk(int32_t key, const Header& h, std::uint64_t i, const unsigned char* c, std::size_t n,
                unsigned char* out) {
    if (n <= kTag || i >= kMaxChunks) return false;
    unsigned char nonce[12];
    nonce_of(h, i, false, nonce);
    const auto len = static_cast<int32_t>(n - kTag);
    return GCM_NextDecrypt(key, out, len, c, len, nonce, 12, nullptr, 0, c + len, kTag) == 0;
}

// Which secret was given, and the checks that need no file.
struct Secret {
    bool key_file = false;
    SecretBytes bytes;
};

bool check_secret_options(const Command& self, const Args& args) {
    const int given = int{args.has('p')} + int{args.has('P')} + int{args.has('K')};
    if (given == 0) return usage_error(self, "give the password (-p or -P FILE) or the key (-K FILE)"), false;
    if (given > 1) return usage_error(self, "give one of -p, -P and -K"), false;
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT"), false;
    if (same_file(args.operands[0], args.operands[1]))
        return usage_error(self, "OUT is the file IN; choose another output"), false;
    return stdin_read_once(self, {{args.has('P') && args.value('P') == "-", "the password (-P -)"},
                                  {key_from_stdin(args), "the key (-K -)"},
                                  {args.operands[0] == "-", "IN"}});
}

bool get_secret(const Command& self, const Args& args, bool sealing, Secret& s, int& status) {
    status = kExitFail;
    s.key_file = args.has('K');
    if (s.key_file) return get_key(self, args, {16, 64, "the key"}, s.bytes, status);
    if (args.has('p')) return prompt_password(self, sealing, s.bytes);
    if (!read_password_file(self, args.value('P'), s.bytes)) return false;
    if (sealing && s.bytes.size() == 0) {
        const std::string name = args.value('P');
        return fail(self, (name == "-" ? "standard input" : name) + ": the password is empty; nothing was done"), false;
    }
    return true;
}

int run_seal(const Command& self, const Args& args) {
    if (!check_secret_options(self, args)) return kExitUsage;
    int64_t count = kDefaultCount;
    if (args.has('c')) {
        if (args.has('K')) return usage_error(self, "-c: a key file needs no iteration count");
        if (!count_option(self, "-c", args.value('c'), kMinCount, INT32_MAX, count)) return kExitUsage;
    }
    int status = kExitOk;
    Secret secret;
    if (!get_secret(self, args, true, secret, status)) return status;
    Input in(args.operands[0]);
    if (!in.open()) return fail_input(self, in, OPEN_ERROR);

    Header h;
    std::memcpy(h.b, kMagic, sizeof kMagic);
    h.b[kAtVersion] = kVersion;
    h.b[kAtCipher] = kCipherAes256Gcm;
    h.b[kAtSource] = secret.key_file ? kFromKeyFile : kFromPassword;
    h.b[kAtShift] = kShiftWritten;
    put32(h.b + kAtCount, secret.key_file ? 0 : static_cast<std::uint32_t>(count));
    if (const int32_t rc = RNG_KeyBytes(h.b + kAtSalt, kSalt, nullptr, 0); rc != 0) return fail_code(self, "salt", rc);
    if (const int32_t rc = RNG_NonceData(h.b + kAtPrefix, kPrefix); rc != 0) return fail_code(self, "nonce", rc);
    FileKeys keys;
    if (const int32_t rc = derive(h, secret.bytes, keys); rc != SUCCESS_NO_ERROR) return fail_code(self, "key", rc);
    if (const int32_t rc = hmac_sha256(h.b + kAtMac, h.b, kAtMac, keys.header, kKey); rc != SUCCESS_NO_ERROR)
        return fail_code(self, "key", rc);
    header_check(h, h.b + kAtCheck);
    GcmKey key;
    key.handle = GCM_InitKey(keys.payload, kKey, 0);
    if (key.handle == 0) return fail_code(self, "key", API_ErrorCode());

    Output out(args.operands[1]);
    if (!out.open()) return fail_output(self, out, CREATE_ERROR);
    if (!out.write(h.b, kHeaderSize)) return fail_output(self, out, WRITE_ERROR);
    const std::size_t chunk = h.chunk();
    SecretBytes buf(chunk + kTag);
    Progress progress(self, in.shown(), in.size());
    unsigned char nonce[12];
    std::uint64_t i = 0;
    for (;; ++i) {
        const std::int64_t n = in.read_full(buf.v.data(), chunk);
        if (n < 0) return fail_input(self, in, READ_ERROR);
        if (n == 0) break;
        if (i == kMaxChunks - 1)
            return fail(self, in.shown() + ": too large to seal (" + std::to_string(kMaxChunks - 1) + " chunks of " +
                                  std::to_string(chunk) + " bytes at most)");
        const auto len = static_cast<int32_t>(n);
        nonce_of(h, i, false, nonce);
        const int32_t rc =
            GCM_NextEncrypt(key.handle, buf.v.data(), len, buf.v.data() + len, kTag, buf.v.data(), len, nonce, 12,
                            nullptr, 0);
        if (rc != 0) return fail_code(self, in.shown(), rc);
        if (!out.write(buf.data(), static_cast<std::size_t>(n) + kTag)) return fail_output(self, out, WRITE_ERROR);
        progress.add(static_cast<std::uint64_t>(n));
        if (static_cast<std::size_t>(n) < chunk) {
            ++i;
            break;
        }
    }
    unsigned char tag[kTag];
    end_tag(key.handle, h, i, tag);
    if (!out.write(tag, kTag)) return fail_output(self, out, WRITE_ERROR);
    if (!out.commit()) return fail_output(self, out, WRITE_ERROR);
    return kExitOk;
}

// ---- open -------------------------------------------------------------------

// Reads and checks the header; false with the message printed.
bool read_header(const Command& self, Input& in, Header& h) {
    if (!in.open()) return fail_input(self, in, OPEN_ERROR), false;
    const std::int64_t n = in.read_full(h.b, kHeaderSize);
    if (n < 0) return fail_input(self, in, READ_ERROR), false;
    const std::string name = in.shown();
    if (n < static_cast<std::int64_t>(sizeof kMagic) || std::memcmp(h.b, kMagic, sizeof kMagic) != 0)
        return fail(self, name + ": not a sealed file (it does not start with \"QVSEAL\")"), false;
    if (n > static_cast<std::int64_t>(kAtVersion) && h.b[kAtVersion] != kVersion)
        return fail(self, name + ": sealed in format version " + std::to_string(h.b[kAtVersion]) +
                              ", which this quelvor does not know (it reads version 1)"),
               false;
    if (n < static_cast<std::int64_t>(kHeaderSize))
        return fail(self, name + ": cut short inside its header (" + std::to_string(n) + " of " +
                              std::to_string(kHeaderSize) + " bytes)"),
               false;
    unsigned char check[kCheck];
    header_check(h, check);
    if (std::memcmp(check, h.b + kAtCheck, kCheck) != 0)
        return fail(self, name + ": the header is damaged (its checksum does not match)"), false;
    const std::uint32_t count = h.count();
    std::string problem;
    if (h.b[kAtCipher] != kCipherAes256Gcm) problem = "an unknown cipher (" + std::to_string(h.b[kAtCipher]) + ")";
    else if (h.source() != kFromPassword && h.source() != kFromKeyFile)
        problem = "an unknown kind of key (" + std::to_string(h.source()) + ")";
    else if (h.shift() < kShiftMin || h.shift() > kShiftMax)
        problem = "a chunk size out of range (2^" + std::to_string(h.shift()) + ")";
    else if (h.source() == kFromPassword && (count < 1 || count > INT32_MAX))
        problem = "an iteration count out of range (" + std::to_string(count) + ")";
    else if (h.source() == kFromKeyFile && count != 0)
        problem = "an iteration count for a key file (" + std::to_string(count) + ")";
    if (!problem.empty()) return fail(self, name + ": the header gives " + problem), false;
    return true;
}

// Reads what is left of the input to count it; -1 on a read error.
std::int64_t count_rest(Input& in, unsigned char* scratch, std::size_t n) {
    std::int64_t total = 0;
    for (;;) {
        const std::int64_t r = in.read(scratch, n);
        if (r <= 0) return r < 0 ? -1 : total;
        total += r;
    }
}

// What went wrong at data chunk i, whose bytes start at offset `at` of the
// file: `have` bytes are in buf (the whole rest of the file when `at_end`).
// Tells an end that was cut off, data after the end, and chunks out of
// place apart from a chunk that was changed.
std::string diagnose(int32_t key, const Header& h, std::uint64_t i, std::uint64_t at, unsigned char* buf,
                     std::size_t have, bool at_end, Input& in, unsigned char* scratch) {
    const std::size_t full = h.chunk() + kTag;
    unsigned char tag[kTag];
    const std::string where = "chunk " + std::to_string(i) + " (at byte " + std::to_string(at) + ")";
    // The end chunk right here, or after a last, shorter chunk: what follows was added.
    std::size_t end_at = std::string::npos;
    end_tag(key, h, i, tag);
    if (have >= kTag && equal_ct(buf, tag, kTag)) end_at = 0;
    end_tag(key, h, i + 1, tag);
    for (std::size_t p = kTag + 1; end_at == std::string::npos && p < full && p + kTag <= have; ++p)
        if (std::memcmp(buf + p, tag, kTag) == 0 && open_chunk(key, h, i, buf, p, scratch)) end_at = p + kTag;
    if (end_at != std::string::npos) {
        if (end_at == 0) end_at = kTag;
        std::int64_t more = at_end ? 0 : count_rest(in, scratch, full);
        const std::string extra =
            more < 0 ? "" : " (" + std::to_string(static_cast<std::uint64_t>(more) + have - end_at) + " bytes)";
        return "data follows the end of the sealed data" + extra + ", at byte " + std::to_string(at + end_at) +
               ": bytes were added to the file";
    }
    // A chunk that is no last one, then nothing or a part of an end chunk:
    // the end was cut off.
    for (std::size_t k = 0; at_end && k < kTag && k <= have; ++k) {
        const std::size_t len = have - k;
        if ((len == 0 && k == 0) || (len > kTag && len <= full && open_chunk(key, h, i, buf, len, scratch)))
            return "the file ends early at byte " + std::to_string(at + have) +
                   (k == 0 ? ", without its end chunk" : ", inside its end chunk") +
                   ": its end was cut off (or its last chunks removed)";
    }
    if (at_end && have > 2 * kTag && open_chunk(key, h, i, buf, have - kTag, scratch))
        return "the end chunk (at byte " + std::to_string(at + have - kTag) +
               ") does not authenticate: the file was changed or damaged there";
    // Another chunk of this file where chunk i belongs.
    const std::size_t lengths[3] = {have >= full ? full : 0, at_end ? have : 0, at_end && have > kTag ? have - kTag : 0};
    for (std::uint64_t d = 1; d <= 16; ++d) {
        for (const std::uint64_t j : {i + d, i - d}) {
            if (j > i + 16) continue;  // below 0
            end_tag(key, h, j, tag);
            if (at_end && have == kTag && equal_ct(buf, tag, kTag))
                return "the end chunk (at byte " + std::to_string(at) + ") closes " + std::to_string(j) +
                       " chunks, not " + std::to_string(i) +
                       (j > i ? ": chunks before it were removed" : ": chunks before it were added");
            for (const std::size_t n : lengths)
                if (n > kTag && open_chunk(key, h, j, buf, n, scratch))
                    return j > i ? where + " is chunk " + std::to_string(j) +
                                       ": chunks before it are missing or out of order"
                                 : where + " is chunk " + std::to_string(j) +
                                       " once more: a chunk was repeated or moved";
        }
    }
    if (at_end && have < kTag)
        return "the file ends early at byte " + std::to_string(at + have) + ", inside " + where;
    if (at_end && have == kTag)
        return "the end chunk (at byte " + std::to_string(at) + ") does not authenticate: the file was changed or "
               "damaged there";
    return where + " does not authenticate: the file was changed or damaged there" +
           (at_end ? " (or cut short)" : "");
}

int run_open(const Command& self, const Args& args) {
    if (!check_secret_options(self, args)) return kExitUsage;
    Input in(args.operands[0]);
    Header h;
    if (!read_header(self, in, h)) return kExitFail;
    const bool key_file = h.source() == kFromKeyFile;
    if (key_file != args.has('K'))
        return fail(self, in.shown() + (key_file ? ": sealed under a key file: open it with -K FILE"
                                                 : ": sealed under a password: open it with -p or -P FILE"));
    int status = kExitOk;
    Secret secret;
    if (!get_secret(self, args, false, secret, status)) return status;
    FileKeys keys;
    if (const int32_t rc = derive(h, secret.bytes, keys); rc != SUCCESS_NO_ERROR) return fail_code(self, "key", rc);
    unsigned char mac[kMac];
    if (const int32_t rc = hmac_sha256(mac, h.b, kAtMac, keys.header, kKey); rc != SUCCESS_NO_ERROR)
        return fail_code(self, "key", rc);
    if (!equal_ct(mac, h.b + kAtMac, kMac))
        return fail(self, in.shown() + (key_file ? ": the key is wrong (not the one it was sealed under)"
                                                 : ": the password is wrong") +
                              ", or the header was forged; nothing was written");
    GcmKey key;
    key.handle = GCM_InitKey(keys.payload, kKey, 0);
    if (key.handle == 0) return fail_code(self, "key", API_ErrorCode());

    Output out(args.operands[1]);
    if (!out.open()) return fail_output(self, out, CREATE_ERROR);
    const std::size_t full = h.chunk() + kTag;
    // A chunk and the 16 bytes after it: a whole chunk is known to be no
    // last one only when more than an end chunk follows.
    SecretBytes buf(full + kTag), plain(full);
    Progress progress(self, in.shown(), in.size());
    std::uint64_t at = kHeaderSize, written = 0, i = 0;
    std::int64_t n = in.read_full(buf.v.data(), buf.size());
    std::string problem;
    for (;; ++i) {
        if (n < 0) return fail_input(self, in, READ_ERROR);
        auto have = static_cast<std::size_t>(n);
        const bool at_end = have < buf.size();
        unsigned char tag[kTag];
        if (at_end && have == kTag) {
            end_tag(key.handle, h, i, tag);
            if (equal_ct(buf.data(), tag, kTag)) break;
        }
        // A whole chunk with more after it, or the last, shorter one before the end chunk.
        const std::size_t len = !at_end ? full : have > 2 * kTag ? have - kTag : 0;
        bool ok = len > 0 && open_chunk(key.handle, h, i, buf.data(), len, plain.v.data());
        if (ok && at_end) {
            end_tag(key.handle, h, i + 1, tag);
            ok = len < full && equal_ct(buf.data() + len, tag, kTag);
        }
        if (!ok) {
            problem = diagnose(key.handle, h, i, at, buf.v.data(), have, at_end, in, plain.v.data());
            break;
        }
        if (!out.write(plain.data(), len - kTag)) return fail_output(self, out, WRITE_ERROR);
        written += len - kTag;
        progress.add(len);
        at += len;
        if (at_end) break;
        std::memmove(buf.v.data(), buf.v.data() + full, kTag);
        n = in.read_full(buf.v.data() + kTag, full);
        if (n >= 0) n += kTag;
    }
    if (!problem.empty()) {
        if (out.name() != "-" || written == 0) return fail(self, in.shown() + ": " + problem + "; nothing was written");
        return fail(self, in.shown() + ": " + problem + "; the " + std::to_string(written) +
                              " bytes written before it to standard output are authentic, the rest is missing");
    }
    if (!out.commit()) return fail_output(self, out, WRITE_ERROR);
    return kExitOk;
}

const char kSealDetails[] =
    "OUT is IN encrypted and authenticated with AES-256-GCM in chunks of 64 KiB,\n"
    "after a header that holds the salt, the iteration count and a MAC; 'quelvor\n"
    "open' reads it back with the same password or key file, and refuses a file\n"
    "that was changed, cut short or extended. Without -c a password takes 600000\n"
    "iterations of PBKDF2-HMAC-SHA-256. Files of any size are streamed, through\n"
    "pipes too; IN and OUT may be \"-\"; OUT must not be IN. The format is in\n"
    "docs/file-formats.md.\n";

const char kOpenDetails[] =
    "The password or the key file must be the one IN was sealed with. A wrong one\n"
    "is reported before anything is written; a file that was changed, cut short,\n"
    "reordered or extended is refused, and an OUT file is then not written. On\n"
    "standard output the chunks that authenticated have been written: the message\n"
    "says how many bytes, all of them authentic.\n";

}  // namespace

extern const Command seal_command{"seal", "-p|-P FILE|-K FILE [-c COUNT] IN OUT",
                                  "Encrypts and authenticates IN into OUT under a password or a key.",
                                  kSealDetails, run_seal, kSealOpts};

extern const Command open_command{"open", "-p|-P FILE|-K FILE IN OUT", "Checks and decrypts IN, as seal made it, into OUT.",
                                  kOpenDetails, run_open, kOpenOpts};

}  // namespace qvtool
