// deflate and inflate: zlib compression of whole files in the tool's own
// small container, which records the original length for inflating.
#include "os.hpp"
#include "tool.hpp"

#include <cstring>

namespace qvtool {

namespace {

constexpr unsigned char kMagic[4] = {'Q', 'V', 'Z', '1'};
constexpr std::size_t kHeader = 12;  // magic and 8-byte length
// Deflate cannot shrink data by more than about 1032 to 1; a stored length
// beyond that for the data present cannot be right.
constexpr std::uint64_t kMaxRatio = 1040;

const unsigned char kNoBytes[1] = {0};

}  // namespace

int32_t pack_compressed(const unsigned char* data, std::size_t n, std::vector<unsigned char>& out) {
    if (!fits_one_call(n)) return BAD_PARAM_ERROR;
    if (n == 0) data = kNoBytes;
    // Room for incompressible data, as zlib bounds it, with a margin.
    std::size_t room = n + n / 64 + 64;
    if (!fits_one_call(room)) room = kMaxCall;
    out.assign(kHeader + room, 0);
    int32_t k = ZLIB_Deflate(out.data() + kHeader, static_cast<int32_t>(room), data,
                             static_cast<int32_t>(n));
    if (k == -SHORT_BUF_ERROR) {
        // Only near the 2 GiB limit: ask for the exact size.
        const int32_t need = ZLIB_Deflate(nullptr, 0, data, static_cast<int32_t>(n));
        if (need < 0) return -need;
        out.assign(kHeader + static_cast<std::size_t>(need), 0);
        k = ZLIB_Deflate(out.data() + kHeader, need, data, static_cast<int32_t>(n));
    }
    if (k < 0) return -k;
    out.resize(kHeader + static_cast<std::size_t>(k));
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    for (int i = 0; i < 8; ++i) out[4 + i] = static_cast<unsigned char>(uint64_t{n} >> (8 * i));
    return SUCCESS_NO_ERROR;
}

int32_t unpack_compressed(const unsigned char* data, std::size_t n, std::vector<unsigned char>& out,
                          std::string& why) {
    out.clear();
    if (n < kHeader || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        why = "not a file made by quelvor deflate (no QVZ1 header)";
        return BAD_FORMAT_ERROR;
    }
    uint64_t length = 0;
    for (int i = 0; i < 8; ++i) length |= uint64_t{data[4 + i]} << (8 * i);
    const std::size_t packed = n - kHeader;
    if (!fits_one_call(packed) || length >= kMaxCall || length > packed * kMaxRatio + 64) {
        why = "the stored length (" + std::to_string(length) + ") does not fit the data";
        return CORRUPT_DATA_CODE;
    }
    // One byte more than expected shows data that inflates to more than the
    // stored length; it also keeps the output non-empty for an empty file.
    out.assign(static_cast<std::size_t>(length) + 1, 0);
    const int32_t k = ZLIB_Inflate(out.data(), static_cast<int32_t>(out.size()),
                                   packed ? data + kHeader : kNoBytes, static_cast<int32_t>(packed));
    if (k >= 0 && static_cast<uint64_t>(k) == length) {
        out.resize(static_cast<std::size_t>(length));
        return SUCCESS_NO_ERROR;
    }
    out.clear();
    if (k >= 0 || k == -SHORT_BUF_ERROR) {
        why = "the data does not inflate to the stored length";
        return CORRUPT_DATA_CODE;
    }
    return -k;
}

namespace {

// The output may not be the input: it is truncated before being written.
bool same_file(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    return os_same_file(a, b);
}

int convert(const Command& self, const Args& args, bool compress) {
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT");
    const std::string& in_name = args.operands[0];
    const std::string& out_name = args.operands[1];
    if (same_file(in_name, out_name)) return usage_error(self, "IN and OUT are the same file");

    InputReader in(in_name);
    if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) return report(in_name, rc);
    if (compress && !fits_one_call(in.size())) return report_too_large(in_name);

    std::vector<unsigned char> result;
    std::string why;
    const int32_t rc = compress ? pack_compressed(in.data(), in.size(), result)
                                : unpack_compressed(in.data(), in.size(), result, why);
    if (rc != SUCCESS_NO_ERROR) return report(why.empty() ? in_name : in_name + ": " + why, rc);

    OutputWriter out(out_name);
    if (const int32_t orc = out.open(); orc != SUCCESS_NO_ERROR) return report(out_name, orc);
    if (const int32_t orc = out.write(result.data(), result.size()); orc != SUCCESS_NO_ERROR)
        return report(out_name, orc);
    if (const int32_t orc = out.commit(); orc != SUCCESS_NO_ERROR) return report(out_name, orc);
    return kExitOk;
}

int run_deflate(const Command& self, const Args& args) { return convert(self, args, true); }
int run_inflate(const Command& self, const Args& args) { return convert(self, args, false); }

}  // namespace

extern const Command deflate_command{
    "deflate", "", "IN OUT", "Compresses the file IN into OUT.",
    "OUT holds \"QVZ1\", the length of IN as 8 bytes little-endian, then the zlib\n"
    "data, so that 'quelvor inflate' needs no size. Either name may be \"-\".\n",
    run_deflate};

extern const Command inflate_command{
    "inflate", "", "IN OUT", "Restores into OUT the file that 'quelvor deflate' compressed into IN.",
    "A file without the \"QVZ1\" header, or whose data is corrupt or does not give\n"
    "the recorded length, is refused and OUT is not written.\n",
    run_inflate};

}  // namespace qvtool
