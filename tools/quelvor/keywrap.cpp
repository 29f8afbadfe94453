// wrap and unwrap: key wrap with AES (RFC 3394) or Triple DES (RFC 3217) under
// a key-encryption key, key data and results in hex.
#include "tool.hpp"

namespace qvtool {

namespace {

struct WrapAlg {
    const char* name;
    uint32_t option;
    std::size_t kek;  // bytes
};

const WrapAlg kAlgs[] = {
    {"aes128", 0x20, 16},
    {"aes192", 0x30, 24},
    {"aes256", 0x40, 32},
    {"tdea", 0x10, 24},
};

int run_wrap_unwrap(const Command& self, const Args& args, bool wrap) {
    if (!args.has('a')) return usage_error(self, "the algorithm (-a aes128|aes192|aes256|tdea) is missing");
    const std::string name = lower(args.value('a'));
    const WrapAlg* alg = nullptr;
    for (const WrapAlg& a : kAlgs)
        if (name == a.name) alg = &a;
    if (alg == nullptr) return usage_error(self, "unknown algorithm '" + name + "' (aes128, aes192, aes256, tdea)");
    if (!args.has('k')) return usage_error(self, "the key-encryption key (-k HEXKEK) is missing");
    if (args.operands.size() != 1)
        return usage_error(self, wrap ? "expected the key data (HEXDATA)" : "expected the wrapped key (HEXDATA)");

    int status = kExitOk;
    std::string kek_text = args.value('k'), data_text = args.operands[0];
    SecretBytes kek, data;
    if (!decode_exact(kek_text, alg->kek, alg->kek, "KEK", alg->name, kek, status)) {
        wipe(data_text);
        return status;
    }
    if (!decode_exact(data_text, 0, kMaxCall / 2, wrap ? "key data" : "wrapped key", alg->name, data, status))
        return status;

    const auto wrap_fn = wrap ? CIPHER_KeyWrap : CIPHER_KeyUnwrap;
    const auto n = static_cast<int32_t>(data.v.size());
    const auto k = static_cast<int32_t>(kek.v.size());
    static const unsigned char kNothing[1] = {0};
    const unsigned char* d = data.v.empty() ? kNothing : data.v.data();
    int32_t size = wrap_fn(nullptr, 0, d, n, kek.v.data(), k, alg->option);
    SecretBytes out(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size > 0) size = wrap_fn(out.v.data(), size, d, n, kek.v.data(), k, alg->option);
    if (size < 0) {
        const int32_t rc = -size;
        if (rc == BAD_LENGTH_ERROR) {
            const std::string rule = alg->option == 0x10 ? (wrap ? "24 bytes" : "40 bytes")
                                                         : (wrap ? "16 bytes or more, a multiple of 8"
                                                                 : "24 bytes or more, a multiple of 8");
            return report_message(wrap ? "key data" : "wrapped key", std::string(alg->name) + " needs " + rule +
                                                                         ", got " + std::to_string(n));
        }
        if (rc == DECRYPT_ERROR)
            return report_message("wrapped key", error_text(rc) + ": the integrity check failed (another KEK, or "
                                                                  "the data was changed)");
        return report(wrap ? "wrap" : "unwrap", rc);
    }
    std::string hex;
    if (const int32_t rc = encode_hex(out.v.data(), out.v.size(), hex); rc != SUCCESS_NO_ERROR)
        return report("output", rc);
    out_text(hex + "\n");
    wipe(hex);
    return out_finish(kExitOk);
}

int run_wrap(const Command& self, const Args& args) { return run_wrap_unwrap(self, args, true); }
int run_unwrap(const Command& self, const Args& args) { return run_wrap_unwrap(self, args, false); }

const char kDetails[] =
    "The result is printed as one line of upper-case hex.\n\n"
    "  -a ALG     aes128, aes192 or aes256 (RFC 3394 with a 16-, 24- or 32-byte\n"
    "             KEK; key data of 16 bytes or more, a multiple of 8, wraps to 8\n"
    "             bytes more), or tdea (RFC 3217 with a 24-byte Triple DES KEK;\n"
    "             24 bytes of key data wrap to 40, with a fresh random IV each\n"
    "             time)\n"
    "  -k HEXKEK  the key-encryption key as hex digits only\n"
    "unwrap fails, and prints nothing, when the integrity check fails.\n";

}  // namespace

extern const Command wrap_command{"wrap", "a:k:", "-a ALG -k HEXKEK HEXDATA",
                                  "Wraps the key HEXDATA under the key-encryption key.", kDetails, run_wrap};

extern const Command unwrap_command{"unwrap", "a:k:", "-a ALG -k HEXKEK HEXDATA",
                                    "Unwraps the wrapped key HEXDATA and checks its integrity.", kDetails,
                                    run_unwrap};

}  // namespace qvtool
