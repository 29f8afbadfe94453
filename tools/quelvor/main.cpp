// quelvor: the toolkit's functions from the command line.
//
// Each subcommand lives in a file of its own and defines a Command; the list
// below is the dispatch table. A new subcommand is a new file and one entry in
// QUELVOR_COMMANDS.
#include "os.hpp"
#include "tool.hpp"

#include <cstring>
#include <new>
#include <stdexcept>

namespace qvtool {

#define QUELVOR_COMMANDS(X)                                 \
    X(hash) X(hmac) X(mac) X(kdf)                           \
    X(seal) X(open)                                         \
    X(enc) X(dec) X(gcm_enc) X(gcm_dec) X(wrap) X(unwrap)   \
    X(pc1) X(deskey)                                        \
    X(hex) X(unhex) X(b64) X(unb64) X(crc)                  \
    X(deflate) X(inflate) X(wipe)                           \
    X(rand) X(key) X(number) X(seed) X(rngtest)             \
    X(version) X(selftest) X(error) X(eventlog) X(demo) X(help) X(completion)

#define QUELVOR_DECLARE(name) extern const Command name##_command;
#define QUELVOR_ROW(name) &name##_command,

// Stands outside the unnamed namespace: declared inside it, the names would be different objects
// from those the other files define.
QUELVOR_COMMANDS(QUELVOR_DECLARE)

namespace {

// Holds addresses only, so the table is ready at start-up whatever the order in which the files'
// Commands are initialized.
const Command* const kCommands[] = {QUELVOR_COMMANDS(QUELVOR_ROW)};

void print_tool_usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: quelvor COMMAND [ARGUMENTS]\n\n"
                 "The Quelvor cryptography toolkit from the command line.\n\n"
                 "Commands:\n");
    // 13 is the column where the summary starts: 2 spaces, 10 for the name and 1 space. A change
    // to the format has to change it too.
    for (const Command* c : kCommands) std::fprintf(to, "  %-10s %s\n", c->name, fill_words(c->summary, 13).c_str());
    std::fprintf(to,
                 "\n'quelvor help COMMAND' (or 'quelvor COMMAND --help') describes a command.\n"
                 "A FILE of \"-\" is standard input (or output). Exit status: 0 done, 1 failed\n"
                 "(a file, a wrong tag, padding or integrity check), 2 a wrong command line.\n");
}

int run_help(const Command& self, const Args& args) {
    if (args.operands.size() > 1) return usage_error(self, "expected at most one COMMAND");
    if (args.operands.empty()) {
        print_tool_usage(stdout);
        return out_finish(self, kExitOk);
    }
    const Command* c = find_command(args.operands[0]);
    // Checked here because find_command returns nullptr for an unknown name and print_usage gets a
    // reference.
    if (c == nullptr) return usage_error(self, "unknown command '" + args.operands[0] + "'");
    print_usage(*c, stdout);
    return out_finish(self, kExitOk);
}

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const Command* const> commands() { return kCommands; }

// The match is exact, upper and lower case included.
const Command* find_command(const std::string& name) {
    for (const Command* c : kCommands)
        if (name == c->name) return c;
    return nullptr;
}

extern const Command help_command{"help", "[COMMAND]", "Describes the tool, or one COMMAND.", "", run_help};

int tool_main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quelvor COMMAND [ARGUMENTS]\n"
                             "Try 'quelvor help' for the list of commands.\n");
        return kExitUsage;
    }
    const char* word = argv[1];
    if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0 || std::strcmp(word, "/?") == 0)
        word = "help";
    if (std::strcmp(word, "--version") == 0) word = "version";

    const Command* cmd = find_command(word);
    if (cmd == nullptr) {
        std::fprintf(stderr, "quelvor: unknown command '%s'\nTry 'quelvor help' for the list of commands.\n", word);
        return kExitUsage;
    }
    // Memory that runs out ends the command, not the process: unwinding wipes
    // the keys and data held (every secret buffer wipes itself) and removes a
    // partial output, where an abort would leave them in a core file.
    try {
        Args args;
        bool help = false;
        std::string problem;
        if (!parse_args(*cmd, argc, argv, 2, args, help, problem)) return usage_error(*cmd, problem);
        if (help) {
            print_usage(*cmd, stdout);
            return out_finish(*cmd, kExitOk);
        }
        return cmd->run(*cmd, args);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::fflush(stdout);
    std::fprintf(stderr, "quelvor %s: out of memory\n", cmd->name);
    return kExitFail;
}

}  // namespace qvtool
