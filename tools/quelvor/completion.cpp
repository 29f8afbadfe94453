// completion: the bash completion script, written from the subcommands' own
// tables, so it offers exactly the subcommands, options and algorithm names
// the tool takes. The build installs its output; 'source <(quelvor
// completion)' loads it into a running shell.
#include "tool.hpp"

#include <cstring>

namespace qvtool {

namespace {

// The words a subcommand's first operand may be.
struct OperandWords {
    // The name must match a Command's name exactly, as branch() compares the two with strcmp. The
    // words are one space-separated list, since they go unchanged into compgen -W.
    const char* command;
    const char* words;
};
const OperandWords kOperandWords[] = {{"key", "des tdea"}, {"seed", "make update"}, {"deskey", "check"}};

// Single spaces separate the names, because the result is pasted into compgen -W for the first
// word and again for the operand of help.
std::string command_names() {
    std::string names;
    for (const Command* c : commands()) names += std::string(names.empty() ? "" : " ") + c->name;
    return names;
}

// The case branch of one subcommand.
std::string branch(const Command& c) {
    std::string s = "        " + std::string(c.name) + ")\n";
    std::string files, quiet, options = "--help";
    for (const Opt& o : c.opts) {
        // This builds a bash case pattern: a letter 'o' with the name "out" gives "-o|--out", and
        // an option that has only one form gives that form without the bar.
        const std::string forms = (o.letter ? std::string("-") + o.letter : "") + (o.letter && o.name ? "|" : "") +
                                  (o.name ? std::string("--") + o.name : "");
        if (o.letter) options += std::string(" -") + o.letter;
        if (o.name) options += std::string(" --") + o.name;
        if (!o.value) continue;
        // An option with choices needs a case line of its own, as each has its own word list. The
        // FILE options and the remaining ones share one line per group, written after the loop.
        if (o.choices) {
            s += "            case \"$prev\" in " + forms + ") COMPREPLY=($(compgen -W \"" + o.choices +
                 "\" -- \"$cur\")); return ;; esac\n";
        } else if (std::strcmp(o.value, "FILE") == 0) {
            files += (files.empty() ? "" : "|") + forms;
        } else {
            // A value that can be neither listed nor looked up still needs a case: without it the
            // script would run on and offer file names for it.
            quiet += (quiet.empty() ? "" : "|") + forms;
        }
    }
    // The tests on $prev are written before the test for a leading dash, so the word after a value
    // option is completed as its value. An empty group writes no line, as a case with an empty
    // pattern is a syntax error in bash.
    if (!files.empty()) s += "            case \"$prev\" in " + files + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;; esac\n";
    if (!quiet.empty()) s += "            case \"$prev\" in " + quiet + ") COMPREPLY=(); return ;; esac\n";
    s += "            if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"" + options + "\" -- \"$cur\")); return; fi\n";
    // Word 0 is quelvor and word 1 the subcommand, so these words are offered only for word 2,
    // straight after the subcommand.
    for (const OperandWords& w : kOperandWords)
        if (std::strcmp(w.command, c.name) == 0)
            s += "            if [ \"$COMP_CWORD\" -eq 2 ]; then COMPREPLY=($(compgen -W \"" + std::string(w.words) +
                 "\" -- \"$cur\")); return; fi\n";
    if (std::strcmp(c.name, "help") == 0)
        s += "            COMPREPLY=($(compgen -W \"" + command_names() + "\" -- \"$cur\")); return\n";
    // A branch that has not returned by now leaves the case and reaches the file name completion
    // that run_completion writes after esac.
    return s + "            ;;\n";
}

int run_completion(const Command& self, const Args& args) {
    if (!args.operands.empty() && args.operands[0] != "bash")
        return usage_error(self, "only bash is known, not '" + args.operands[0] + "'");
    std::string s =
        "# bash completion for quelvor, written by 'quelvor completion'\n"
        "_quelvor() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
        "        COMPREPLY=($(compgen -W \"" +
        command_names() +
        "\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    case \"${COMP_WORDS[1]}\" in\n";
    // The branches come from the same table as the names above, so a new subcommand appears in
    // both without a change here.
    for (const Command* c : commands()) s += branch(*c);
    s += "    esac\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "}\n"
         "complete -o filenames -F _quelvor quelvor\n";
    out_text(s);
    return out_finish(self, kExitOk);
}

}  // namespace

extern const Command completion_command{
    "completion", "[bash]", "Writes the bash completion script for quelvor.",
    "Completes the commands, their options, the algorithm, cipher and mode names and\n"
    "file names. Installed packages load it by themselves; in a shell of your own:\n"
    "  source <(quelvor completion)\n",
    run_completion};

}  // namespace qvtool
