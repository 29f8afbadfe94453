// enc and dec: a block cipher over a file or a stream, a piece at a time, in
// the format of the library's file functions (raw cipher output; in ECB and
// CBC padded with 1 to a block of bytes of that value).
#include "tool.hpp"

#include <cstring>

namespace qvtool {

namespace {

// Every family's Init with the key length passed (only Blowfish takes it).
using InitFn = int32_t (*)(const unsigned char*, int32_t, uint32_t, const char*, const unsigned char*);

// One row for each cipher, with the library's functions behind common signatures, so that
// transform and run_cipher need no case for a particular cipher.
struct CipherChoice {
    const char* name;
    // Both limits are equal where the key length is fixed; run_cipher has get_key check the key
    // against them before init sees it.
    std::size_t min_key;  // bytes
    std::size_t max_key;
    std::size_t block;
    InitFn init;
    // Asked for the reason when init returns the handle 0.
    int32_t (*init_error)();
    // Works in place on the caller's buffer and returns SUCCESS_NO_ERROR or an error code.
    int32_t (*update)(int32_t, unsigned char*, int32_t);
    int32_t (*final)(int32_t);
};

// A lambda without captures converts to the plain function pointer InitFn. It drops the key
// length, which these Init functions do not take; get_key has checked it by then.
#define QV_FIXED_KEY_INIT(P) \
    [](const unsigned char* k, int32_t, uint32_t e, const char* m, const unsigned char* iv) { return P##_Init(k, e, m, iv); }

// A new cipher needs its row here and its name in kOpts and in the two usage messages of
// run_cipher, which spell the list out.
const CipherChoice kCiphers[] = {
    {"aes128", 16, 16, 16, QV_FIXED_KEY_INIT(AES128), AES128_InitError, AES128_Update, AES128_Final},
    {"aes192", 24, 24, 16, QV_FIXED_KEY_INIT(AES192), AES192_InitError, AES192_Update, AES192_Final},
    {"aes256", 32, 32, 16, QV_FIXED_KEY_INIT(AES256), AES256_InitError, AES256_Update, AES256_Final},
    {"des", 8, 8, 8, QV_FIXED_KEY_INIT(DES), DES_InitError, DES_Update, DES_Final},
    {"tdea", 24, 24, 8, QV_FIXED_KEY_INIT(TDEA), TDEA_InitError, TDEA_Update, TDEA_Final},
    {"blowfish", 1, 56, 8, BLF_Init, BLF_InitError, BLF_Update, BLF_Final},
};

#undef QV_FIXED_KEY_INIT

// In lower case, as run_cipher compares them; the library gets them in upper case.
const char* const kModes[] = {"ecb", "cbc", "cfb", "ofb", "ctr"};

const Opt kOpts[] = {
    {'a', "algorithm", "CIPHER",
     "aes128, aes192 or aes256 (16-, 24- or 32-byte key, 16-byte\nblocks); des (8-byte key), tdea (Triple DES, 24 "
     "bytes: three\nDES keys) or blowfish (1 to 56 bytes), all with 8-byte blocks",
     "aes128 aes192 aes256 des tdea blowfish"},
    {'m', "mode", "MODE",
     "ecb, cbc, cfb, ofb or ctr; ecb and cbc pad to whole blocks\n(1 to a block of bytes of that value) and dec removes "
     "them;\ncfb, ofb and ctr keep the length",
     "ecb cbc cfb ofb ctr"},
    kKeyHexOpt, kKeyFileOpt, kKeyRawOpt, kKeyTextOpt,
    {'i', "iv", "HEXIV", "the IV in hex, one block (ctr: the first counter block);\nevery mode but ecb needs one"},
    kOutModeOpt,
};

// The cipher's context for one run, closed when it goes.
class Context {
public:
    // Takes over a handle that init returned and that is not 0. The row is kept by reference,
    // which works because kCiphers lasts as long as the program.
    Context(const CipherChoice& c, int32_t h) : c_(c), h_(h) {}
    ~Context() { c_.final(h_); }
    // A copy would call final a second time on the same handle.
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    // An empty piece never reaches the library. The cast relies on pieces being no larger than
    // transform's buffer.
    int32_t run(unsigned char* data, std::size_t n) const {
        return n == 0 ? SUCCESS_NO_ERROR : c_.update(h_, data, static_cast<int32_t>(n));
    }

private:
    const CipherChoice& c_;
    int32_t h_;
};

// What went wrong, for the message: the library's code and, for the input,
// the reason.
struct Failure {
    // With neither flag set, the code comes from the cipher or the padding. A plain `return {rc}`
    // fills in this field alone.
    int32_t code = SUCCESS_NO_ERROR;
    bool reading = false;
    bool writing = false;
};

// Streams the input through the context into the output. In ECB and CBC a
// block is held back: encryption pads the last part of the input, decryption
// checks and removes the padding of the last block.
Failure transform(const Command& self, const CipherChoice& c, bool padded, bool encrypt, const Context& ctx,
                  Input& in, Output& out) {
    const std::size_t b = c.block;
    // At most one block is held back, so a full piece always fits behind it, and the padding has
    // room as well.
    SecretBytes buf(kPiece + 2 * b);
    std::size_t held = 0;  // bytes at the start of buf not yet transformed
    std::uint64_t total = 0;
    Progress progress(self, in.shown(), in.size());
    for (;;) {
        // A read may return less than a piece: what does not fill a block is carried to the front
        // of the buffer and joined by the next read.
        const std::int64_t n = in.read(buf.v.data() + held, kPiece);
        if (n < 0) return {READ_ERROR, true, false};
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        progress.add(static_cast<std::uint64_t>(n));
        const std::size_t have = held + static_cast<std::size_t>(n);
        // Whole blocks go now, but for the last part: below a block, or (when
        // decrypting a padded mode) the last whole block.
        std::size_t now = have / b * b;
        // The last block read may be the one with the padding, and only the next read can tell.
        // With 16-byte blocks, 48 bytes send 32 and hold 16; 50 bytes send 48 and hold 2.
        if (padded && !encrypt && now == have && now > 0) now -= b;
        if (const int32_t rc = ctx.run(buf.v.data(), now); rc != SUCCESS_NO_ERROR) return {rc};
        if (!out.write(buf.v.data(), now)) return {WRITE_ERROR, false, true};
        held = have - now;
        // When less than a block has come, `now` is 0 and source and target are the same bytes,
        // which memmove allows and memcpy does not.
        std::memmove(buf.v.data(), buf.v.data() + now, held);
    }
    if (!padded) {
        // CFB, OFB and CTR take a last partial block as it is.
        if (const int32_t rc = ctx.run(buf.v.data(), held); rc != SUCCESS_NO_ERROR) return {rc};
        if (!out.write(buf.v.data(), held)) return {WRITE_ERROR, false, true};
        return {};
    }
    if (encrypt) {
        // Fewer than b bytes are held here, and padding always adds some: 5 of 16 get eleven bytes
        // of value 11, and 0 get a whole block of value 16, so an empty input still gives one
        // block. A negative result is an error code with its sign turned.
        const int32_t n = PAD_BytesBlock(buf.v.data(), static_cast<int32_t>(buf.size()), buf.v.data(),
                                         static_cast<int32_t>(held), static_cast<int32_t>(b), 0);
        if (n < 0) return {-n};
        if (const int32_t rc = ctx.run(buf.v.data(), static_cast<std::size_t>(n)); rc != SUCCESS_NO_ERROR) return {rc};
        if (!out.write(buf.v.data(), static_cast<std::size_t>(n))) return {WRITE_ERROR, false, true};
        return {};
    }
    // Tested before the length, since an input of 5 bytes fails both tests and should be called
    // too short. An empty input ends here too.
    if (total < b) return {TOO_SHORT_ERROR};
    // A whole number of blocks leaves exactly one held; 20 bytes with 16-byte blocks leave 4.
    if (held != b) return {BAD_LENGTH_ERROR};
    if (const int32_t rc = ctx.run(buf.v.data(), b); rc != SUCCESS_NO_ERROR) return {rc};
    // Leaves 0 to b - 1 bytes of the last block. The blocks before it have been written to `out`
    // by now, so a padding error must keep run_cipher from committing.
    const int32_t kept = PAD_UnpadBytes(buf.v.data(), static_cast<int32_t>(b), buf.v.data(), static_cast<int32_t>(b),
                                        static_cast<int32_t>(b), 0);
    if (kept < 0) return {-kept};
    if (!out.write(buf.v.data(), static_cast<std::size_t>(kept))) return {WRITE_ERROR, false, true};
    return {};
}

// Names, operands, key, IV and file mode are checked before either file is opened, so a mistake in
// the options leaves OUT alone.
int run_cipher(const Command& self, const Args& args, uint32_t encrypt) {
    const std::string cipher_name = lower(args.value('a'));
    const CipherChoice* cipher = nullptr;
    for (const CipherChoice& c : kCiphers)
        if (cipher_name == c.name) cipher = &c;
    if (cipher_name.empty())
        return usage_error(self, "the cipher (-a aes128|aes192|aes256|des|tdea|blowfish) is missing");
    if (cipher == nullptr)
        return usage_error(self, "-a: unknown cipher '" + cipher_name + "' (aes128, aes192, aes256, des, tdea, blowfish)");
    const std::string mode = lower(args.value('m'));
    bool known_mode = false;
    for (const char* m : kModes) known_mode |= mode == m;
    if (mode.empty()) return usage_error(self, "the mode (-m ecb|cbc|cfb|ofb|ctr) is missing");
    if (!known_mode) return usage_error(self, "-m: unknown mode '" + mode + "' (ecb, cbc, cfb, ofb, ctr)");
    const bool needs_iv = mode != "ecb";
    if (needs_iv && !args.has('i')) return usage_error(self, "the IV (-i HEXIV) is missing: " + mode + " needs one");
    if (!needs_iv && args.has('i')) return usage_error(self, "-i: ecb takes no IV");
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT");
    const std::string& in_name = args.operands[0];
    const std::string& out_name = args.operands[1];
    if (same_file(in_name, out_name)) return usage_error(self, "OUT is the file IN; choose another output");
    // Standard input can be read once, so it cannot be both the key and IN.
    if (!stdin_read_once(self, {{key_from_stdin(args), "the key (-K -)"}, {in_name == "-", "IN"}})) return kExitUsage;

    int status = kExitOk;
    SecretBytes key, iv;
    if (!get_key(self, args, {cipher->min_key, cipher->max_key, "the " + cipher_name + " key"}, key, status))
        return status;
    // Smallest and largest length are both one block, so the IV must fit exactly.
    if (needs_iv && !hex_option(self, "-i", args.value('i'), cipher->block, cipher->block,
                                "the " + mode + " IV of " + cipher_name, iv))
        return kExitUsage;

    // What dec writes is the plaintext: the owner's alone unless asked otherwise.
    int out_mode = kModeShared;
    if (!mode_option(self, args, encrypt ? kModeShared : kModeOwnerOnly, out_mode)) return kExitUsage;

    Input in(in_name);
    // IN comes first: if it cannot be opened, OUT is not touched.
    if (!in.open()) return fail_input(self, in, OPEN_ERROR);
    Output out(out_name);
    out.set_mode(out_mode);
    if (!out.open()) return fail_output(self, out, CREATE_ERROR);
    std::string upper_mode = mode;
    // Works because the mode is by now one of kModes, letters from a to z: "ctr" becomes "CTR".
    for (char& ch : upper_mode) ch = static_cast<char>(ch - 'a' + 'A');
    const int32_t handle = cipher->init(key.data(), static_cast<int32_t>(key.size()), encrypt, upper_mode.c_str(),
                                        needs_iv ? iv.data() : nullptr);
    if (handle == 0) return fail_code(self, "key", cipher->init_error());
    const Context ctx(*cipher, handle);
    const bool padded = mode == "ecb" || mode == "cbc";
    const Failure f = transform(self, *cipher, padded, encrypt != 0, ctx, in, out);
    if (f.reading) return fail_input(self, in, f.code);
    if (f.writing) return fail_output(self, out, f.code);
    const std::string block = std::to_string(cipher->block) + "-byte blocks";
    // Bad padding is a hint and no proof: a wrong key can by chance leave a last byte of 1, which
    // counts as padding, and then dec reports nothing.
    switch (f.code) {
        case SUCCESS_NO_ERROR: break;
        case DECRYPT_ERROR:
            return fail(self, in.shown() + ": the padding is wrong: another key, IV or mode, or a damaged file (" +
                                  error_name(f.code) + ")");
        case TOO_SHORT_ERROR:
            return fail(self, in.shown() + ": shorter than one block, so not made by enc in " + mode + " (" +
                                  error_name(f.code) + ")");
        case BAD_LENGTH_ERROR:
            return fail(self, in.shown() + ": not a whole number of " + block + ", so not made by enc in " + mode +
                                  " (" + error_name(f.code) + ")");
        default: return fail_code(self, in.shown(), f.code);
    }
    // The one place where the output is made final. The returns above leave it uncommitted, and an
    // existing OUT stays as it was.
    if (!out.commit()) return fail_output(self, out, WRITE_ERROR);
    return kExitOk;
}

// The 1 or 0 is passed to the library's Init and also picks the padding step in transform and the
// default mode of the output file.
int run_enc(const Command& self, const Args& args) { return run_cipher(self, args, 1); }
int run_dec(const Command& self, const Args& args) { return run_cipher(self, args, 0); }

const char kDetails[] =
    "IN and OUT may be \"-\" for standard input and output; files of any size are\n"
    "streamed. OUT must not be IN. The file holds the cipher's output only: keep the\n"
    "key, the mode and the IV to decrypt it. An existing OUT is replaced only once\n"
    "the new one is complete: after an error it stays as it was (on standard output,\n"
    "what came before the error has been written). Nothing here detects a changed\n"
    "file; gcm-enc does.\n";

}  // namespace

// A const object at namespace scope is private to its source file unless declared extern, and the
// commands have to be reachable by name from other files.
extern const Command enc_command{"enc", "-a CIPHER -m MODE KEY-OPTION [-i HEXIV] IN OUT",
                                 "Encrypts IN into OUT with a block cipher.", kDetails, run_enc, kOpts};

extern const Command dec_command{"dec", "-a CIPHER -m MODE KEY-OPTION [-i HEXIV] IN OUT",
                                 "Decrypts IN into OUT, as enc made it.", kDetails, run_dec, kOpts};

}  // namespace qvtool
