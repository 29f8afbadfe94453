// deflate and inflate: zlib compression of a file of any size, as a standard
// zlib stream (RFC 1950) that any zlib reads, or with --sized in the tool's
// older container that records the original length. Both stream through
// zlib a piece at a time, in one pass; deflate uses the settings of
// ZLIB_Deflate (compress() at the default level: window 15, memory level 8,
// the default strategy), so it writes the same bytes.
#include "tool.hpp"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace qvtool {

namespace {

// None of these bytes can be taken for the start of a zlib stream: the low four bits of its first
// byte are 8, those of 'Q' (0x51) are 1. The array has no closing NUL, so it is copied and
// compared by sizeof.
constexpr unsigned char kMagic[4] = {'Q', 'V', 'Z', '1'};
constexpr std::size_t kHeader = 12;  // the magic and an 8-byte length
// 2147483648 bytes. The 2 is widened before the shift, because the result does not fit a 32-bit
// int.
constexpr std::uint64_t kDefaultLimit = std::uint64_t{2} << 30;

const Opt kDeflateOpts[] = {
    {0, "sized", nullptr, "write \"QVZ1\" and the length of IN as 8 bytes little-endian\nbefore the zlib stream"},
};

const Opt kInflateOpts[] = {
    {'l', "limit", "BYTES",
     "stop when the data inflates to more than BYTES (a number, or\nwith K, M, G or T for KiB to TiB; 2G unless given)"},
};

// Runs before either file is opened. The comma drops the result of usage_error and returns false,
// which both commands turn into kExitUsage.
bool check_pair(const Command& self, const Args& args) {
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT"), false;
    if (same_file(args.operands[0], args.operands[1]))
        return usage_error(self, "OUT is the file IN; choose another output"), false;
    return true;
}

// zlib's buffers (the window, the hash chains) hold copies of the data:
// allocated with their size in front, so that they are wiped when freed.
voidpf wiping_alloc(voidpf, uInt items, uInt size) {
    // Widened before multiplying, so that the product is not computed in uInt, where it could
    // wrap.
    const std::size_t n = static_cast<std::size_t>(items) * size;
    // The size takes up a whole max_align_t, not just sizeof n, so that the address handed to zlib
    // is aligned as strictly as the one from malloc.
    auto* p = static_cast<unsigned char*>(std::malloc(n + sizeof(std::max_align_t)));
    if (!p) return Z_NULL;
    std::memcpy(p, &n, sizeof n);
    return p + sizeof(std::max_align_t);
}

void wiping_free(voidpf, voidpf address) {
    if (!address) return;
    unsigned char* base = static_cast<unsigned char*>(address) - sizeof(std::max_align_t);
    // The size has to be copied out first, since the wipe covers the bytes that hold it too.
    std::size_t n = 0;
    std::memcpy(&n, base, sizeof n);
    wipe(base, n + sizeof(std::max_align_t));
    std::free(base);
}

// A zlib stream that ends (deflateEnd or inflateEnd) when it goes.
struct Zlib {
    // Zeroed, which also gives inflateInit the null next_in and zero avail_in that it looks at.
    z_stream s{};
    bool deflating;
    bool live = false;
    explicit Zlib(bool d) : deflating(d) {
        // The allocators must be in place before the init call, which already allocates through
        // them.
        s.zalloc = wiping_alloc;
        s.zfree = wiping_free;
        live = (deflating ? deflateInit(&s, Z_DEFAULT_COMPRESSION) : inflateInit(&s)) == Z_OK;
    }
    ~Zlib() {
        // After a failed init there is no state to end.
        if (live) deflating ? deflateEnd(&s) : inflateEnd(&s);
    }
};

int run_deflate(const Command& self, const Args& args) {
    if (!check_pair(self, args)) return kExitUsage;
    Input in(args.operands[0]);
    if (!in.open()) return fail_input(self, in, OPEN_ERROR);
    const bool sized = args.has("sized");
    // The container records the length first: a stream of unknown length
    // is held until it ends (up to 2 GiB), a regular file is not.
    SecretBytes whole;
    // A size of 0 sends the input through memory. An empty file therefore goes that way too, and 0
    // is recorded.
    std::uint64_t length = in.size();
    const bool from_memory = sized && length == 0;
    if (from_memory) {
        if (!read_whole(self, in, kMaxCall, whole)) return kExitFail;
        length = whole.size();
    }
    // Set up before OUT is opened, so that running out of memory here leaves OUT alone.
    Zlib z(true);
    if (!z.live) return fail_code(self, in.shown(), MEMORY_ERROR);
    Output out(args.operands[1]);
    if (!out.open()) return fail_output(self, out, CREATE_ERROR);
    if (sized) {
        unsigned char h[kHeader];
        std::memcpy(h, kMagic, sizeof kMagic);
        // Lowest byte first: a length of 300 (0x12C) gives 2C 01 and six zero bytes.
        for (int i = 0; i < 8; ++i) h[4 + i] = static_cast<unsigned char>(length >> (8 * i));
        if (!out.write(h, sizeof h)) return fail_output(self, out, WRITE_ERROR);
    }
    SecretBytes piece(kPiece), packed(kPiece);
    Progress progress(self, in.shown(), in.size());
    std::uint64_t total = 0;
    std::size_t from_whole = 0;
    // The pass that reads nothing is the one that finishes the stream. Empty input thus still gets
    // one pass and comes out as a complete, empty zlib stream.
    for (bool finish = false; !finish;) {
        std::int64_t n = 0;
        if (from_memory) {
            n = static_cast<std::int64_t>(std::min(kPiece, whole.size() - from_whole));
            if (n > 0) std::memcpy(piece.v.data(), whole.data() + from_whole, static_cast<std::size_t>(n));
            from_whole += static_cast<std::size_t>(n);
        } else {
            n = in.read(piece.v.data(), kPiece);
            if (n < 0) return fail_input(self, in, READ_ERROR);
        }
        finish = n == 0;
        total += static_cast<std::uint64_t>(n);
        progress.add(static_cast<std::uint64_t>(n));
        z.s.next_in = piece.v.data();
        z.s.avail_in = static_cast<uInt>(n);
        int rc = Z_OK;
        // A full output buffer may mean that more is pending, so deflate is called again until it
        // leaves room; by then it has used up the piece, which the next read may overwrite. If
        // nothing was pending after all, that extra call returns Z_BUF_ERROR and writes nothing,
        // which is why only Z_STREAM_ERROR counts as a failure. The last pass goes on until
        // Z_STREAM_END.
        do {
            z.s.next_out = packed.v.data();
            z.s.avail_out = static_cast<uInt>(packed.size());
            rc = deflate(&z.s, finish ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) return fail_code(self, in.shown(), MISC_ERROR);
            if (!out.write(packed.data(), packed.size() - z.s.avail_out)) return fail_output(self, out, WRITE_ERROR);
        } while (z.s.avail_out == 0 || (finish && rc != Z_STREAM_END));
    }
    // The header already holds the earlier length, so a file that grew or shrank meanwhile would
    // give a container that inflate refuses. This returns before the commit.
    if (sized && total != length)
        return fail(self, in.shown() + ": changed while it was read (" + std::to_string(length) + " bytes, then " +
                              std::to_string(total) + ")");
    if (!out.commit()) return fail_output(self, out, WRITE_ERROR);
    return kExitOk;
}

// A size: digits with an optional K, M, G or T (powers of 1024).
bool size_option(const Command& self, const std::string& option, const std::string& text, std::uint64_t& value) {
    std::string digits = text;
    int shift = 0;
    if (!digits.empty()) {
        // Clearing bit 0x20 makes a lower-case unit upper-case: 'k' (0x6B) becomes 'K' (0x4B). A
        // space becomes 0, which strchr would find at the end of units, hence the test of last.
        const char last = static_cast<char>(digits.back() & ~0x20);
        const char* units = "KMGT";
        if (const char* u = std::strchr(units, last); u != nullptr && last != 0) {
            // The position gives the power: K is 10, M 20, G 30, T 40.
            shift = 10 * static_cast<int>(u - units + 1);
            digits.pop_back();
        }
    }
    int64_t n = 0;
    if (!count_option(self, option, digits, 1, std::int64_t{1} << 50, n)) return false;
    // Tested before shifting, so the result never exceeds 2^62. With T the largest number is 2^22
    // = 4194304; "2G" is 2 << 30 = 2147483648.
    if (shift > 0 && n > (std::int64_t{1} << (62 - shift)))
        return usage_error(self, option + ": too large (at most 4611686018427387904 bytes)"), false;
    value = static_cast<std::uint64_t>(n) << shift;
    return true;
}

int run_inflate(const Command& self, const Args& args) {
    if (!check_pair(self, args)) return kExitUsage;
    std::uint64_t limit = kDefaultLimit;
    if (args.has('l') && !size_option(self, "-l", args.value('l'), limit)) return kExitUsage;
    Input in(args.operands[0]);
    if (!in.open()) return fail_input(self, in, OPEN_ERROR);
    const std::string name = in.shown();
    SecretBytes piece(kPiece), plain(kPiece);
    // The older container gives the length; the data must inflate to it.
    std::int64_t n = in.read_full(piece.v.data(), kHeader);
    if (n < 0) return fail_input(self, in, READ_ERROR);
    bool sized = false;
    std::uint64_t length = 0;
    // If this is no container, the bytes just read are the start of the zlib stream: n keeps their
    // count and the loop below inflates them before it reads more. For a container n becomes 0, so
    // the loop starts with a read. Input shorter than a header is never compared with the magic.
    if (n == static_cast<std::int64_t>(kHeader) && std::memcmp(piece.data(), kMagic, sizeof kMagic) == 0) {
        for (int i = 0; i < 8; ++i) length |= std::uint64_t{piece.v[static_cast<std::size_t>(4 + i)]} << (8 * i);
        // Refused before OUT is opened and before anything is inflated.
        if (length > limit)
            return fail(self, name + ": the recorded length is too large (" + std::to_string(length) +
                                  " bytes, more than the limit of " + std::to_string(limit) + ", -l)");
        sized = true;
        n = 0;
    }
    Zlib z(false);
    if (!z.live) return fail_code(self, name, MEMORY_ERROR);
    Output out(args.operands[1]);
    if (!out.open()) return fail_output(self, out, CREATE_ERROR);
    Progress progress(self, name, in.size());
    std::uint64_t total = 0;
    const std::string corrupt = name + ": not a zlib stream, or a corrupt or cut one (" + error_name(CORRUPT_DATA_CODE) + ")";
    std::string problem;
    for (int rc = Z_OK; rc != Z_STREAM_END && problem.empty();) {
        if (n == 0) n = in.read(piece.v.data(), kPiece);
        if (n < 0) return fail_input(self, in, READ_ERROR);
        if (n == 0) {
            problem = corrupt;  // the input ended inside the stream
            break;
        }
        progress.add(static_cast<std::uint64_t>(n));
        z.s.next_in = piece.v.data();
        z.s.avail_in = static_cast<uInt>(n);
        // Marks the piece as handed over, so that the next pass reads a new one.
        n = 0;
        do {
            z.s.next_out = plain.v.data();
            z.s.avail_out = static_cast<uInt>(plain.size());
            rc = inflate(&z.s, Z_NO_FLUSH);
            // A stream that asks for a preset dictionary is refused as corrupt. Z_BUF_ERROR is let
            // through: it comes when the last call filled the buffer exactly and no input is left,
            // and the outer loop then reads on.
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR) {
                problem = corrupt;
                break;
            }
            if (rc == Z_MEM_ERROR) return fail_code(self, name, MEMORY_ERROR);
            const std::size_t got = plain.size() - z.s.avail_out;
            // Counted and checked before the write, so the buffer that crosses a bound is dropped
            // whole and OUT never receives more than the bound.
            total += got;
            if (sized && total > length) {
                problem = name + ": the data inflates to more than the recorded length";
                break;
            }
            if (total > limit) {
                problem = name + ": inflates to more than the limit of " + std::to_string(limit) + " bytes (-l)";
                break;
            }
            if (!out.write(plain.data(), got)) return fail_output(self, out, WRITE_ERROR);
        } while (z.s.avail_out == 0 && rc != Z_STREAM_END);
    }
    // Only a shortfall is left to catch here; an excess ended the loop above.
    if (problem.empty() && sized && total != length)
        problem = name + ": the data does not inflate to the recorded length";
    // Returning here skips the commit.
    if (!problem.empty()) return fail(self, problem);
    if (!out.commit()) return fail_output(self, out, WRITE_ERROR);
    return kExitOk;
}

const char kDeflateDetails[] =
    "OUT is a zlib stream (RFC 1950) at zlib's default level, byte for byte what\n"
    "ZLIB_Deflate writes, which 'quelvor inflate', zlib-flate -uncompress and\n"
    "Python's zlib.decompress read. IN of any size is streamed (with --sized, a\n"
    "pipe is held in memory, up to 2 GiB, as its length comes first). Either name\n"
    "may be \"-\"; OUT must not be IN.\n";

const char kInflateDetails[] =
    "IN is any zlib stream (RFC 1950), or a file that 'quelvor deflate --sized'\n"
    "wrote. Data that is corrupt, cut short, that inflates to more than the limit,\n"
    "or (--sized) that does not give the recorded length is refused and an OUT file\n"
    "is not written (on standard output, what came before has been). Any size is\n"
    "streamed. Either name may be \"-\".\n";

}  // namespace

// A const at namespace scope is local to its file unless declared extern; without it other files
// could not link to the command.
extern const Command deflate_command{"deflate", "[--sized] IN OUT", "Compresses IN into OUT as a zlib stream.",
                                     kDeflateDetails, run_deflate, kDeflateOpts};

extern const Command inflate_command{"inflate", "[-l BYTES] IN OUT", "Decompresses the zlib stream IN into OUT.",
                                     kInflateDetails, run_inflate, kInflateOpts};

}  // namespace qvtool
