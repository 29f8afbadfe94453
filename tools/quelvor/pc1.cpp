// pc1: the PC1 stream cipher (RC4) on a file or a stream. Encrypting and
// decrypting are the same operation.
#include "tool.hpp"

#include <cerrno>
#include <cstring>

namespace qvtool {

namespace {

const Opt kOpts[] = {kKeyHexOpt, kKeyFileOpt, kKeyRawOpt, kKeyTextOpt, kOutModeOpt};

int run_pc1(const Command& self, const Args& args) {
    if (args.operands.size() != 2) return usage_error(self, "expected IN and OUT");
    const std::string& in_name = args.operands[0];
    const std::string& out_name = args.operands[1];
    if (same_file(in_name, out_name)) return usage_error(self, "OUT is the file IN; choose another output");
    if (!stdin_read_once(self, {{key_from_stdin(args), "the key (-K -)"}, {in_name == "-", "IN"}})) return kExitUsage;
    int status = kExitOk;
    SecretBytes key;
    if (!get_key(self, args, {1, kMaxCall, "the PC1 key"}, key, status)) return status;

    // OUT may be the plaintext: the owner's alone unless asked otherwise.
    int out_mode = kModeOwnerOnly;
    if (!mode_option(self, args, kModeOwnerOnly, out_mode)) return kExitUsage;

    Input in(in_name);
    if (!in.open()) return fail_input(self, in, OPEN_ERROR);
    Output out(out_name);
    out.set_mode(out_mode);
    if (!out.open()) return fail_output(self, out, CREATE_ERROR);
    const auto klen = static_cast<int32_t>(std::min(key.size(), kMaxCall));
    if (in_name != "-" && out_name != "-") {
        // The library streams a named file itself, into the output's new file.
        // A failed read or write leaves the system's reason in errno, as the
        // library's file functions report it: the message gives it, as for
        // every other file ("No space left on device", not "File write error").
        errno = 0;
        const int32_t rc = PC1_File(out.target().c_str(), in_name.c_str(), key.data(), klen);
        const int error = errno;
        const std::string& name = rc == OPEN_ERROR || rc == READ_ERROR ? in.shown() : out.shown();
        if ((rc == WRITE_ERROR || rc == READ_ERROR) && error != 0)
            return fail(self, name + ": " + std::strerror(error) + " (" + error_name(rc) + ")");
        if (rc != SUCCESS_NO_ERROR) return fail_code(self, name, rc);
    } else {
        // PC1 has no streaming context: a stream is encrypted in one call.
        SecretBytes data(kPiece);
        std::size_t used = 0;
        for (;;) {
            if (used == data.size()) {
                if (data.size() > kMaxCall / 2) return fail(self, in.shown() + ": more than 1 GiB from a stream");
                SecretBytes bigger(2 * data.size());
                std::copy(data.v.begin(), data.v.end(), bigger.v.begin());
                data.v.swap(bigger.v);
            }
            const std::int64_t n = in.read(data.v.data() + used, data.size() - used);
            if (n < 0) return fail_input(self, in, READ_ERROR);
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
        }
        const int32_t rc = PC1_Bytes(data.v.data(), data.data(), static_cast<int32_t>(used), key.data(), klen);
        if (rc != SUCCESS_NO_ERROR) return fail_code(self, in.shown(), rc);
        if (!out.write(data.data(), used)) return fail_output(self, out, WRITE_ERROR);
    }
    if (!out.commit()) return fail_output(self, out, WRITE_ERROR);
    return kExitOk;
}

}  // namespace

extern const Command pc1_command{
    "pc1", "KEY-OPTION IN OUT", "Encrypts or decrypts IN into OUT with the PC1 stream cipher (RC4).",
    "The same command decrypts what it encrypted. Every run starts the keystream\n"
    "afresh from the key, so never use one key for two different files. Keys of 1\n"
    "to 256 bytes count (longer keys are accepted; only their first 256 bytes are\n"
    "used). IN or OUT may be \"-\"; a stream is held in memory (up to 1 GiB), files\n"
    "are streamed. OUT must not be IN; after an error an existing OUT stays as it\n"
    "was.\n",
    run_pc1, kOpts};

}  // namespace qvtool
