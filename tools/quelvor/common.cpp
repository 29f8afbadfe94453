// Command-line parsing, error texts and whole-file input and output.
#include "tool.hpp"

#include <cstring>

#include "os.hpp"

namespace qvtool {

bool Args::has(char letter) const {
    for (const Option& o : options)
        if (o.letter == letter) return true;
    return false;
}

std::string Args::value(char letter, const std::string& fallback) const {
    const std::string* found = nullptr;
    for (const Option& o : options)
        if (o.letter == letter) found = &o.value;
    return found ? *found : fallback;
}

Args::~Args() {
    // Option values and operands may be keys or passwords.
    for (Option& o : options) wipe(o.value);
    for (std::string& s : operands) wipe(s);
}

namespace {

// A copy of one argument that is wiped when it goes: it may hold a key.
struct ArgWord {
    std::string text;
    explicit ArgWord(const char* s) : text(s) {}
    ~ArgWord() { wipe(text); }
    ArgWord(const ArgWord&) = delete;
    ArgWord& operator=(const ArgWord&) = delete;
};

}  // namespace

bool parse_args(const Command& cmd, int argc, char** argv, int first, Args& out, bool& help,
                std::string& problem) {
    help = false;
    bool options_done = false;
    // No reallocation moves (and leaves behind) option values once parsed.
    out.options.reserve(static_cast<std::size_t>(argc));
    for (int i = first; i < argc; ++i) {
        const ArgWord word(argv[i]);
        const std::string& arg = word.text;
        const bool looks_like_option =
            arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
        if (options_done || !looks_like_option) {
            out.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "--help") {
            help = true;
            continue;
        }
        // The letters come before a '|'; after it, "name=letter" pairs
        // separated by ',' give long names of flags ("--hex" for -x).
        const char* bar = std::strchr(cmd.options, '|');
        const std::string letters(cmd.options, bar ? static_cast<std::size_t>(bar - cmd.options)
                                                   : std::strlen(cmd.options));
        if (arg[1] == '-') {
            const std::string names = bar ? std::string(",") + (bar + 1) + "," : "";
            const std::size_t at = names.find("," + arg.substr(2) + "=");
            if (at == std::string::npos) {
                problem = "unknown option " + arg;
                return false;
            }
            out.options.push_back({names[at + arg.size()], ""});
            continue;
        }
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const char letter = arg[j];
            if (letter == 'h') {
                help = true;
                continue;
            }
            const char* entry = letter == ':' ? nullptr : std::strchr(letters.c_str(), letter);
            if (entry == nullptr) {
                problem = std::string("unknown option -") + letter;
                return false;
            }
            if (entry[1] != ':') {
                out.options.push_back({letter, ""});
                continue;
            }
            // The value is the rest of this word ("-asha1") or the next word.
            if (j + 1 < arg.size()) {
                out.options.push_back({letter, arg.substr(j + 1)});
            } else if (i + 1 < argc) {
                out.options.push_back({letter, argv[++i]});
            } else {
                problem = std::string("option -") + letter + " needs a value";
                return false;
            }
            break;
        }
    }
    return true;
}

void print_usage(const Command& cmd, std::FILE* to) {
    std::fprintf(to, "usage: quelvor %s%s%s\n\n%s\n", cmd.name, cmd.synopsis[0] ? " " : "",
                 cmd.synopsis, cmd.summary);
    if (cmd.details[0]) std::fprintf(to, "\n%s", cmd.details);
}

int usage_error(const Command& cmd, const std::string& message) {
    std::fprintf(stderr, "quelvor %s: %s\nTry 'quelvor %s --help' for more information.\n",
                 cmd.name, message.c_str(), cmd.name);
    return kExitUsage;
}

std::string error_text(int32_t code) {
    if (code < 0) code = -code;
    const int32_t needed = API_ErrorLookup(nullptr, 0, code);
    if (needed > 0) {
        std::string text(static_cast<std::size_t>(needed) + 1, '\0');
        const int32_t n = API_ErrorLookup(text.data(), needed, code);
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return text;
    }
    // Codes that some functions return but the error table has no row for.
    const char* what = nullptr;
    switch (code) {
        case SELFTEST_FAILED_CODE: what = "A self-test failed"; break;
        case NOT_SUPPORTED_CODE: what = "Option not supported"; break;
        case CORRUPT_DATA_CODE: what = "The compressed data is corrupt"; break;
        case MISSING_POINTER_CODE: what = "A required pointer is missing"; break;
        default: what = "Unknown error"; break;
    }
    return std::string(what) + " (code " + std::to_string(code) + ")";
}

int report(const std::string& what, int32_t code) {
    return report_message(what, error_text(code));
}

int report_message(const std::string& what, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "quelvor: %s: %s\n", what.c_str(), message.c_str());
    return kExitFail;
}

int report_too_large(const std::string& what) {
    return report_message(what, "input too large (more than 2147483647 bytes)");
}

void wipe(void* data, std::size_t length) {
    auto* p = static_cast<unsigned char*>(data);
    while (length > 0) {
        const std::size_t n = length < kMaxCall ? length : kMaxCall;
        WIPE_Data(p, static_cast<int32_t>(n));
        p += n;
        length -= n;
    }
}

void wipe(std::string& text) {
    wipe(text.data(), text.size());
    text.clear();
}

// ---- InputReader --------------------------------------------------------

InputReader::InputReader(std::string name) : name_(std::move(name)) {}

InputReader::~InputReader() {
    wipe(bytes_.data(), bytes_.size());
    if (owns_fd_) os_close(fd_);
}

int32_t InputReader::open() {
    if (fd_ >= 0) return SUCCESS_NO_ERROR;
    if (name_ == "-") {
        fd_ = kStdinFd;
    } else {
        fd_ = os_open_input(name_.c_str());
        if (fd_ < 0) return OPEN_ERROR;
        owns_fd_ = true;
    }
    file_size_ = os_regular_size(fd_);
    return SUCCESS_NO_ERROR;
}

int32_t InputReader::read() {
    if (const int32_t rc = open(); rc != SUCCESS_NO_ERROR) return rc;
    // A regular file is read in one go; +1 sees its end in the same call.
    std::size_t capacity = 64 * 1024;
    if (file_size_ > 0 && file_size_ < SIZE_MAX) capacity = static_cast<std::size_t>(file_size_) + 1;
    std::vector<unsigned char> buf(capacity);
    std::size_t used = 0;
    for (;;) {
        if (used == buf.size()) {
            // Grow by hand so that the old copy can be wiped.
            std::vector<unsigned char> bigger(buf.size() * 2);
            std::memcpy(bigger.data(), buf.data(), used);
            wipe(buf.data(), used);
            buf.swap(bigger);
        }
        const std::int64_t n = os_read(fd_, buf.data() + used, buf.size() - used);
        if (n < 0) {
            wipe(buf.data(), used);
            return READ_ERROR;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    buf.resize(used);  // shrinking keeps the storage, so nothing is left unwiped
    bytes_.swap(buf);
    return SUCCESS_NO_ERROR;
}

// ---- OutputWriter -------------------------------------------------------

OutputWriter::OutputWriter(std::string name) : name_(std::move(name)) {}

OutputWriter::~OutputWriter() {
    if (owns_fd_ && fd_ >= 0) os_close(fd_);
    if (owns_fd_ && !committed_) os_remove(name_.c_str());
}

int32_t OutputWriter::open() {
    if (name_ == "-") {
        std::fflush(stdout);
        fd_ = kStdoutFd;
        return SUCCESS_NO_ERROR;
    }
    fd_ = os_open_output(name_.c_str());
    if (fd_ < 0) return CREATE_ERROR;
    owns_fd_ = true;
    return SUCCESS_NO_ERROR;
}

int32_t OutputWriter::write(const void* data, std::size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const std::int64_t n = os_write(fd_, p, length);
        if (n < 0) return WRITE_ERROR;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return SUCCESS_NO_ERROR;
}

int32_t OutputWriter::commit() {
    if (owns_fd_) {
        const int rc = os_close(fd_);
        fd_ = -1;
        if (rc != 0) return WRITE_ERROR;
    }
    committed_ = true;
    return SUCCESS_NO_ERROR;
}

// ---- standard output ----------------------------------------------------

bool out_write(const void* data, std::size_t length) {
    return length == 0 || std::fwrite(data, 1, length, stdout) == length;
}

bool out_text(const std::string& text) { return out_write(text.data(), text.size()); }

int out_finish(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        report("standard output", WRITE_ERROR);
        return kExitFail;
    }
    return status;
}

bool parse_int32(const std::string& text, int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned base = 10;
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        if (d >= base) return false;
        v = v * base + d;
        if (v > int64_t{0x80000000}) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace qvtool
