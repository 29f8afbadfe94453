// enc and dec: a block cipher over a whole file through the library's File
// functions (padding in ECB and CBC as the library does it).
#include "tool.hpp"

#include <cctype>
#include <cstring>

namespace qvtool {

namespace {

// Every cipher's File function with the key length passed (only Blowfish
// takes it; the others have fixed keys).
using FileFn = int32_t (*)(const char*, const char*, const unsigned char*, int32_t, uint32_t, const char*,
                           const unsigned char*);

struct CipherChoice {
    const char* name;
    std::size_t min_key;  // key lengths in bytes
    std::size_t max_key;
    std::size_t block;
    FileFn file;
};

#define QV_FIXED_KEY_FILE(P)                                                                       \
    [](const char* o, const char* i, const unsigned char* k, int32_t, uint32_t e, const char* m, \
       const unsigned char* iv) { return P##_File(o, i, k, e, m, iv); }

const CipherChoice kCiphers[] = {
    {"aes128", 16, 16, 16, QV_FIXED_KEY_FILE(AES128)},
    {"aes192", 24, 24, 16, QV_FIXED_KEY_FILE(AES192)},
    {"aes256", 32, 32, 16, QV_FIXED_KEY_FILE(AES256)},
    {"des", 8, 8, 8, QV_FIXED_KEY_FILE(DES)},
    {"tdea", 24, 24, 8, QV_FIXED_KEY_FILE(TDEA)},
    {"blowfish", 1, 56, 8, BLF_File},
};

#undef QV_FIXED_KEY_FILE

constexpr const char* kCipherNames = "aes128, aes192, aes256, des, tdea, blowfish";

const char* const kModes[] = {"ecb", "cbc", "cfb", "ofb", "ctr"};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int run_cipher(const Command& self, const Args& args, uint32_t encrypt) {
    const std::string cipher_name = lower(args.value('c', ""));
    const CipherChoice* cipher = nullptr;
    for (const CipherChoice& c : kCiphers)
        if (cipher_name == c.name) cipher = &c;
    if (cipher_name.empty())
        return usage_error(self, "the cipher (-c aes128|aes192|aes256|des|tdea|blowfish) is missing");
    if (cipher == nullptr) return usage_error(self, "unknown cipher '" + cipher_name + "' (" + kCipherNames + ")");
    const std::string mode = lower(args.value('m', ""));
    bool known_mode = false;
    for (const char* m : kModes) known_mode |= mode == m;
    if (mode.empty()) return usage_error(self, "the mode (-m ecb|cbc|cfb|ofb|ctr) is missing");
    if (!known_mode) return usage_error(self, "unknown mode '" + mode + "' (ecb, cbc, cfb, ofb, ctr)");
    if (!args.has('k')) return usage_error(self, "the key (-k HEXKEY) is missing");
    const bool needs_iv = mode != "ecb";
    if (needs_iv && !args.has('i')) return usage_error(self, "the IV (-i HEXIV) is missing: " + mode + " needs one");
    if (!needs_iv && args.has('i')) return usage_error(self, "ecb takes no IV");
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT");
    const std::string& in_name = args.operands[0];
    const std::string& out_name = args.operands[1];
    if (in_name == "-" || out_name == "-") return usage_error(self, "IN and OUT must be files, not \"-\"");

    int status = kExitOk;
    std::string key_text = args.value('k');
    SecretBytes key, iv;
    if (!decode_exact(key_text, cipher->min_key, cipher->max_key, "key", cipher->name, key, status)) return status;
    if (needs_iv) {
        std::string iv_text = args.value('i');
        if (!decode_exact(iv_text, cipher->block, cipher->block, "IV", mode.c_str(), iv, status)) return status;
    }
    const int32_t rc = cipher->file(out_name.c_str(), in_name.c_str(), key.v.data(),
                                    static_cast<int32_t>(key.v.size()), encrypt, upper(mode).c_str(),
                                    needs_iv ? iv.v.data() : nullptr);
    switch (rc) {
        case SUCCESS_NO_ERROR: return kExitOk;
        case BAD_PARAM_ERROR: return report_message(out_name, "is the input file; choose another output");
        case DECRYPT_ERROR:
            return report_message(in_name, error_text(rc) + ": the padding is wrong (another key, IV or mode?)");
        case TOO_SHORT_ERROR:
        case BAD_LENGTH_ERROR:
            return report_message(in_name, error_text(rc) + ": not a whole number of " +
                                               std::to_string(cipher->block) + "-byte blocks in " + mode);
        case OPEN_ERROR:
        case READ_ERROR: return report(in_name, rc);
        default: return report(out_name, rc);
    }
}

int run_enc(const Command& self, const Args& args) { return run_cipher(self, args, 1); }
int run_dec(const Command& self, const Args& args) { return run_cipher(self, args, 0); }

const char kDetails[] =
    "  -c CIPHER  aes128, aes192 or aes256 (16-, 24- or 32-byte key, 16-byte\n"
    "             blocks); des (8-byte key), tdea (Triple DES, 24 bytes: three\n"
    "             DES keys) or blowfish (1 to 56 bytes), all with 8-byte blocks\n"
    "  -m MODE    ecb, cbc, cfb, ofb or ctr; ecb and cbc pad the file to whole\n"
    "             blocks (1 to a block of bytes of that value) and dec removes\n"
    "             it; cfb, ofb and ctr keep the length\n"
    "  -k HEXKEY  the key as hex digits only\n"
    "  -i HEXIV   the IV, one block (ctr: the first counter block); every mode\n"
    "             but ecb needs one\n"
    "OUT must not be IN; after an error no OUT is left behind.\n";

}  // namespace

extern const Command enc_command{"enc", "c:m:k:i:", "-c CIPHER -m MODE -k HEXKEY [-i HEXIV] IN OUT",
                                 "Encrypts the file IN into OUT with a block cipher.", kDetails, run_enc};

extern const Command dec_command{"dec", "c:m:k:i:", "-c CIPHER -m MODE -k HEXKEY [-i HEXIV] IN OUT",
                                 "Decrypts the file IN into OUT, as enc made it.", kDetails, run_dec};

}  // namespace qvtool
