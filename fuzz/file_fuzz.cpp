// Fuzz target: the file functions on a scratch directory of this process.
//   input: which function, its key, IV and mode choices, then the content of
//   the input file.
// The input file never changes; an output named as the input (by its name,
// a hard link or a symbolic link) is refused; a failed call of a family that
// promises it leaves no output file (an old one included); encryption then
// decryption gives the file back; digests and CRCs of a file equal those of
// its bytes (text mode reads CR LF as LF and stops at Ctrl-Z).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "quelvor.h"

using namespace qvfuzz;

namespace {

// The directory outlives the end of the process's statics, which the clean-up
// at exit runs after.
const char* scratch() {
    static char dir[] = "/tmp/quelvor-file-fuzz-XXXXXX";
    static const bool made = [] {
        if (!mkdtemp(dir)) std::abort();
        std::atexit([] {
            for (const char* n : {"in", "out", "back", "link", "hard", "copy"})
                std::remove((std::string(dir) + "/" + n).c_str());
            rmdir(dir);
        });
        return true;
    }();
    (void)made;
    return dir;
}

std::string path(const char* name) { return std::string(scratch()) + "/" + name; }

bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

std::vector<std::uint8_t> read_file(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void write_file(const std::string& p, const std::vector<std::uint8_t>& v) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
    if (!f) std::abort();
}

// A cipher family's file functions behind one shape; key_length counts only
// for Blowfish.
struct FileFamily {
    int block, key_min, key_max;
    bool removes_output;  // a failed call leaves no output file
    std::int32_t (*file)(const char*, const char*, const unsigned char*, std::int32_t, std::uint32_t, const char*,
                         const unsigned char*);
    std::int32_t (*file_hex)(const char*, const char*, const char*, std::uint32_t, const char*, const char*);
};

#define QV_FILE_FAMILY(P, BLOCK, KEY)                                                                     \
    FileFamily {                                                                                          \
        BLOCK, KEY, KEY, true,                                                                            \
            [](const char* o, const char* i, const unsigned char* k, std::int32_t, std::uint32_t e, const char* m, \
               const unsigned char* iv) { return P##_File(o, i, k, e, m, iv); },                          \
            P##_FileHex                                                                                   \
    }

const FileFamily kFamilies[] = {
    QV_FILE_FAMILY(AES128, 16, 16), QV_FILE_FAMILY(AES192, 16, 24), QV_FILE_FAMILY(AES256, 16, 32),
    QV_FILE_FAMILY(DES, 8, 8),      QV_FILE_FAMILY(TDEA, 8, 24),
    FileFamily{8, 1, 56, true, BLF_File, BLF_FileHex},
};

const char* const kModes[] = {"ECB", "CBC", "CFB", "OFB", "CTR", "cbc", "XYZ", "EC"};

void cipher_file(FuzzedDataProvider& in, const std::vector<std::uint8_t>& content) {
    const FileFamily& f = kFamilies[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kFamilies) - 1)];
    const char* mode = kModes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kModes) - 1)];
    const std::size_t klen = static_cast<std::size_t>(in.ConsumeIntegralInRange(f.key_min, f.key_max));
    std::vector<std::uint8_t> kv = in.ConsumeBytes<std::uint8_t>(klen), ivv = in.ConsumeBytes<std::uint8_t>(16);
    kv.resize(klen);
    ivv.resize(16);
    const Exact key(kv), iv(ivv);
    const bool hex = in.ConsumeBool();
    const std::uint32_t encrypt = in.ConsumeBool() ? 1 : 0;
    // The output: a fresh name, an old file, or the input under another name.
    const int target = in.ConsumeIntegralInRange(0, 5);
    std::string out = path("out");
    if (target == 1) write_file(out, {1, 2, 3});
    if (target == 2) out = path("in");
    if (target == 3) {
        out = path("link");
        if (symlink(path("in").c_str(), out.c_str()) != 0) std::abort();
    }
    if (target == 4) {
        out = path("hard");
        if (link(path("in").c_str(), out.c_str()) != 0) std::abort();
    }
    const std::string key_hex = hex_of(key.data(), key.size()), iv_hex = hex_of(iv.data(), static_cast<std::size_t>(f.block));
    auto run = [&](const std::string& o, const std::string& i, std::uint32_t e) {
        return hex ? f.file_hex(o.c_str(), i.c_str(), key_hex.c_str(), e, mode, iv_hex.c_str())
                   : f.file(o.c_str(), i.c_str(), key.data(), key.len(), e, mode, iv.data());
    };
    const std::int32_t rc = run(out, path("in"), encrypt);
    QV_CHECK(read_file(path("in")) == content);
    if (target >= 2 && target <= 4) {
        QV_CHECK(rc != 0);
        return;
    }
    if (rc != 0) {
        if (f.removes_output) QV_CHECK(!exists(out));
        return;
    }
    // Back again, through the other form of the key now and then.
    const std::int32_t back = run(path("back"), out, encrypt ^ 1);
    if (encrypt) {
        QV_CHECK(back == 0);
        QV_CHECK(read_file(path("back")) == content);
    } else if (back == 0) {
        // A file that decrypted encrypts back to itself (the padding it had was sound).
        QV_CHECK(read_file(path("back")) == content);
    }
}

void digest_file(FuzzedDataProvider& in, const std::vector<std::uint8_t>& content) {
    const std::uint32_t alg = in.ConsumeIntegralInRange<std::uint32_t>(0, 7);
    const bool text_mode = in.ConsumeBool();
    std::vector<std::uint8_t> seen;
    if (text_mode) {
        for (std::size_t i = 0; i < content.size(); ++i) {
            if (content[i] == 0x1A) break;
            if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
            seen.push_back(content[i]);
        }
    } else {
        seen = content;
    }
    const Exact data(seen);
    const std::uint32_t opt = alg | (text_mode ? OPT_FILE_TEXT : 0);
    Exact want(64), got(64);
    const std::int32_t n = HASH_Bytes(want.data(), want.len(), data.data(), data.len(), alg);
    QV_CHECK(n > 0);
    QV_CHECK(HASH_File(got.data(), got.len(), path("in").c_str(), opt) == n);
    QV_CHECK(got.same(want));
    Exact hex(2 * 64 + 1);
    QV_CHECK(HASH_HexFromFile(hex.chars(), 128, path("in").c_str(), opt) == 2 * n);
    QV_CHECK(hex_of(want.data(), static_cast<std::size_t>(n), false) == hex.chars());
    // The family forms, binary and text.
    using FileHex = std::int32_t (*)(char*, const char*, const char*);
    struct Named {
        std::uint32_t alg;
        FileHex fn;
    };
    for (const Named& m : {Named{OPT_HASH_SHA1, SHA1_FileHexHash}, Named{OPT_HASH_SHA256, SHA2_FileHexHash},
                           Named{OPT_HASH_MD5, MD5_FileHexHash}}) {
        if (m.alg != alg) continue;
        Exact fh(static_cast<std::size_t>(2 * n + 1));
        QV_CHECK(m.fn(fh.chars(), path("in").c_str(), text_mode ? "t" : "b") == 0);
        QV_CHECK(hex_of(want.data(), static_cast<std::size_t>(n), false) == fh.chars());
    }
    const Exact raw(content);
    QV_CHECK(CRC_File(path("in").c_str(), 0) == CRC_Bytes(raw.data(), raw.len(), 0));
    QV_CHECK(read_file(path("in")) == content);
}

void pc1_and_wipe(FuzzedDataProvider& in, const std::vector<std::uint8_t>& content) {
    const Exact key(bytes(in, 300));
    const std::int32_t rc = PC1_File(path("out").c_str(), path("in").c_str(), key.data(), key.len());
    QV_CHECK(read_file(path("in")) == content);
    QV_CHECK(PC1_File(path("in").c_str(), path("in").c_str(), key.data(), key.len()) == BAD_PARAM_ERROR);
    if (rc == 0) {
        QV_CHECK(read_file(path("out")).size() == content.size());
        QV_CHECK(PC1_File(path("back").c_str(), path("out").c_str(), key.data(), key.len()) == 0);
        QV_CHECK(read_file(path("back")) == content);
    } else {
        QV_CHECK(key.size() == 0);
    }
    // Wiping a copy removes it and leaves the input.
    write_file(path("copy"), content);
    QV_CHECK(WIPE_File(path("copy").c_str(), 0) == 0);
    QV_CHECK(!exists(path("copy")) && read_file(path("in")) == content);
}

// The variable-block engine's own format: units of the key length, the last
// one padded with its count.
void rijndael_file(FuzzedDataProvider& in, const std::vector<std::uint8_t>& content) {
    const int sizes[] = {128, 192, 256};
    const int kb = sizes[in.ConsumeIntegralInRange(0, 2)], bb = sizes[in.ConsumeIntegralInRange(0, 2)];
    std::vector<std::uint8_t> kv = in.ConsumeBytes<std::uint8_t>(32), ivv = in.ConsumeBytes<std::uint8_t>(32);
    kv.resize(static_cast<std::size_t>(kb / 8));
    ivv.resize(static_cast<std::size_t>(bb / 8));
    const Exact key(kv), iv(ivv);
    const char* mode = in.ConsumeBool() ? "CBC" : "ECB";
    const std::int32_t rc = AES_File(path("out").c_str(), path("in").c_str(), key.data(), kb, bb, 1, mode, iv.data());
    QV_CHECK(read_file(path("in")) == content);
    QV_CHECK(AES_File(path("in").c_str(), path("in").c_str(), key.data(), kb, bb, 1, mode, iv.data()) ==
             BAD_PARAM_ERROR);
    QV_CHECK(read_file(path("in")) == content);
    if (rc != 0) {
        QV_CHECK(kb % bb != 0 && rc == BAD_BLK_LEN_ERROR);
        return;
    }
    QV_CHECK(AES_File(path("back").c_str(), path("out").c_str(), key.data(), kb, bb, 0, mode, iv.data()) == 0);
    QV_CHECK(read_file(path("back")) == content);
    const std::string key_hex = hex_of(key.data(), key.size()), iv_hex = hex_of(iv.data(), iv.size());
    QV_CHECK(AES_FileHex(path("back").c_str(), path("out").c_str(), key_hex.c_str(), kb, bb, 0, mode,
                         iv_hex.c_str()) == 0);
    QV_CHECK(read_file(path("back")) == content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int step = in.ConsumeIntegralInRange(0, 5);
    std::vector<std::uint8_t> head = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 400));
    for (const char* n : {"in", "out", "back", "link", "hard", "copy"}) std::remove(path(n).c_str());
    write_file(path("in"), head);
    switch (step) {
        case 0:
        case 1:
        case 2: cipher_file(in, head); break;
        case 3: digest_file(in, head); break;
        case 4: pc1_and_wipe(in, head); break;
        default: rijndael_file(in, head); break;
    }
    // A missing input is an open error and makes no output.
    std::remove(path("out").c_str());
    const unsigned char zeros[16] = {};
    QV_CHECK(AES128_File(path("out").c_str(), path("none").c_str(), zeros, 1, "CBC", zeros) == OPEN_ERROR);
    QV_CHECK(!exists(path("out")));
    return 0;
}
