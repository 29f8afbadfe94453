// kdf: PBKDF2 key derivation from a password and a salt.
#include "tool.hpp"

namespace qvtool {

namespace {

// 1048576, the limit that the help of -n states; change both together.
constexpr int64_t kMaxKeyBytes = 1 << 20;

// Options with 0 for a letter are looked up by their long name. The algorithm names here are help
// text and choices; what run_kdf accepts is decided by the kdf flag of the HashAlg entry, so the
// two have to agree.
const Opt kOpts[] = {
    {'a', "algorithm", "ALG", "the HMAC of sha1, sha224, sha256 (the default), sha384\nor sha512",
     "sha1 sha224 sha256 sha384 sha512"},
    {'p', "password", "PASSWORD", "the password; other users can read it in the process list:\n-P is safer"},
    {'P', "password-file", "FILE", "the first line of FILE is the password (\"-\": standard input)"},
    {0, "prompt", nullptr, "ask for the password on the terminal, without echo"},
    {'s', "salt", "HEXSALT", "the salt in hex (\"\" for none)"},
    {'S', "salt-file", "FILE", "read the salt in hex from FILE (\"-\": standard input)"},
    {0, "salt-text", "TEXT", "the salt is the bytes of TEXT"},
    {'c', "count", "COUNT", "the iteration count, 1 or more"},
    {'n', "length", "BYTES", "the length of the derived key in bytes, 1 to 1048576"},
    {0, "binary", nullptr, "write the raw key instead of upper-case hex and a line end"},
};

// Passed to hash_names, so that the error message lists the same algorithms that the test in
// run_kdf accepts.
bool kdf_capable(const HashAlg& a) { return a.kdf; }

// Checks which options are present and the two numbers before it reads a file or asks for
// anything. The salt comes before the password, so a bad salt is reported before the user has to
// type.
int run_kdf(const Command& self, const Args& args) {
    if (!args.operands.empty()) return usage_error(self, "no operands expected");
    const std::string name = args.value('a', "sha256");
    const HashAlg* alg = find_hash(name);
    if (alg == nullptr || !alg->kdf)
        return usage_error(self, "-a: unknown algorithm '" + name + "' (" + hash_names(kdf_capable) + ")");
    // Counts the sources given, so that none (0) and a conflict such as -p with --prompt (2) are
    // refused alike.
    if (int{args.has('p')} + int{args.has('P')} + int{args.has("prompt")} != 1)
        return usage_error(self, "give the password with one of -p and -P, or --prompt");
    const int salts = int{args.has('s')} + int{args.has('S')} + int{args.has("salt-text")};
    if (salts != 1) return usage_error(self, "give the salt with one of -s, -S and --salt-text");
    if (!args.has('c')) return usage_error(self, "the iteration count (-c COUNT) is missing");
    if (!args.has('n')) return usage_error(self, "the key length (-n BYTES) is missing");
    // Standard input can be consumed just once; with both on it, the first reader would leave
    // nothing for the second.
    if (!stdin_read_once(self, {{args.has('P') && args.value('P') == "-", "the password (-P -)"},
                                {args.has('S') && args.value('S') == "-", "the salt (-S -)"}}))
        return kExitUsage;
    int64_t count = 0, bytes = 0;
    // The upper bound is what the int32_t parameter of PBE_Kdf2 can hold, which makes the cast
    // below lossless.
    if (!count_option(self, "-c", args.value('c'), 1, INT32_MAX, count)) return kExitUsage;
    if (!count_option(self, "-n", args.value('n'), 1, kMaxKeyBytes, bytes)) return kExitUsage;

    SecretBytes salt, password;
    if (args.has('s')) {
        if (!hex_option(self, "-s", args.value('s'), 0, kMaxCall / 2, "the salt", salt)) return kExitUsage;
    } else if (args.has("salt-text")) {
        const std::string text = args.value("salt-text");
        // The characters are taken as they are, with no hex decoding: "ab" is two bytes here but
        // one byte with -s.
        salt.v.assign(text.begin(), text.end());
    } else {
        SecretBytes raw;
        if (!read_secret_file(self, args.value('S'), 64 * 1024, raw)) return kExitFail;
        std::string text(raw.v.begin(), raw.v.end());
        // Trims white space at both ends, such as the line end an editor adds: " 0a1b\r\n" gives b
        // = 1 and e = 4, so four digits and a salt of two bytes. Text of white space alone has no
        // first position and becomes an empty string; white space between digits stays and fails
        // the next test.
        const std::size_t b = text.find_first_not_of(" \t\r\n"), e = text.find_last_not_of(" \t\r\n");
        const std::string digits = b == std::string::npos ? "" : text.substr(b, e - b + 1);
        if (!all_hex_digits(digits) || digits.size() % 2 != 0)
            return fail(self, args.value('S') + ": the salt is not an even number of hex digits");
        // Sized first, as the decoder writes into existing storage: one byte for two digits, which
        // is why an odd count was refused above.
        salt.v.assign(digits.size() / 2, 0);
        CNV_BytesFromHexStr(salt.v.data(), static_cast<int32_t>(salt.size()), digits.c_str());
    }
    // Exactly one source was given, so without -p and --prompt the last branch can rely on -P
    // being there.
    if (args.has('p')) {
        std::string text = args.value('p');
        password.v.assign(text.begin(), text.end());
        // The password now lives in the SecretBytes, so this working copy can go at once.
        wipe(text);
    } else if (args.has("prompt") ? !prompt_password(self, false, password)
                                  : !read_password_file(self, args.value('P'), password)) {
        return kExitFail;
    }

    // The length was checked to lie between 1 and kMaxKeyBytes, so the buffer is never empty and
    // its size fits the int32_t passed below.
    SecretBytes key(static_cast<std::size_t>(bytes));
    const int32_t rc = PBE_Kdf2(key.v.data(), static_cast<int32_t>(bytes), password.data(),
                                static_cast<int32_t>(password.size()), salt.data(), static_cast<int32_t>(salt.size()),
                                static_cast<int32_t>(count), alg->option);
    if (rc != SUCCESS_NO_ERROR) return fail_code(self, "PBKDF2", rc);
    // With -n 32 this writes 32 raw bytes, or 64 hex digits and a line end. The results of the
    // writes are not tested here, because out_finish finds a failed one and changes the exit
    // status.
    if (args.has("binary")) {
        out_write(key.data(), key.size());
    } else {
        std::string hex = hex_of(key.data(), key.size());
        out_text(hex + "\n");
        wipe(hex);
    }
    return out_finish(self, kExitOk);
}

}  // namespace

// A const object at namespace scope is local to its file unless declared extern, and the command
// table in main.cpp needs to link to this one.
extern const Command kdf_command{
    "kdf", "[-a ALG] -p PASSWORD|-P FILE|--prompt -s HEXSALT|-S FILE|--salt-text TEXT -c COUNT -n BYTES",
    "Derives a key from a password with PBKDF2 and prints it in upper-case hex.",
    "Use a random salt of 16 bytes or more for each password, and as many iterations\n"
    "as you can afford; the salt, the count and the algorithm are needed again to\n"
    "derive the same key.\n",
    run_kdf, kOpts};

}  // namespace qvtool
