// crc: the CRC-32 of files, one "crc  name" line each.
#include "tool.hpp"

#include <zlib.h>

namespace qvtool {

namespace {

int run_crc(const Command& self, const Args& args) {
    std::vector<std::string> names = args.operands;
    if (names.empty()) names.push_back("-");
    int status = kExitOk;
    for (const std::string& name : names) {
        // The file is read here, in pieces: CRC_File's result of 0 for a file
        // it cannot read would not tell a failure from a CRC of 0.
        Input in(name);
        if (!in.open()) {
            status = fail_input(self, in, OPEN_ERROR);
            continue;
        }
        // Each piece's CRC from the library, joined to the running one.
        uLong crc = crc32(0L, Z_NULL, 0);
        const int32_t rc = for_each_piece(self, in, [&](const unsigned char* p, std::size_t n) {
            const auto piece = static_cast<uint32_t>(CRC_Bytes(p, static_cast<int32_t>(n), 0));
            crc = crc32_combine(crc, piece, static_cast<z_off_t>(n));
        });
        if (rc != SUCCESS_NO_ERROR) {
            status = fail_input(self, in, rc);
            continue;
        }
        char text[16];
        std::snprintf(text, sizeof text, "%08lx", crc & 0xFFFFFFFFUL);
        out_text(std::string(text) + "  " + name + "\n");
    }
    return out_finish(self, status);
}

}  // namespace

extern const Command crc_command{
    "crc", "[FILE...]", "Prints the CRC-32 of each FILE (or of standard input).",
    "One line per file: the CRC as 8 lower-case hex digits, two spaces, the name.\n"
    "The CRC is that of ISO 3309 and zlib (\"123456789\" gives cbf43926). A file\n"
    "that cannot be read, a directory included, is an error.\n",
    run_crc};

}  // namespace qvtool
