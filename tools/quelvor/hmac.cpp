// hmac: HMAC of files under a key given in hex.
#include "tool.hpp"

namespace qvtool {

namespace {

// Passed to hash_names as a filter, so that the error message offers only algorithms the command
// accepts.
bool hmac_capable(const HashAlg& a) { return a.hmac; }

int run_hmac(const Command& self, const Args& args) {
    const std::string alg_name = args.value('a', "sha256");
    const HashAlg* alg = find_hash(alg_name);
    // A known algorithm that has no HMAC is refused in the same way as an unknown name.
    if (alg == nullptr || !alg->hmac)
        return usage_error(self, "algorithm '" + alg_name + "' cannot be used (choose from " +
                                     hash_names(hmac_capable) + ")");
    if (!args.has('k')) return usage_error(self, "the key (-k HEXKEY) is missing");

    // A key typed on the command line is taken strictly: a stray character is
    // far more likely a typing error than a separator.
    std::string key_text = args.value('k');
    // Two digits make one byte, so "abc" is refused rather than padded or cut.
    if (!all_hex_digits(key_text) || key_text.size() % 2 != 0) {
        wipe(key_text);
        return report("key (an even number of hex digits)", BAD_FORMAT_ERROR);
    }
    SecretBytes key;
    std::string why;
    const int32_t krc = decode_hex(reinterpret_cast<const unsigned char*>(key_text.data()),
                                   key_text.size(), key.v, why);
    // The hex text is wiped before the result is looked at, so this copy is cleared whether or not
    // decoding worked.
    wipe(key_text);
    if (krc != SUCCESS_NO_ERROR) return report("key", krc);

    std::vector<std::string> names = args.operands;
    if (names.empty()) names.push_back("-");
    int status = kExitOk;
    for (const std::string& name : names) {
        InputReader in(name);
        // A file that cannot be read sets the status and the loop goes on, so the other files
        // still get their MACs.
        if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) {
            status = report(name, rc);
            continue;
        }
        // The MAC is computed in a single call over the whole content, which limits how large a
        // file can be.
        if (!fits_one_call(in.size())) {
            status = report_too_large(name);
            continue;
        }
        std::string mac;
        const int32_t rc = hmac_hex(*alg, in.data(), in.size(), key.v.data(), key.v.size(), mac);
        if (rc != SUCCESS_NO_ERROR) status = report(name, rc);
        else out_text(mac + "  " + name + "\n");
    }
    // Any failure above stays in status, even if later files succeed.
    return out_finish(status);
}

}  // namespace

extern const Command hmac_command{
    "hmac", "a:k:", "[-a ALG] -k HEXKEY [FILE...]",
    "Prints the HMAC of each FILE (or of standard input) under the key.",
    "One line per file: the MAC in lower-case hex, two spaces, the name.\n\n"
    "  -a ALG     sha1, sha224, sha256 (the default), sha384, sha512, md5, rmd160\n"
    "  -k HEXKEY  the key as hex digits only, an even number of them; \"\" is the\n"
    "             empty key\n",
    run_hmac};

}  // namespace qvtool
