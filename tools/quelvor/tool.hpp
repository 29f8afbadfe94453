// Shared pieces of the quelvor command-line tool: the subcommand record, the
// parsed command line, whole-input reading, output and error reporting.
//
// The tool sees the library only through quelvor.h, like any other program.
#pragma once

#include <quelvor.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qvtool {

// Exit statuses: 0 done, 1 something failed, 2 the command line was wrong.
constexpr int kExitOk = 0;
constexpr int kExitFail = 1;
constexpr int kExitUsage = 2;

// The most bytes one library call takes: lengths cross the interface as int32_t.
constexpr std::size_t kMaxCall = 0x7FFFFFFF;

struct Args;

// One subcommand. `options` lists its option letters, getopt style: a letter
// followed by ':' takes a value ("a:tk:"). -h and --help are always understood.
// After a '|', "name=letter" pairs separated by ',' name flags: "n:xp|hex=x,prompt=p".
struct Command {
    const char* name;
    const char* options;
    const char* synopsis;  // the arguments after the name, for the usage line
    const char* summary;   // one line for the tool's own help
    const char* details;   // the rest of the subcommand's help, may be empty
    int (*run)(const Command& self, const Args& args);
};

// The command line after the subcommand name: options and operands in order.
struct Args {
    struct Option {
        char letter;
        std::string value;
    };
    std::vector<Option> options;
    std::vector<std::string> operands;

    Args() = default;
    ~Args();  // wipes the option values
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    bool has(char letter) const;
    // The last value given for the option, or `fallback` when it is absent.
    std::string value(char letter, const std::string& fallback = "") const;
};

// Parses argv[first..argc) for `cmd`: options may come before or after the
// operands, "--" ends the options, and "-" or a negative number is an operand.
// Sets `help` when -h or --help was given. On a malformed line returns false
// with the reason in `problem`.
bool parse_args(const Command& cmd, int argc, char** argv, int first, Args& out, bool& help,
                std::string& problem);

void print_usage(const Command& cmd, std::FILE* to);

// "quelvor CMD: MESSAGE" and a pointer to --help on standard error; returns 2.
int usage_error(const Command& cmd, const std::string& message);

// The library's text for a code ("Invalid key length (BAD_KEY_LEN_ERROR)"), or
// a description of our own for the few codes the library has no text for.
std::string error_text(int32_t code);

// "quelvor: WHAT: TEXT" on standard error; returns 1.
int report(const std::string& what, int32_t code);
int report_message(const std::string& what, const std::string& message);

// Reads a whole file, or standard input for the name "-". The descriptor is
// closed and the bytes are wiped when the reader goes, since the input may be
// a key or a password.
class InputReader {
public:
    explicit InputReader(std::string name);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // Opens the input without reading it; 0 or OPEN_ERROR.
    int32_t open();
    // The size of a regular file once opened, else 0.
    std::uint64_t file_size() const { return file_size_; }
    // Opens if need be and reads everything; 0, OPEN_ERROR or READ_ERROR.
    int32_t read();
    // The name as given, so "-" for standard input.
    const std::string& name() const { return name_; }
    const unsigned char* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    std::string name_;
    int fd_ = -1;
    bool owns_fd_ = false;
    std::uint64_t file_size_ = 0;
    std::vector<unsigned char> bytes_;
};

// Writes a whole output file, or standard output for the name "-". A file that
// was not committed is removed again, so a failed run leaves no half-written
// output behind.
class OutputWriter {
public:
    explicit OutputWriter(std::string name);
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // 0, or CREATE_ERROR.
    int32_t open();
    // 0, or WRITE_ERROR.
    int32_t write(const void* data, std::size_t length);
    // Flushes and closes; 0, or WRITE_ERROR.
    int32_t commit();
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int fd_ = -1;
    bool owns_fd_ = false;
    bool committed_ = false;
};

// Standard output for the text forms: buffered writes, and a final check that
// everything reached its destination.
bool out_write(const void* data, std::size_t length);
bool out_text(const std::string& text);
// Flushes standard output; on failure reports it and returns 1, else `status`.
int out_finish(int status);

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
};

// True when the length can go to the library in one call.
inline bool fits_one_call(std::size_t n) { return n <= kMaxCall; }
// Reports an input that is too large for one call; returns 1.
int report_too_large(const std::string& what);

// ---- Text forms (codec.cpp) ----------------------------------------------
// The helpers below return 0 or a library error code.

// Upper-case hex, and Base64 with padding, of any number of bytes; no line breaks.
int32_t encode_hex(const unsigned char* data, std::size_t n, std::string& out);
int32_t encode_b64(const unsigned char* data, std::size_t n, std::string& out);
// Decodes text in which characters outside the alphabet (spaces, line breaks,
// colons) are skipped. A malformed text gives BAD_FORMAT_ERROR and the reason
// in `why`: an odd number of hex digits; for Base64, a group cut after one
// character or anything but padding after the first "=".
int32_t decode_hex(const unsigned char* text, std::size_t n, std::vector<unsigned char>& out,
                   std::string& why);
int32_t decode_b64(const unsigned char* text, std::size_t n, std::vector<unsigned char>& out,
                   std::string& why);
// The text with ASCII letters in lower case (names of algorithms and modes).
std::string lower(std::string s);
// True when every character is a hex digit (so also for the empty text).
bool all_hex_digits(const std::string& s);
// Decodes a key or IV typed on the command line, strictly: an even number of
// hex digits and nothing else, from min to max bytes. On a problem reports it
// ("quelvor: WHAT: ...", the exit status in `status`) and returns false. The
// text is wiped either way.
bool decode_exact(std::string& text, std::size_t min, std::size_t max, const char* what, const char* unit,
                  SecretBytes& out, int& status);

// ---- Compressed files (compress.cpp) -------------------------------------
// The tool's compressed form: the magic "QVZ1", the original length as 8 bytes
// little-endian, then the zlib data, so that inflating needs no size argument.
int32_t pack_compressed(const unsigned char* data, std::size_t n, std::vector<unsigned char>& out);
// A wrong magic, a length that the data cannot hold or data that does not
// inflate to exactly that length give an error and the reason in `why`.
int32_t unpack_compressed(const unsigned char* data, std::size_t n, std::vector<unsigned char>& out,
                          std::string& why);

// Parses a decimal (or 0x hexadecimal) 32-bit signed number, the whole text.
bool parse_int32(const std::string& text, int32_t& value);

// Hash algorithms by their command-line names.
struct HashAlg {
    const char* name;     // "sha256"
    const char* title;    // "SHA-256"
    uint32_t option;      // OPT_HASH_SHA256
    int32_t length;       // digest length in bytes
    bool hmac;            // usable with HMAC
    bool kdf;             // usable as the PBKDF2 function
};
// Finds an algorithm by name, ignoring case and dashes ("SHA-256"); null if unknown.
const HashAlg* find_hash(const std::string& name);
const std::vector<HashAlg>& hash_algs();
// "sha1 sha224 ..." of the algorithms that pass the filter (all when null).
std::string hash_names(bool (*keep)(const HashAlg&) = nullptr);

// Lower-case hex digest and HMAC, upper-case hex PBKDF2 key, as the library
// writes them; 0 or a library error code.
int32_t hash_hex(const HashAlg& alg, const unsigned char* data, std::size_t n, std::string& out);
int32_t hmac_hex(const HashAlg& alg, const unsigned char* data, std::size_t n,
                 const unsigned char* key, std::size_t key_length, std::string& out);
int32_t kdf_hex(const HashAlg& alg, int32_t key_bytes, const std::string& password,
                const std::string& salt_hex, int32_t count, std::string& out);

}  // namespace qvtool
