// kdf: PBKDF2 key derivation from a password.
#include "tool.hpp"

namespace qvtool {

namespace {

bool kdf_capable(const HashAlg& a) { return a.kdf; }

// The first line of a password file, without its line end.
int32_t read_password(const std::string& name, std::string& password, std::string& why) {
    InputReader in(name);
    if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) return rc;
    const auto* p = reinterpret_cast<const char*>(in.data());
    std::size_t n = 0;
    while (n < in.size() && p[n] != '\n') ++n;
    if (n > 0 && p[n - 1] == '\r') --n;
    password.assign(p, n);
    if (password.find('\0') != std::string::npos) {
        wipe(password);
        why = "the password holds a NUL byte";
        return BAD_FORMAT_ERROR;
    }
    return SUCCESS_NO_ERROR;
}

int run_kdf(const Command& self, const Args& args) {
    if (!args.operands.empty()) return usage_error(self, "no operands expected");
    const std::string alg_name = args.value('a', "sha256");
    const HashAlg* alg = find_hash(alg_name);
    if (alg == nullptr || !alg->kdf)
        return usage_error(self, "algorithm '" + alg_name + "' cannot be used (choose from " +
                                     hash_names(kdf_capable) + ")");
    if (args.has('p') == args.has('P'))
        return usage_error(self, "give the password with exactly one of -p and -P");
    if (!args.has('s')) return usage_error(self, "the salt (-s HEXSALT) is missing");
    if (!args.has('c')) return usage_error(self, "the iteration count (-c COUNT) is missing");
    if (!args.has('n')) return usage_error(self, "the key length (-n BYTES) is missing");
    int32_t count = 0, bytes = 0;
    if (!parse_int32(args.value('c'), count)) return usage_error(self, "-c: not a number");
    if (!parse_int32(args.value('n'), bytes)) return usage_error(self, "-n: not a number");
    // The hex text of the key must itself stay within one call's length.
    if (bytes > INT32_MAX / 2) return usage_error(self, "-n: too large");

    std::string password;
    if (args.has('p')) {
        password = args.value('p');
    } else {
        const std::string file = args.value('P');
        std::string why;
        if (const int32_t rc = read_password(file, password, why); rc != SUCCESS_NO_ERROR)
            return report(why.empty() ? file : file + ": " + why, rc);
    }
    std::string key;
    const int32_t rc = kdf_hex(*alg, bytes, password, args.value('s'), count, key);
    wipe(password);
    if (rc == BAD_FORMAT_ERROR) return report("salt (an even number of hex digits)", rc);
    if (rc != SUCCESS_NO_ERROR) return report("kdf", rc);
    out_text(key);
    out_text("\n");
    wipe(key);
    return out_finish(kExitOk);
}

}  // namespace

extern const Command kdf_command{
    "kdf", "a:p:P:s:c:n:", "[-a ALG] -p PASSWORD|-P FILE -s HEXSALT -c COUNT -n BYTES",
    "Derives a key from a password with PBKDF2 and prints it in upper-case hex.",
    "  -a ALG       the HMAC of sha1, sha224, sha256 (the default), sha384 or sha512\n"
    "  -p PASSWORD  the password (other users may see it in the process list)\n"
    "  -P FILE      read the password from the first line of FILE (\"-\": standard input)\n"
    "  -s HEXSALT   the salt as hex digits, an even number of them; \"\" for none\n"
    "  -c COUNT     the iteration count, 1 or more\n"
    "  -n BYTES     the length of the derived key in bytes, 1 or more\n",
    run_kdf};

}  // namespace qvtool
