// pc1: the PC1 stream cipher (RC4) on a file. Encrypting and decrypting are
// the same operation.
#include "tool.hpp"

namespace qvtool {

namespace {

// Standard input or output: the whole input in memory through PC1_Bytes.
int pc1_streams(const std::string& in_name, const std::string& out_name, const SecretBytes& key) {
    InputReader in(in_name);
    if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) return report(in_name, rc);
    if (!fits_one_call(in.size())) return report_too_large(in_name);
    SecretBytes data(in.size() + 1);  // never an empty buffer's null data()
    const int32_t rc = PC1_Bytes(data.v.data(), in.size() ? in.data() : data.v.data(),
                                 static_cast<int32_t>(in.size()), key.v.data(), static_cast<int32_t>(key.v.size()));
    if (rc != SUCCESS_NO_ERROR) return report(in_name, rc);
    OutputWriter out(out_name);
    if (const int32_t orc = out.open(); orc != SUCCESS_NO_ERROR) return report(out_name, orc);
    if (const int32_t orc = out.write(data.v.data(), in.size()); orc != SUCCESS_NO_ERROR) return report(out_name, orc);
    if (const int32_t orc = out.commit(); orc != SUCCESS_NO_ERROR) return report(out_name, orc);
    return kExitOk;
}

int run_pc1(const Command& self, const Args& args) {
    if (!args.has('k')) return usage_error(self, "the key (-k HEXKEY) is missing");
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT");
    const std::string& in_name = args.operands[0];
    const std::string& out_name = args.operands[1];

    std::string key_text = args.value('k');
    const bool well_formed = all_hex_digits(key_text) && key_text.size() % 2 == 0;
    const bool empty = key_text.empty();
    SecretBytes key;
    std::string why;
    if (well_formed && !empty)
        decode_hex(reinterpret_cast<const unsigned char*>(key_text.data()), key_text.size(), key.v, why);
    wipe(key_text);
    if (!well_formed) return report("key (an even number of hex digits)", BAD_FORMAT_ERROR);
    if (empty) return report_message("key", "at least one byte (two hex digits) is needed");

    if (in_name == "-" || out_name == "-") return out_finish(pc1_streams(in_name, out_name, key));
    const int32_t rc = PC1_File(out_name.c_str(), in_name.c_str(), key.v.data(), static_cast<int32_t>(key.v.size()));
    switch (rc) {
        case SUCCESS_NO_ERROR: return kExitOk;
        case BAD_PARAM_ERROR: return report_message(out_name, "is the input file; choose another output");
        case OPEN_ERROR:
        case READ_ERROR: return report(in_name, rc);
        default: return report(out_name, rc);
    }
}

}  // namespace

extern const Command pc1_command{
    "pc1", "k:", "-k HEXKEY IN OUT",
    "Encrypts or decrypts IN into OUT with the PC1 stream cipher (RC4).",
    "The same command decrypts what it encrypted. Every run starts the keystream\n"
    "afresh from the key, so never use one key for two different files.\n\n"
    "  -k HEXKEY  the key as hex digits only, 1 to 256 bytes count (longer keys\n"
    "             are accepted; only their first 256 bytes are used)\n"
    "IN or OUT may be \"-\" for standard input or output. OUT must not be IN.\n",
    run_pc1};

}  // namespace qvtool
