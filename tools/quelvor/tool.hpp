// Shared pieces of the quelvor command-line tool: the subcommand record and
// its options, the parsed command line, error reporting, inputs and outputs
// read and written in pieces, the progress line, and secrets from the command
// line, files or standard input.
//
// The tool is a program of the library like any other: it calls the exports
// of quelvor.h in the shared library. Only where the interface offers a
// digest or a MAC in one call alone does it stream through the library's own
// digest cores, compiled into it (streams.hpp).
//
// The rules every subcommand follows:
//   exit status 0 done, 1 failed (a file, a wrong tag or padding, ...), 2 a
//   wrong command line, a wrong value on it included;
//   every message starts with "quelvor SUBCOMMAND:";
//   "-" is standard input or output; every input is read in pieces, so any
//   size takes the same memory (gcm-enc and gcm-dec, which work on one whole
//   message, say so in their help);
//   the same option for the same thing: -a algorithm, -k hex key, -K key file,
//   --key-file-raw, --key-text, -i hex IV, -m mode, --binary raw output (hash,
//   where --binary is sha256sum's, says --raw).
#pragma once

#include <quelvor.h>

#include "os.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qvtool {

constexpr int kExitOk = 0;
constexpr int kExitFail = 1;
constexpr int kExitUsage = 2;

// The most bytes one library call takes: lengths cross the interface as int32_t.
constexpr std::size_t kMaxCall = 0x7FFFFFFF;
// The size of the pieces inputs are read and processed in.
constexpr std::size_t kPiece = 64 * 1024;

struct Args;
struct SecretBytes;

// One option of a subcommand: a letter (0 for none), a long name (nullptr for
// none), the name of its value in the help (nullptr for a flag), its help
// (filled into lines when shown; a '\n' counts as a space), and the values the
// shell completes (separated by spaces; a value named FILE completes file
// names).
struct Opt {
    char letter;
    const char* name;
    const char* value;
    const char* help;
    const char* choices = nullptr;
};

// One subcommand and its options (none when `opts` is empty). -h and --help
// are always understood.
struct Command {
    const char* name;
    const char* synopsis;  // the arguments after the name, for the usage line
    const char* summary;   // one line for the tool's own help
    const char* details;   // the rest of the subcommand's help, may be empty
    int (*run)(const Command& self, const Args& args);
    std::span<const Opt> opts = {};
};

// Every subcommand, in the order of the tool's help.
std::span<const Command* const> commands();
const Command* find_command(const std::string& name);

// The command line after the subcommand name: options and operands in order.
struct Args {
    struct Option {
        char letter;       // 0 for a long option without a letter
        std::string name;  // empty for an option without a long name
        std::string value;
    };
    std::vector<Option> options;
    std::vector<std::string> operands;

    Args() = default;
    ~Args();  // wipes the values, which may be keys or passwords
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    bool has(char letter) const;
    bool has(const char* name) const;
    // The last value given for the option, or `fallback` when it is absent.
    std::string value(char letter, const std::string& fallback = "") const;
    std::string value(const char* name, const std::string& fallback = "") const;
};

// Parses argv[first..argc) for `cmd`: options may come before or after the
// operands, "--" ends the options, and "-" or a negative number is an operand.
// Sets `help` when -h or --help was given. On a malformed line returns false
// with the reason in `problem`.
bool parse_args(const Command& cmd, int argc, char** argv, int first, Args& out, bool& help,
                std::string& problem);

void print_usage(const Command& cmd, std::FILE* to);
// Help lines are at most this wide, to fit a terminal of 80 columns.
inline constexpr std::size_t kHelpWidth = 80;
// The words of `text` (split at spaces and line ends) filled into lines that,
// after `indent` columns, stay within kHelpWidth; the lines after the first
// start with `indent` spaces, and the last has no line end.
std::string fill_words(const std::string& text, std::size_t indent);
// "-a, --algorithm ALG" as the help shows an option.
std::string option_label(const Opt& o);
// "-a" or "--algorithm": how messages name an option.
std::string option_name(const Opt& o);

// ---- Errors ---------------------------------------------------------------

// "quelvor CMD: MESSAGE" and a pointer to the command's help on standard
// error; returns 2.
int usage_error(const Command& cmd, const std::string& message);
// "quelvor CMD: MESSAGE" on standard error; returns 1.
int fail(const Command& cmd, const std::string& message);
// "quelvor CMD: WHAT: <the library's text for code>"; returns 1.
int fail_code(const Command& cmd, const std::string& what, int32_t code);
// The library's text for a code ("Invalid key length (BAD_KEY_LEN_ERROR)"), or
// a description of our own for the few codes the library has no text for.
std::string error_text(int32_t code);
// The library's name for a code ("OPEN_ERROR"), or "code N".
std::string error_name(int32_t code);

// ---- Inputs and outputs ---------------------------------------------------

// An input read in pieces: a file, a FIFO or a device by name, or standard
// input for "-". Closed when it goes.
class Input {
public:
    explicit Input(std::string name) : name_(std::move(name)) {}
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Opens the input; false with the system's reason in `why()`. A directory
    // is refused.
    bool open();
    // Up to n bytes: the count, 0 at the end, -1 on a read error (see why()).
    std::int64_t read(void* data, std::size_t n);
    // Fills the buffer unless the input ends first: the count, or -1.
    std::int64_t read_full(void* data, std::size_t n);
    // The size of a regular file, else 0 (unknown).
    std::uint64_t size() const { return size_; }
    const std::string& name() const { return name_; }
    // The name as messages show it: "standard input" for "-".
    std::string shown() const;
    const std::string& why() const { return why_; }

private:
    std::string name_;
    int fd_ = -1;
    bool owns_ = false;
    std::uint64_t size_ = 0;
    std::string why_;
};

// An output written in pieces: standard output for "-", else a file. A file
// is written under a temporary name beside it and takes its name only at
// commit(), flushed to disk, so a failed run leaves an existing file as it
// was and no partial one; for a symbolic link, the file it names is replaced.
// An existing file this user may not write is refused, as a shell redirect
// refuses it; a replaced file keeps its owner, group and permissions where the
// system allows. A file with several names (hard links) is written in place
// at commit(), so that every name sees the new contents. A name that is not a
// regular file (a FIFO, a device) is written where it is, and never removed.
class Output {
public:
    explicit Output(std::string name) : name_(std::move(name)) {}
    ~Output();  // without commit(): the partial output is removed
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // The permissions of the file when it is new (kModeShared, kModeOwnerOnly
    // or a mode of 0 to 0777; the first by default); with `always`, also when
    // it replaces one.
    void set_mode(int mode, bool always = false) {
        mode_ = mode;
        force_mode_ = always;
    }
    bool open();
    bool write(const void* data, std::size_t n);
    bool commit();
    const std::string& name() const { return name_; }
    // The name being written until commit(): the temporary one, or the name.
    const std::string& target() const { return temp_.empty() ? name_ : temp_; }
    std::string shown() const;
    const std::string& why() const { return why_; }

private:
    std::string name_;
    std::string target_;  // the file replaced: the name, or the file a link names
    std::string temp_;
    int fd_ = -1;
    bool owns_ = false;
    bool committed_ = false;
    bool in_place_ = false;  // the target has several names: written over at commit()
    int mode_ = kModeShared;
    bool force_mode_ = false;
    std::string why_;
};

// The --file-mode option of the commands whose OUT may be a secret: the mode it
// gives, or `fallback` when it is absent; false after a usage error.
extern const Opt kOutModeOpt;  // --file-mode MODE
bool mode_option(const Command& cmd, const Args& args, int fallback, int& mode);

// True when a and b name one existing file (through links too); "-" is none.
bool same_file(const std::string& a, const std::string& b);

// The whole of an input, for the functions that work on one whole message
// (up to `limit` bytes, wiped when they go); false with the reason printed.
bool read_whole(const Command& cmd, Input& in, std::size_t limit, SecretBytes& out);

// "quelvor CMD: NAME: <reason> (OPEN_ERROR)" for an input that cannot be
// opened or read, or an output that cannot be written; returns 1.
int fail_input(const Command& cmd, const Input& in, int32_t code);
int fail_output(const Command& cmd, const Output& out, int32_t code);

// Standard output for text: buffered, with a final check that everything
// reached its destination.
bool out_write(const void* data, std::size_t n);
bool out_text(const std::string& text);
// Flushes standard output; on failure reports it and returns 1, else `status`.
int out_finish(const Command& cmd, int status);

// ---- Progress -------------------------------------------------------------

// A progress line on standard error for long work, when standard error is a
// terminal: shown once more than a few MiB are involved, redrawn a few times
// a second, and erased at the end. Never shown when standard error is a file
// or a pipe.
class Progress {
public:
    Progress(const Command& cmd, const std::string& what, std::uint64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void add(std::uint64_t n);

private:
    void draw();
    std::string prefix_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    bool enabled_;
    bool shown_ = false;
    std::int64_t last_ms_ = 0;
};

// Reads the whole input in pieces, passing each to `piece` and counting it in
// a progress line; 0, or READ_ERROR (the reason in in.why()).
template <class Piece>
int32_t for_each_piece(const Command& cmd, Input& in, Piece&& piece) {
    std::vector<unsigned char> buf(kPiece);
    Progress progress(cmd, in.shown(), in.size());
    for (;;) {
        const std::int64_t n = in.read(buf.data(), buf.size());
        if (n < 0) return READ_ERROR;
        if (n == 0) break;
        piece(buf.data(), static_cast<std::size_t>(n));
        progress.add(static_cast<std::uint64_t>(n));
    }
    return SUCCESS_NO_ERROR;
}

// ---- Secrets --------------------------------------------------------------

// Clears a buffer that held a key, a password or a derived secret.
void wipe(void* data, std::size_t length);
void wipe(std::string& text);

// A byte buffer that is wiped when it goes, for keys and decoded data.
struct SecretBytes {
    std::vector<unsigned char> v;
    SecretBytes() = default;
    explicit SecretBytes(std::size_t n) : v(n) {}
    ~SecretBytes() { wipe(v.data(), v.size()); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const unsigned char* data() const { return v.empty() ? kNone : v.data(); }
    std::size_t size() const { return v.size(); }
    static const unsigned char kNone[1];
};

// The options that give a key, shared by every subcommand that takes one.
extern const Opt kKeyHexOpt;   // -k, --key HEXKEY
extern const Opt kKeyFileOpt;  // -K, --key-file FILE
extern const Opt kKeyRawOpt;   // --key-file-raw FILE
extern const Opt kKeyTextOpt;  // --key-text TEXT

// What a key must be: from min to max bytes, described for messages as
// `what` ("the aes256 key").
struct KeyRule {
    std::size_t min;
    std::size_t max;
    std::string what;
};

// Reads the key from exactly one of -k, -K, --key-file-raw and --key-text,
// and checks its length. A key of the wrong length or form is a usage error
// (status 2) wherever it came from; a key file that cannot be read a failure
// (status 1); either way the message is printed, `status` is set and false
// returned. On success `status` is left as it was.
bool get_key(const Command& cmd, const Args& args, const KeyRule& rule, SecretBytes& key, int& status);
// Where the key came from, as a message starts: "-k: ", "key.hex: ".
std::string key_origin(const Args& args);

// True when -K or --key-file-raw names standard input.
bool key_from_stdin(const Args& args);
// Standard input can be read once: a usage error naming the two readers when
// more than one of `readers` (each "is it reading", "what it is") wants it.
bool stdin_read_once(const Command& cmd, const std::vector<std::pair<bool, std::string>>& readers);

// Decodes a value given on the command line strictly: an even number of hex
// digits and nothing else, from min to max bytes; `option` names it in the
// messages ("-i"). Prints the problem and returns false. The text is wiped.
bool hex_option(const Command& cmd, const std::string& option, std::string text, std::size_t min,
                std::size_t max, const std::string& what, SecretBytes& out);

// The bytes of a secret file or of standard input for "-": up to `limit`
// bytes, wiped when they go. false with the reason (and 1 as the status)
// when it cannot be read.
bool read_secret_file(const Command& cmd, const std::string& name, std::size_t limit, SecretBytes& out);

// Passwords (password.cpp): -p asks on the terminal, -P FILE reads the first
// line of FILE (without its line end; "-" is standard input).
extern const Opt kPromptOpt;        // -p, --prompt
extern const Opt kPasswordFileOpt;  // -P, --password-file FILE
bool read_password_file(const Command& cmd, const std::string& name, SecretBytes& password);
// Asks on the terminal without echo, twice (and both must match) for a new
// password; an empty password is refused. false with the message printed.
bool prompt_password(const Command& cmd, bool twice, SecretBytes& password);

// Parses a decimal (or 0x hexadecimal) 32-bit signed number, the whole text.
bool parse_int32(const std::string& text, int32_t& value);
// A count option from `min` to `max`: on a problem prints "OPTION: not a
// number" or "OPTION: too large (at most MAX)" or "at least MIN" and returns
// false.
bool count_option(const Command& cmd, const std::string& option, const std::string& text, int64_t min,
                  int64_t max, int64_t& value);

// ---- Text forms -------------------------------------------------------------

// The text with ASCII letters in lower case (names of algorithms and modes).
std::string lower(std::string s);
// True when every character is a hex digit (so also for the empty text).
bool all_hex_digits(const std::string& s);
// Upper-case (or lower-case) hex of bytes, through the library.
std::string hex_of(const unsigned char* data, std::size_t n, bool lower_case = false);

// ---- Hash algorithms by their command-line names ---------------------------

struct HashAlg {
    const char* name;   // "sha256"
    const char* title;  // "SHA-256"
    const char* tag;    // "SHA256", the name in BSD-style lines
    uint32_t option;    // OPT_HASH_SHA256
    int32_t length;     // digest length in bytes
    bool hmac;          // usable with HMAC
    bool kdf;           // usable as the PBKDF2 function
};
// Finds an algorithm by name, ignoring case and dashes ("SHA-256"); null if unknown.
const HashAlg* find_hash(const std::string& name);
const std::vector<HashAlg>& hash_algs();
// "sha1, sha224, ..." of the algorithms that pass the filter (all when null).
std::string hash_names(bool (*keep)(const HashAlg&) = nullptr);

}  // namespace qvtool
