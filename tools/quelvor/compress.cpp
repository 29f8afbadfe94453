// deflate and inflate: zlib compression of a whole file, as a standard zlib
// stream (RFC 1950) that any zlib reads, or with --sized in the tool's older
// container that records the original length.
#include "tool.hpp"

#include <cstring>

namespace qvtool {

namespace {

// No zlib stream can begin this way: the low four bits of its first byte are 8 for deflate, and
// those of 'Q' (0x51) are 1. That lets run_inflate tell the container from a bare stream.
constexpr unsigned char kMagic[4] = {'Q', 'V', 'Z', '1'};
constexpr std::size_t kHeader = 12;  // the magic and an 8-byte length

const Opt kDeflateOpts[] = {
    {0, "sized", nullptr, "write \"QVZ1\" and the length of IN as 8 bytes little-endian\nbefore the zlib stream"},
};

// When this returns false, the caller returns status, which already holds kExitUsage; the comma
// operator drops the result of usage_error. When it returns true, status has no meaning for the
// caller.
bool open_pair(const Command& self, const Args& args, int& status) {
    status = kExitUsage;
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT"), false;
    if (same_file(args.operands[0], args.operands[1]))
        return usage_error(self, "OUT is the file IN; choose another output"), false;
    return true;
}

int write_out(const Command& self, const std::string& name, const unsigned char* data, std::size_t n) {
    Output out(name);
    if (!out.open()) return fail_output(self, out, CREATE_ERROR);
    if (!out.write(data, n)) return fail_output(self, out, WRITE_ERROR);
    // The commit comes after the whole of the data is written, so a failed write returns without
    // one.
    if (!out.commit()) return fail_output(self, out, WRITE_ERROR);
    return kExitOk;
}

int run_deflate(const Command& self, const Args& args) {
    int status = kExitOk;
    if (!open_pair(self, args, status)) return status;
    Input in(args.operands[0]);
    SecretBytes data;
    if (!read_whole(self, in, kMaxCall, data)) return kExitFail;
    const auto n = static_cast<int32_t>(data.size());
    // The call with a null output only asks how much room the stream needs; the second call
    // compresses into a buffer of that size. Either may give a negative error code.
    const int32_t need = ZLIB_Deflate(nullptr, 0, data.data(), n);
    if (need < 0) return fail_code(self, in.shown(), need);
    const std::size_t header = args.has("sized") ? kHeader : 0;
    // The header and the stream share one buffer, so a single write_out call covers both. Without
    // --sized the header length is 0 and the stream starts at the front.
    SecretBytes out(header + static_cast<std::size_t>(need));
    const int32_t k = ZLIB_Deflate(out.v.data() + header, need, data.data(), n);
    if (k < 0) return fail_code(self, in.shown(), k);
    if (header) {
        std::memcpy(out.v.data(), kMagic, sizeof kMagic);
        // The lowest byte goes first, into bytes 4 to 11: a length of 300 (0x012C) is stored as 2C
        // 01 and six zero bytes.
        for (int i = 0; i < 8; ++i) out.v[4 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(uint64_t{data.size()} >> (8 * i));
    }
    // The length written is k, what the second call reports, and not need, which only sized the
    // buffer.
    return write_out(self, args.operands[1], out.data(), header + static_cast<std::size_t>(k));
}

int run_inflate(const Command& self, const Args& args) {
    int status = kExitOk;
    if (!open_pair(self, args, status)) return status;
    Input in(args.operands[0]);
    SecretBytes data;
    if (!read_whole(self, in, kMaxCall, data)) return kExitFail;
    const unsigned char* z = data.data();
    std::size_t zn = data.size();
    // The size of the result is not known for a bare stream, so this is a first guess that the
    // loop below doubles as needed.
    std::size_t room = std::max<std::size_t>(2 * zn, kPiece);
    bool sized = false;
    // The size is tested first, so that neither memcmp nor the length loop reads past the end of a
    // short file.
    if (zn >= kHeader && std::memcmp(z, kMagic, sizeof kMagic) == 0) {
        // The older container gives the length; the data must inflate to it.
        std::uint64_t length = 0;
        for (int i = 0; i < 8; ++i) length |= std::uint64_t{z[4 + i]} << (8 * i);
        // Equality is refused too, because the room is one more than the length and must still fit
        // kMaxCall. The cap in the loop then never lowers it, and the comparison with room further
        // down stays valid.
        if (length >= kMaxCall) return fail(self, in.shown() + ": the recorded length is too large (" + std::to_string(length) + ")");
        z += kHeader;
        zn -= kHeader;
        room = static_cast<std::size_t>(length) + 1;  // one more shows data that inflates to more
        sized = true;
    }
    SecretBytes out;
    int32_t k = -SHORT_BUF_ERROR;
    for (;;) {
        room = std::min(room, kMaxCall);
        out.v.assign(room, 0);
        k = ZLIB_Inflate(out.v.data(), static_cast<int32_t>(room), z, static_cast<int32_t>(zn));
        // Only a short buffer is worth another try, and each try inflates from the start again. A
        // sized file gets no second try, since its room already follows from the recorded length,
        // and neither does one at the cap.
        if (k != -SHORT_BUF_ERROR || sized || room == kMaxCall) break;
        room *= 2;
    }
    // For a recorded length of 100 the room is 101: a result of 100 bytes passes, while 99 or 101
    // is refused here. Anything longer does not fit and ends as SHORT_BUF_ERROR below.
    if (sized && k >= 0 && static_cast<std::uint64_t>(k) + 1 != room)
        return fail(self, in.shown() + ": the data does not inflate to the recorded length");
    if (k == -SHORT_BUF_ERROR)
        return fail(self, in.shown() + (sized ? ": the data inflates to more than the recorded length"
                                              : ": inflates to more than 2 GiB"));
    if (k == -CORRUPT_DATA_CODE)
        return fail(self, in.shown() + ": not a zlib stream, or a corrupt or cut one (" + error_name(CORRUPT_DATA_CODE) + ")");
    if (k < 0) return fail_code(self, in.shown(), k);
    // OUT is first opened in this call, after all the checks, so refused data leaves an existing
    // OUT as it was.
    return write_out(self, args.operands[1], out.data(), static_cast<std::size_t>(k));
}

const char kDeflateDetails[] =
    "OUT is a zlib stream (RFC 1950) at zlib's default level, which 'quelvor\n"
    "inflate', zlib-flate -uncompress and Python's zlib.decompress read. The whole\n"
    "of IN is compressed in one call, so it is held in memory (up to 2 GiB). Either\n"
    "name may be \"-\"; OUT must not be IN.\n";

const char kInflateDetails[] =
    "IN is any zlib stream (RFC 1950), or a file that 'quelvor deflate --sized'\n"
    "wrote. Data that is corrupt, cut short, or (--sized) that does not give the\n"
    "recorded length is refused and OUT is not written. IN and the result are held\n"
    "in memory (up to 2 GiB each). Either name may be \"-\".\n";

}  // namespace

extern const Command deflate_command{"deflate", "[--sized] IN OUT", "Compresses IN into OUT as a zlib stream.",
                                     kDeflateDetails, run_deflate, kDeflateOpts};

extern const Command inflate_command{"inflate", "IN OUT", "Decompresses the zlib stream IN into OUT.",
                                     kInflateDetails, run_inflate};

}  // namespace qvtool
