// hmac and mac: the MAC of each file (or of standard input) under a key,
// "MAC  NAME" lines as hash writes digests, or the raw MACs with --binary.
// hmac takes the digest (-a sha256); mac also offers CMAC (-a cmac-aes128).
#include "streams.hpp"
#include "tool.hpp"

#include <algorithm>
#include <functional>

namespace qvtool {

namespace {

// Shared by both option tables, so that hmac and mac describe the flag alike.
const char kBinaryHelp[] = "print the raw MACs only, one after another";

const Opt kHmacOpts[] = {
    {'a', "algorithm", "ALG", "sha1, sha224, sha256 (the default), sha384, sha512, md5\nor rmd160",
     "sha1 sha224 sha256 sha384 sha512 md5 rmd160"},
    kKeyHexOpt, kKeyFileOpt, kKeyRawOpt, kKeyTextOpt,
    {0, "binary", nullptr, kBinaryHelp},
};

// The names here repeat kCmacs and the digests that hmac_capable admits, each digest with "hmac-"
// in front; a new algorithm has to be added in both places.
const Opt kMacOpts[] = {
    {'a', "algorithm", "ALG",
     "cmac-aes128, cmac-aes192, cmac-aes256 (a 16-, 24- or 32-byte\nkey, 16-byte MAC), cmac-tdea (a 24-byte Triple DES "
     "key,\n8-byte MAC), or hmac-sha1, hmac-sha224, hmac-sha256,\nhmac-sha384, hmac-sha512, hmac-md5, hmac-rmd160 (a key "
     "of\nany length)",
     "cmac-aes128 cmac-aes192 cmac-aes256 cmac-tdea hmac-sha1 hmac-sha224 hmac-sha256 hmac-sha384 hmac-sha512 "
     "hmac-md5 hmac-rmd160"},
    kKeyHexOpt, kKeyFileOpt, kKeyRawOpt, kKeyTextOpt,
    {0, "binary", nullptr, kBinaryHelp},
};

// key is the exact length in bytes: run_mac passes it to the key rule as both lower and upper
// bound.
struct CmacAlg {
    const char* name;
    CmacCipher cipher;
    std::size_t key;
};

const CmacAlg kCmacs[] = {
    {"cmac-aes128", CmacCipher::aes128, 16},
    {"cmac-aes192", CmacCipher::aes192, 24},
    {"cmac-aes256", CmacCipher::aes256, 32},
    {"cmac-tdea", CmacCipher::tdea, 24},
};

// Passed to hash_names, so that the error messages list the digests that run_hmac and run_mac
// accept.
bool hmac_capable(const HashAlg& a) { return a.hmac; }

using MakeStream = std::function<std::unique_ptr<Stream>(const SecretBytes& key, int32_t& code)>;

// The MAC of every operand, or of standard input.
int mac_files(const Command& self, const Args& args, const KeyRule& rule, const MakeStream& make) {
    // A copy, because "-" is added when no file is named; from there on standard input is a file
    // like the others.
    std::vector<std::string> names = args.operands;
    if (names.empty()) names.push_back("-");
    // Also true for a "-" among other names, not just for the default, so a key from -K - is
    // refused in both cases.
    const bool data_from_stdin = std::find(names.begin(), names.end(), "-") != names.end();
    if (!stdin_read_once(self, {{key_from_stdin(args), "the key (-K -)"}, {data_from_stdin, "the data"}}))
        return kExitUsage;
    SecretBytes key;
    int status = kExitOk;
    // The key is read once, before the first file, and serves for all of them.
    if (!get_key(self, args, rule, key, status)) return status;
    // A file that cannot be read does not stop the rest. status remembers the failure and a later
    // success does not reset it: with the second of three files missing, two MACs are printed and
    // the exit status still tells of the failure.
    for (const std::string& name : names) {
        Input in(name);
        if (!in.open()) {
            status = fail_input(self, in, OPEN_ERROR);
            continue;
        }
        int32_t code = SUCCESS_NO_ERROR;
        // Every file gets a stream of its own, so nothing of one file enters the MAC of the next.
        const std::unique_ptr<Stream> s = make(key, code);
        // A key that is refused for one file would be refused for the others too, so this ends the
        // command instead of going on.
        if (!s) return fail_code(self, "key", code);
        const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) { s->update(p, n); });
        // A file that fails halfway gets no MAC, since one over part of the data would look like a
        // valid result.
        if (rc != SUCCESS_NO_ERROR) {
            status = fail_input(self, in, rc);
            continue;
        }
        // The stream knows its length, which differs by algorithm: 16 bytes for CMAC with AES, 8
        // with Triple DES.
        SecretBytes mac(s->size());
        s->finish(mac.v.data());
        // Raw MACs carry neither names nor separators, so a file that was skipped leaves no gap in
        // the output; the message and the exit status tell of it.
        if (args.has("binary")) out_write(mac.data(), mac.size());
        else out_text(hex_of(mac.data(), mac.size(), true) + "  " + name + "\n");
    }
    return out_finish(self, status);
}

// Chooses the digest, then leaves keys, files and output to mac_files. A digest that exists but
// has no HMAC support gets the same message as an unknown name.
int run_hmac(const Command& self, const Args& args) {
    const std::string name = args.value('a', "sha256");
    const HashAlg* alg = find_hash(name);
    if (alg == nullptr || !alg->hmac)
        return usage_error(self, "-a: unknown algorithm '" + name + "' (" + hash_names(hmac_capable) + ")");
    // HMAC takes a key of any length, so the rule runs from 0 to kMaxCall. The second parameter
    // has no name because this maker reports no error code.
    return mac_files(self, args, {0, kMaxCall, "the key"}, [alg](const SecretBytes& key, int32_t&) {
        return hmac_stream(*alg, key.data(), key.size());
    });
}

// Looks for the name among the CMACs first, then as "hmac-" and a digest. Unlike hmac it has no
// default algorithm.
int run_mac(const Command& self, const Args& args) {
    if (!args.has('a')) return usage_error(self, "the algorithm (-a ALG) is missing");
    const std::string name = lower(args.value('a'));
    for (const CmacAlg& c : kCmacs) {
        if (name != c.name) continue;
        // c refers to an element of the static table, so the lambda may hold it by reference while
        // mac_files runs.
        return mac_files(self, args, {c.key, c.key, std::string("the ") + c.name + " key"},
                         [&c](const SecretBytes& key, int32_t& code) { return cmac_stream(c.cipher, key.data(), code); });
    }
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    // "hmac-sha384" leaves "sha384" for find_hash, while a bare "sha384" gives nullptr and is
    // refused.
    const HashAlg* alg = name.rfind("hmac-", 0) == 0 ? find_hash(name.substr(5)) : nullptr;
    if (alg == nullptr || !alg->hmac)
        return usage_error(self, "-a: unknown algorithm '" + name +
                                     "' (cmac-aes128, cmac-aes192, cmac-aes256, cmac-tdea, or hmac- and one of " +
                                     hash_names(hmac_capable) + ")");
    return mac_files(self, args, {0, kMaxCall, "the key"}, [alg](const SecretBytes& key, int32_t&) {
        return hmac_stream(*alg, key.data(), key.size());
    });
}

// Shared by both commands; the line format described here is the one mac_files writes without
// --binary.
const char kDetails[] =
    "One line per file: the MAC in lower-case hex, two spaces, the name. Files of\n"
    "any size and standard input are read in pieces.\n";

}  // namespace

extern const Command hmac_command{"hmac", "[-a ALG] KEY-OPTION [FILE...]",
                                  "Prints the HMAC of each FILE (or of standard input) under the key.", kDetails,
                                  run_hmac, kHmacOpts};

extern const Command mac_command{"mac", "-a ALG KEY-OPTION [FILE...]",
                                 "Prints the CMAC or HMAC of each FILE (or of standard input) under the key.",
                                 kDetails, run_mac, kMacOpts};

}  // namespace qvtool
