// quelvor: the toolkit's functions from the command line.
//
// Each subcommand lives in a file of its own and defines a Command; the list
// below is the dispatch table. A new subcommand is a new file and one entry in
// QUELVOR_COMMANDS.
#include "os.hpp"
#include "tool.hpp"

#include <cstring>

namespace qvtool {

#define QUELVOR_COMMANDS(X)                    \
    X(version) X(selftest) X(error)            \
    X(hex) X(unhex) X(b64) X(unb64)            \
    X(crc) X(deflate) X(inflate) X(wipe)       \
    X(hash) X(hmac) X(mac) X(kdf)              \
    X(enc) X(dec) X(deskey) X(pc1)             \
    X(gcm_enc) X(gcm_dec) X(wrap) X(unwrap)    \
    X(rand) X(key) X(number) X(seed) X(rngtest) \
    X(demo)

#define QUELVOR_DECLARE(name) extern const Command name##_command;
#define QUELVOR_ROW(name) &name##_command,

QUELVOR_COMMANDS(QUELVOR_DECLARE)

namespace {

const Command* const kCommands[] = {QUELVOR_COMMANDS(QUELVOR_ROW)};

void print_tool_usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: quelvor COMMAND [ARGUMENTS]\n\n"
                 "The Quelvor cryptography toolkit from the command line.\n\n"
                 "Commands:\n");
    for (const Command* c : kCommands) {
        const std::string head = std::string(c->name) + (c->synopsis[0] ? " " : "") + c->synopsis;
        std::fprintf(to, "  %s\n      %s\n", head.c_str(), c->summary);
    }
    std::fprintf(to,
                 "\n'quelvor COMMAND --help' describes a command. A FILE of \"-\" is standard input.\n"
                 "Exit status: 0 done, 1 failed, 2 wrong command line.\n");
}

const Command* find_command(const char* name) {
    for (const Command* c : kCommands)
        if (std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

}  // namespace

int tool_main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quelvor COMMAND [ARGUMENTS]\n"
                             "Try 'quelvor --help' for the list of commands.\n");
        return kExitUsage;
    }
    const char* word = argv[1];
    if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0 ||
        std::strcmp(word, "help") == 0) {
        // "quelvor help COMMAND" is the same as "quelvor COMMAND --help".
        if (argc > 2 && std::strcmp(word, "help") == 0) {
            if (const Command* c = find_command(argv[2])) {
                print_usage(*c, stdout);
                return out_finish(kExitOk);
            }
            std::fprintf(stderr, "quelvor: unknown command '%s'\n", argv[2]);
            return kExitUsage;
        }
        print_tool_usage(stdout);
        return out_finish(kExitOk);
    }
    if (std::strcmp(word, "--version") == 0) word = "version";

    const Command* cmd = find_command(word);
    if (cmd == nullptr) {
        std::fprintf(stderr, "quelvor: unknown command '%s'\nTry 'quelvor --help' for the list.\n",
                     word);
        return kExitUsage;
    }
    Args args;
    bool help = false;
    std::string problem;
    if (!parse_args(*cmd, argc, argv, 2, args, help, problem)) return usage_error(*cmd, problem);
    if (help) {
        print_usage(*cmd, stdout);
        return out_finish(kExitOk);
    }
    return cmd->run(*cmd, args);
}

}  // namespace qvtool

int main(int argc, char** argv) {
    qvtool::os_prepare_stdio();
    return qvtool::tool_main(argc, argv);
}
