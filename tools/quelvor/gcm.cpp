// gcm-enc and gcm-dec: AES-GCM over one whole message, the 16-byte tag
// appended to the ciphertext. Decryption checks the tag before anything is
// written, so a file that does not authenticate leaves no output.
#include "tool.hpp"

namespace qvtool {

namespace {

// In bytes, and so also the least size of a file that can be decrypted.
constexpr std::size_t kTag = 16;

const Opt kOpts[] = {
    kKeyHexOpt, kKeyFileOpt, kKeyRawOpt, kKeyTextOpt,
    {'i', "iv", "HEXIV", "the IV in hex, 1 byte or more (12 is usual); never use one\ntwice under the same key"},
    {'A', "aad", "FILE", "additional data that the tag covers but that is not\nencrypted; decryption needs the same"},
    kOutModeOpt,
};

// Both directions take the same steps: command line, key, IV, additional data, then the message,
// all held in memory. OUT is opened only after the library call has succeeded, so a failed call
// leaves an existing output file as it was.
int run_gcm(const Command& self, const Args& args, bool encrypt) {
    if (!args.has('i')) return usage_error(self, "the IV (-i HEXIV) is missing");
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT");
    const std::string& in_name = args.operands[0];
    const std::string& out_name = args.operands[1];
    if (same_file(in_name, out_name)) return usage_error(self, "OUT is the file IN; choose another output");
    // Standard input can be read through just once, so at most one of the key, the additional data
    // and IN may come from it. Each pair holds whether that part does and how the message names
    // it.
    if (!stdin_read_once(self, {{key_from_stdin(args), "the key (-K -)"},
                                {args.has('A') && args.value('A') == "-", "the additional data (-A -)"},
                                {in_name == "-", "IN"}}))
        return kExitUsage;

    int status = kExitOk;
    SecretBytes key, iv, aad, msg;
    if (!get_key(self, args, {16, 32, "the AES-GCM key"}, key, status)) return status;
    // AES has no key sizes between these three: 20 bytes lie within the 16 to 32 passed to get_key
    // but are refused here.
    if (key.size() != 24 && key.size() != 16 && key.size() != 32) {
        return usage_error(self, key_origin(args) + "the AES-GCM key needs 16, 24 or 32 bytes, got " +
                                     std::to_string(key.size()));
    }
    if (!hex_option(self, "-i", args.value('i'), 1, kMaxCall / 2, "the AES-GCM IV", iv)) return kExitUsage;
    int out_mode = kModeShared;
    // The default depends on the direction: kModeShared for ciphertext, kModeOwnerOnly for
    // decrypted plaintext.
    if (!mode_option(self, args, encrypt ? kModeShared : kModeOwnerOnly, out_mode)) return kExitUsage;
    // Without -A, aad stays empty and goes to the library as a null pointer with length 0.
    if (args.has('A')) {
        Input a(args.value('A'));
        if (!read_whole(self, a, kMaxCall, aad)) return kExitFail;
    }
    Input in(in_name);
    // A regular file too large for one call is refused from its size, before
    // any of it is read.
    const std::size_t limit = encrypt ? kMaxCall - kTag : kMaxCall;
    if (!in.open()) return fail_input(self, in, OPEN_ERROR);
    if (in.size() > limit)
        return fail(self, in.shown() + ": too large for one AES-GCM message (" + std::to_string(in.size()) +
                              " bytes, more than " + std::to_string(limit) + "): 'quelvor seal' encrypts files of "
                              "any size");
    if (!read_whole(self, in, limit, msg)) return kExitFail;
    // Must come before the subtraction below: sizes are unsigned, so 10 - 16 would wrap to a huge
    // number. A file of just 16 bytes passes, as an empty message with its tag.
    if (!encrypt && msg.size() < kTag)
        return fail(self, in.shown() + ": too short for AES-GCM: it must end with the 16-byte tag");

    const std::size_t n = encrypt ? msg.size() : msg.size() - kTag;  // the message bytes
    // The casts to int32_t rely on the limits above, so kMaxCall must not exceed what int32_t
    // holds.
    const auto len = static_cast<int32_t>(n);
    // Has room for the tag in both directions, so the buffer is not empty even for an empty
    // message. Encryption puts the tag at offset n; decryption is given just the first n bytes to
    // fill.
    SecretBytes result(n + kTag);
    unsigned char* out = n ? result.v.data() : nullptr;
    const unsigned char* m = n ? msg.data() : nullptr;
    const unsigned char* a = aad.size() ? aad.data() : nullptr;
    const auto alen = static_cast<int32_t>(aad.size());
    const auto klen = static_cast<int32_t>(key.size());
    const auto ivlen = static_cast<int32_t>(iv.size());
    // When decrypting, msg is split in place: a 100-byte file gives n = 84, so bytes 0 to 83 are
    // ciphertext and the tag is read from offset 84.
    const int32_t rc = encrypt ? GCM_Encrypt(out, len, result.v.data() + n, kTag, m, len, key.data(), klen, iv.data(),
                                             ivlen, a, alen, 0)
                               : GCM_Decrypt(out, len, m, len, key.data(), klen, iv.data(), ivlen, a, alen,
                                             msg.data() + n, kTag, 0);
    if (rc == -DECRYPT_ERROR)
        return fail(self, in.shown() + ": the tag does not match: another key, IV or AAD, or a changed file; " +
                              "nothing was written (" + error_name(DECRYPT_ERROR) + ")");
    if (rc != 0) return fail_code(self, in.shown(), rc);

    Output o(out_name);
    o.set_mode(out_mode);
    if (!o.open()) return fail_output(self, o, CREATE_ERROR);
    // Encryption writes ciphertext and tag in one piece; decryption leaves out the 16 spare bytes
    // at the end of result.
    if (!o.write(result.data(), encrypt ? n + kTag : n)) return fail_output(self, o, WRITE_ERROR);
    if (!o.commit()) return fail_output(self, o, WRITE_ERROR);
    return kExitOk;
}

int run_gcm_enc(const Command& self, const Args& args) { return run_gcm(self, args, true); }
int run_gcm_dec(const Command& self, const Args& args) { return run_gcm(self, args, false); }

const char kDetails[] =
    "OUT of gcm-enc is the ciphertext (as long as IN) followed by the 16-byte tag;\n"
    "gcm-dec checks that tag and writes the plaintext only when it matches. IN and\n"
    "OUT may be \"-\"; OUT must not be IN. AES-GCM works on one whole message, so IN\n"
    "is held in memory (up to 2 GiB; a larger file is refused at once). 'quelvor\n"
    "seal' encrypts and authenticates files of any size under a password or a key.\n";

}  // namespace

// The extern is needed: a const object at namespace scope would otherwise be visible in this file
// only.
extern const Command gcm_enc_command{"gcm-enc", "KEY-OPTION -i HEXIV [-A AADFILE] IN OUT",
                                     "Encrypts and authenticates IN into OUT with AES-GCM.", kDetails, run_gcm_enc,
                                     kOpts};

extern const Command gcm_dec_command{"gcm-dec", "KEY-OPTION -i HEXIV [-A AADFILE] IN OUT",
                                     "Checks and decrypts IN, as gcm-enc made it, into OUT.", kDetails, run_gcm_dec,
                                     kOpts};

}  // namespace qvtool
