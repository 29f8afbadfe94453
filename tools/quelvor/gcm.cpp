// gcm-enc and gcm-dec: AES-GCM over a whole file, the 16-byte tag appended to
// the ciphertext. Decryption checks the tag before anything is written, so a
// file that does not authenticate leaves no output.
#include "tool.hpp"

#include "os.hpp"

namespace qvtool {

namespace {

constexpr std::size_t kTag = 16;

int run_gcm(const Command& self, const Args& args, bool encrypt) {
    if (!args.has('k')) return usage_error(self, "the key (-k HEXKEY) is missing");
    if (!args.has('i')) return usage_error(self, "the IV (-i HEXIV) is missing");
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT");
    const std::string& in_name = args.operands[0];
    const std::string& out_name = args.operands[1];

    int status = kExitOk;
    std::string key_text = args.value('k'), iv_text = args.value('i');
    SecretBytes key, iv;
    if (!decode_exact(key_text, 0, kMaxCall, "key", "AES-GCM", key, status)) {
        wipe(iv_text);
        return status;
    }
    if (const std::size_t k = key.v.size(); k != 16 && k != 24 && k != 32) {
        wipe(iv_text);
        return report_message("key", "AES-GCM needs 16, 24 or 32 bytes (32, 48 or 64 hex digits), got " +
                                         std::to_string(k));
    }
    if (!decode_exact(iv_text, 0, kMaxCall, "IV", "AES-GCM", iv, status)) return status;
    if (iv.v.empty()) return report_message("IV", "AES-GCM needs 1 byte or more (12 is usual), got 0");
    if (in_name != "-" && out_name != "-" && os_same_file(in_name, out_name))
        return report_message(out_name, "is the input file; choose another output");

    InputReader aad(args.value('a', ""));
    if (args.has('a')) {
        if (const int32_t rc = aad.read(); rc != SUCCESS_NO_ERROR) return report(aad.name(), rc);
        if (!fits_one_call(aad.size())) return report_too_large(aad.name());
    }
    InputReader in(in_name);
    if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) return report(in_name, rc);
    if (!fits_one_call(in.size() + kTag)) return report_too_large(in_name);
    if (!encrypt && in.size() < kTag)
        return report_message(in_name, "too short for AES-GCM: it must end with the 16-byte tag");

    const std::size_t n = encrypt ? in.size() : in.size() - kTag;  // the message bytes
    const auto len = static_cast<int32_t>(n);
    SecretBytes out(n + kTag);
    const unsigned char* msg = n ? in.data() : nullptr;
    const unsigned char* a = aad.size() ? aad.data() : nullptr;
    const auto alen = static_cast<int32_t>(aad.size());
    const auto klen = static_cast<int32_t>(key.v.size());
    const auto ivlen = static_cast<int32_t>(iv.v.size());
    const int32_t rc =
        encrypt ? GCM_Encrypt(n ? out.v.data() : nullptr, len, out.v.data() + n, kTag, msg, len, key.v.data(), klen,
                              iv.v.data(), ivlen, a, alen, 0)
                : GCM_Decrypt(n ? out.v.data() : nullptr, len, msg, len, key.v.data(), klen, iv.v.data(), ivlen, a,
                              alen, in.data() + n, kTag, 0);
    if (rc == -DECRYPT_ERROR)
        return report_message(in_name, error_text(DECRYPT_ERROR) +
                                           ": the tag does not match (another key, IV or AAD, or a changed file); " +
                                           "nothing was written");
    if (rc != 0) return report(in_name, -rc);

    OutputWriter writer(out_name);
    int32_t wrc = writer.open();
    if (wrc == SUCCESS_NO_ERROR) wrc = writer.write(out.v.data(), encrypt ? n + kTag : n);
    if (wrc == SUCCESS_NO_ERROR) wrc = writer.commit();
    return wrc == SUCCESS_NO_ERROR ? kExitOk : report(out_name, wrc);
}

int run_gcm_enc(const Command& self, const Args& args) { return run_gcm(self, args, true); }
int run_gcm_dec(const Command& self, const Args& args) { return run_gcm(self, args, false); }

const char kDetails[] =
    "OUT of gcm-enc is the ciphertext (as long as IN) followed by the 16-byte\n"
    "tag; gcm-dec checks that tag and writes the plaintext only when it matches.\n\n"
    "  -k HEXKEY   the AES key, 16, 24 or 32 bytes, as hex digits only\n"
    "  -i HEXIV    the IV, 1 byte or more (12 is usual); never use one twice\n"
    "              under the same key\n"
    "  -a AADFILE  additional data that the tag covers but that is not\n"
    "              encrypted; decryption needs the same\n"
    "OUT must not be IN; after an error no OUT is written.\n";

}  // namespace

extern const Command gcm_enc_command{"gcm-enc", "k:i:a:", "-k HEXKEY -i HEXIV [-a AADFILE] IN OUT",
                                     "Encrypts and authenticates the file IN into OUT with AES-GCM.", kDetails,
                                     run_gcm_enc};

extern const Command gcm_dec_command{"gcm-dec", "k:i:a:", "-k HEXKEY -i HEXIV [-a AADFILE] IN OUT",
                                     "Checks and decrypts the file IN, as gcm-enc made it, into OUT.", kDetails,
                                     run_gcm_dec};

}  // namespace qvtool
