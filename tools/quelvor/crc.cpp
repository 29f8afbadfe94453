// crc: the CRC-32 of files, one "crc  name" line each.
#include "tool.hpp"

namespace qvtool {

namespace {

int run_crc(const Command&, const Args& args) {
    std::vector<std::string> names = args.operands;
    if (names.empty()) names.push_back("-");
    int status = kExitOk;
    for (const std::string& name : names) {
        InputReader in(name);
        if (const int32_t rc = in.open(); rc != SUCCESS_NO_ERROR) {
            status = report(name, rc);
            continue;
        }
        int32_t crc = 0;
        if (name != "-") {
            // The library streams the file; the open above told a missing file
            // apart from one whose CRC is 0.
            crc = CRC_File(name.c_str(), 0);
        } else {
            if (const int32_t rc = in.read(); rc != SUCCESS_NO_ERROR) {
                status = report(name, rc);
                continue;
            }
            if (!fits_one_call(in.size())) {
                status = report_too_large(name);
                continue;
            }
            crc = CRC_Bytes(in.data(), static_cast<int32_t>(in.size()), 0);
        }
        std::printf("%08x  %s\n", static_cast<uint32_t>(crc), name.c_str());
    }
    return out_finish(status);
}

}  // namespace

extern const Command crc_command{
    "crc", "", "[FILE...]", "Prints the CRC-32 of each FILE (or of standard input).",
    "One line per file: the CRC as 8 lower-case hex digits, two spaces, the name.\n"
    "The CRC is that of ISO 3309 and zlib (\"123456789\" gives cbf43926).\n",
    run_crc};

}  // namespace qvtool
