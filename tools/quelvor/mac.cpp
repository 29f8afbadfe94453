// mac: CMAC (AES, Triple DES) or HMAC of files under a key given in hex.
#include "tool.hpp"

namespace qvtool {

namespace {

struct CmacAlg {
    const char* name;
    uint32_t option;
    std::size_t key;  // bytes
    int32_t tag;      // bytes
};

const CmacAlg kCmacs[] = {
    {"cmac-aes128", OPT_CMAC_AES128, 16, 16},
    {"cmac-aes192", OPT_CMAC_AES192, 24, 16},
    {"cmac-aes256", OPT_CMAC_AES256, 32, 16},
    {"cmac-tdea", OPT_CMAC_TDEA, 24, 8},
};

bool hmac_capable(const HashAlg& a) { return a.hmac; }

std::string alg_names() {
    std::string names;
    for (const CmacAlg& c : kCmacs) names += std::string(c.name) + ", ";
    return names + "hmac-ALG with ALG one of " + hash_names(hmac_capable);
}

// The MAC in lower-case hex; 0 or a library error code.
int32_t mac_hex(uint32_t option, int32_t length, const InputReader& in, const SecretBytes& key, std::string& out) {
    static const unsigned char kNothing[1] = {0};
    std::vector<char> buf(2 * static_cast<std::size_t>(length) + 1);
    const int32_t k = MAC_HexFromBytes(buf.data(), 2 * length, in.size() ? in.data() : kNothing,
                                       static_cast<int32_t>(in.size()), key.v.empty() ? kNothing : key.v.data(),
                                       static_cast<int32_t>(key.v.size()), option);
    if (k < 0) return -k;
    out.assign(buf.data(), static_cast<std::size_t>(k));
    return SUCCESS_NO_ERROR;
}

int run_mac(const Command& self, const Args& args) {
    if (!args.has('a')) return usage_error(self, "the algorithm (-a ALG) is missing");
    const std::string name = lower(args.value('a'));
    uint32_t option = 0;
    int32_t length = 0;
    std::size_t key_min = 0, key_max = kMaxCall;
    const CmacAlg* cmac = nullptr;
    for (const CmacAlg& c : kCmacs)
        if (name == c.name) cmac = &c;
    if (cmac != nullptr) {
        option = cmac->option, length = cmac->tag, key_min = key_max = cmac->key;
    } else {
        const HashAlg* h = name.rfind("hmac-", 0) == 0 ? find_hash(name.substr(5)) : nullptr;
        if (h == nullptr || !h->hmac)
            return usage_error(self, "unknown algorithm '" + name + "' (" + alg_names() + ")");
        option = h->option, length = h->length;
    }
    if (!args.has('k')) return usage_error(self, "the key (-k HEXKEY) is missing");

    std::string key_text = args.value('k');
    SecretBytes key;
    int status = kExitOk;
    if (!decode_exact(key_text, key_min, key_max, "key", name.c_str(), key, status)) return status;

    std::vector<std::string> names = args.operands;
    if (names.empty()) names.push_back("-");
    for (const std::string& file : names) {
        InputReader in(file);
        if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) {
            status = report(file, rc);
            continue;
        }
        if (!fits_one_call(in.size())) {
            status = report_too_large(file);
            continue;
        }
        std::string mac;
        if (const int32_t rc = mac_hex(option, length, in, key, mac); rc != SUCCESS_NO_ERROR) status = report(file, rc);
        else out_text(mac + "  " + file + "\n");
    }
    return out_finish(status);
}

}  // namespace

extern const Command mac_command{
    "mac", "a:k:", "-a ALG -k HEXKEY [FILE...]",
    "Prints the CMAC or HMAC of each FILE (or of standard input) under the key.",
    "One line per file: the MAC in lower-case hex, two spaces, the name.\n\n"
    "  -a ALG     cmac-aes128, cmac-aes192, cmac-aes256 (a 16-, 24- or 32-byte\n"
    "             key, 16-byte MAC), cmac-tdea (a 24-byte Triple DES key, 8-byte\n"
    "             MAC), or hmac-sha1, hmac-sha224, hmac-sha256, hmac-sha384,\n"
    "             hmac-sha512, hmac-md5, hmac-rmd160 (a key of any length)\n"
    "  -k HEXKEY  the key as hex digits only, an even number of them\n",
    run_mac};

}  // namespace qvtool
