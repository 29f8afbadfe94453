// hash: message digests of files, one "digest  name" line each.
#include "tool.hpp"

#include <algorithm>

namespace qvtool {

namespace {

// Text mode as the library reads files with OPT_FILE_TEXT: each CR LF pair
// counts as one LF and a Ctrl-Z byte ends the data. Standard input gets the
// same treatment here, since the library reads only named files that way.
std::size_t text_mode_length(unsigned char* p, std::size_t n) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < n; ++r) {
        if (p[r] == 0x1A) break;
        if (p[r] == '\r' && r + 1 < n && p[r + 1] == '\n') continue;
        p[w++] = p[r];
    }
    return w;
}

int32_t hash_file_hex(const HashAlg& alg, const std::string& name, bool text, std::string& out) {
    std::vector<char> buf(2 * static_cast<std::size_t>(alg.length) + 1);
    const int32_t k = HASH_HexFromFile(buf.data(), 2 * alg.length, name.c_str(),
                                       alg.option | (text ? OPT_FILE_TEXT : 0u));
    if (k < 0) return -k;
    out.assign(buf.data(), static_cast<std::size_t>(k));
    return SUCCESS_NO_ERROR;
}

// Prints the line for one file; returns the exit status for it. Named files
// are streamed by the library, which reports open and read errors itself;
// standard input is read here.
int digest_one(const HashAlg& alg, const std::string& name, bool text) {
    std::string digest;
    int32_t rc;
    if (name != "-") {
        rc = hash_file_hex(alg, name, text, digest);
    } else {
        InputReader in(name);
        rc = in.read();
        if (rc != SUCCESS_NO_ERROR) return report(name, rc);
        if (!fits_one_call(in.size())) return report_too_large(name);
        if (!text) {
            rc = hash_hex(alg, in.data(), in.size(), digest);
        } else {
            SecretBytes copy(in.size());
            std::copy(in.bytes().begin(), in.bytes().end(), copy.v.begin());
            const std::size_t n = text_mode_length(copy.v.data(), copy.v.size());
            rc = hash_hex(alg, copy.v.data(), n, digest);
        }
    }
    if (rc != SUCCESS_NO_ERROR) return report(name, rc);
    out_text(digest + "  " + name + "\n");
    return kExitOk;
}

int run_hash(const Command& self, const Args& args) {
    const std::string alg_name = args.value('a', "sha256");
    const HashAlg* alg = find_hash(alg_name);
    if (alg == nullptr)
        return usage_error(self, "unknown algorithm '" + alg_name + "' (choose from " + hash_names() + ")");
    std::vector<std::string> names = args.operands;
    if (names.empty()) names.push_back("-");
    int status = kExitOk;
    for (const std::string& name : names)
        if (digest_one(*alg, name, args.has('t')) != kExitOk) status = kExitFail;
    return out_finish(status);
}

}  // namespace

extern const Command hash_command{
    "hash", "a:t", "[-a ALG] [-t] [FILE...]",
    "Prints the message digest of each FILE (or of standard input).",
    "One line per file: the digest in lower-case hex, two spaces, the name (\"-\"\n"
    "for standard input).\n\n"
    "  -a ALG   sha1, sha224, sha256 (the default), sha384, sha512, md5, md2, rmd160\n"
    "  -t       text mode: a CR LF pair counts as LF and a Ctrl-Z byte ends the data\n",
    run_hash};

}  // namespace qvtool
