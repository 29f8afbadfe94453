// Inputs and outputs in pieces, standard output, and the progress line.
#include "os.hpp"
#include "tool.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace qvtool {

// ---- Input ----------------------------------------------------------------

Input::~Input() {
    // Standard input is borrowed and stays open: owns_ is set only for a descriptor that open()
    // got from os_open_input.
    std::string ignored;
    if (owns_) os_close(fd_, ignored);
}

bool Input::open() {
    // A second call is harmless and keeps the descriptor and size of the first.
    if (fd_ >= 0) return true;
    if (name_ == "-") {
        fd_ = kStdinFd;
    } else {
        fd_ = os_open_input(name_.c_str(), why_);
        if (fd_ < 0) return false;
        owns_ = true;
    }
    // A pipe, a device or an unknown size gives 0 here, so 0 does not prove that the input is
    // empty.
    size_ = os_regular_size(fd_);
    return true;
}

std::int64_t Input::read(void* data, std::size_t n) { return os_read(fd_, data, n, why_); }

// One read may return less than asked, as a pipe does, so this loops until n bytes are there. A
// result below n means the end was reached; after an error the result is -1 and the count read so
// far is lost.
std::int64_t Input::read_full(void* data, std::size_t n) {
    auto* p = static_cast<unsigned char*>(data);
    std::size_t got = 0;
    while (got < n) {
        const std::int64_t r = read(p + got, n - got);
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<std::int64_t>(got);
}

std::string Input::shown() const { return name_ == "-" ? "standard input" : name_; }

// ---- Output ---------------------------------------------------------------

Output::~Output() {
    // Covers an output given up before commit(). A commit() that failed has already closed the
    // descriptor and cleared owns_, so nothing is closed twice.
    if (!committed_ && owns_) {
        std::string ignored;
        os_close(fd_, ignored);
        // Only our own temporary file goes; a FIFO, a device or a link written
        // in place stays.
        if (!temp_.empty()) os_remove(temp_.c_str());
    }
    // The name handed over by open() must not stay registered once this object, which holds the
    // string, is gone.
    if (!temp_.empty()) os_remove_if_interrupted(nullptr);
}

bool Output::open() {
    if (name_ == "-") {
        // Data goes straight to the descriptor from here on, so text still in the stdio buffer has
        // to leave first to keep its place in the output. owns_ stays false, which makes commit()
        // and the destructor leave standard output open.
        std::fflush(stdout);
        fd_ = kStdoutFd;
        return true;
    }
    // A symbolic link stays: the file it names is the one replaced.
    std::error_code ec;
    target_ = name_;
    if (std::filesystem::is_symlink(name_, ec)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(name_, ec);
        if (!ec) target_ = resolved.string();
    }
    // temp_ stays empty on this path, and that is how commit() knows it has just a descriptor to
    // close and nothing to rename.
    if (!os_regular_or_absent(target_)) {
        // A FIFO or a device: written where it is.
        fd_ = os_open_output(name_.c_str(), why_);
        owns_ = fd_ >= 0;
        return owns_;
    }
    // Checked before any data is produced: an existing file that this user may not write fails
    // here, not at the final rename.
    const int links = os_output_links(target_, why_);
    if (links < 0) return false;
    // A rename would give this name a new file and leave the other hard links with the old
    // content, so commit() copies the data into the existing file instead.
    in_place_ = links > 1;
    // A name of our own beside the file, taken only once it is whole.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Six random bytes give a suffix of 12 hex digits.
        unsigned char r[6];
        RNG_NonceData(r, sizeof r);
        temp_ = target_ + ".quelvor-" + hex_of(r, sizeof r, true);
        bool exists = false;
        fd_ = os_create_new(temp_.c_str(), exists, why_);
        // Only a name already taken is worth another try; any other failure, such as a directory
        // without write permission, would come back each time.
        if (fd_ >= 0 || !exists) break;
    }
    owns_ = fd_ >= 0;
    // An empty temp_ tells commit() and the destructor that there is no file of ours to remove; a
    // created one is registered at once, so that a signal during the writing removes it.
    if (!owns_) temp_.clear();
    else os_remove_if_interrupted(temp_.c_str());
    return owns_;
}

bool Output::write(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (n > 0) {
        const std::int64_t w = os_write(fd_, p, n, why_);
        // A count of 0 would make the loop spin for ever, so it is a failure too, with a reason of
        // its own because the system gave none.
        if (w <= 0) {
            if (w == 0) why_ = "nothing written";
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Must follow the last write(). Without it the destructor discards a temporary file, and the
// target keeps its old content.
bool Output::commit() {
    if (owns_) {
        // Three endings: a FIFO or device is closed, a file with several hard links is overwritten
        // with the temporary file's data, and otherwise the temporary file is renamed over the
        // target.
        const bool ok = temp_.empty() ? os_close(fd_, why_) == 0
                        : in_place_   ? os_write_in_place(fd_, target_, why_)
                                      : os_replace(fd_, temp_, target_, mode_, force_mode_, why_);
        // The descriptor is closed either way.
        owns_ = false;
        // After a successful rename the temporary name no longer exists. After an in-place copy or
        // a failure it still does and has to go.
        if (in_place_ || !ok) {
            if (!temp_.empty()) os_remove(temp_.c_str());
            if (!ok) return false;
        }
    }
    // Renamed: a signal from now on has nothing to remove.
    if (!temp_.empty()) os_remove_if_interrupted(nullptr);
    committed_ = true;
    return true;
}

std::string Output::shown() const { return name_ == "-" ? "standard output" : name_; }

const Opt kOutModeOpt{0, "file-mode", "MODE",
                      "the permissions of a new OUT in octal, as chmod takes them;\nwithout it, dec, gcm-dec and pc1 make it the owner's alone\n(600), enc and gcm-enc as a shell redirect; a replaced OUT\nkeeps its own"};

// Leaves fallback in mode when the option is absent; the fallback may be one of the negative kMode
// values, which typed digits cannot produce. "640" gives 6*64 + 4*8 + 0 = 416. Empty text, more
// than four characters or a value above 0777 is a usage error.
bool mode_option(const Command& cmd, const Args& args, int fallback, int& mode) {
    mode = fallback;
    if (!args.has("file-mode")) return true;
    const std::string text = args.value("file-mode");
    int value = 0;
    bool octal = !text.empty() && text.size() <= 4;
    for (const char c : text) {
        // Once false, octal stays false, so one bad character spoils the whole text.
        octal = octal && c >= '0' && c <= '7';
        value = value * 8 + (c - '0');
    }
    if (!octal || value > 0777) return usage_error(cmd, "--file-mode: not a mode of 0 to 777 in octal: '" + text + "'"), false;
    mode = value;
    return true;
}

bool same_file(const std::string& a, const std::string& b) {
    // "-" stands for a stream here, not for a file of that name.
    if (a == "-" || b == "-") return false;
    return os_same_file(a, b);
}

int fail_input(const Command& cmd, const Input& in, int32_t code) {
    return fail(cmd, in.shown() + ": " + in.why() + " (" + error_name(code) + ")");
}

int fail_output(const Command& cmd, const Output& out, int32_t code) {
    return fail(cmd, out.shown() + ": " + out.why() + " (" + error_name(code) + ")");
}

// Reads to the end of the input, since the size is only a hint: a pipe has none and a file may
// grow. On failure the error is already reported and the caller just returns.
bool read_whole(const Command& self, Input& in, std::size_t limit, SecretBytes& out) {
    if (!in.open()) return fail_input(self, in, OPEN_ERROR), false;
    std::size_t used = 0;
    // One byte more than the known size leaves room for the read that finds the end: a file of 100
    // bytes gets 101, and the second read returns 0 without the buffer growing.
    out.v.assign(in.size() > 0 && in.size() < limit ? static_cast<std::size_t>(in.size()) + 1 : kPiece, 0);
    for (;;) {
        if (used == out.size()) {
            // The buffer is full and longer than limit, so more than limit bytes were read; the
            // check after the loop reports it.
            if (out.size() > limit) break;
            // Grow by hand, so that the old copy can be wiped.
            SecretBytes bigger(std::min(2 * out.size(), limit + 1));
            std::copy(out.v.begin(), out.v.begin() + static_cast<std::ptrdiff_t>(used), bigger.v.begin());
            // The swap leaves the old buffer in bigger, whose destructor wipes it at the end of
            // this block.
            out.v.swap(bigger.v);
        }
        const std::int64_t n = in.read(out.v.data() + used, out.size() - used);
        if (n < 0) return fail_input(self, in, READ_ERROR), false;
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > limit)
        return fail(self, in.shown() + ": too large to hold in one call (more than " + std::to_string(limit) +
                              " bytes)"),
               false;
    out.v.resize(used);
    return true;
}

// ---- Standard output ------------------------------------------------------

namespace {

// The system's reason for the first failed write to standard output.
std::string stdout_why;

// Keeps the first reason, as later failures often just follow from it. Returns false so that
// out_write can pass it on directly.
bool note_stdout_failure() {
    if (stdout_why.empty()) stdout_why = errno != 0 ? std::strerror(errno) : "cannot write";
    return false;
}

}  // namespace

bool out_write(const void* data, std::size_t n) {
    if (n == 0) return true;
    // Cleared so that a value left by an earlier, unrelated call is not reported as the reason.
    errno = 0;
    return std::fwrite(data, 1, n, stdout) == n || note_stdout_failure();
}

bool out_text(const std::string& text) { return out_write(text.data(), text.size()); }

// Commands end with this call. Output is buffered, so a full disk may show up only at the flush;
// ferror also catches an earlier failed write whose result the caller ignored. Either one replaces
// the given status with a failure.
int out_finish(const Command& cmd, int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        note_stdout_failure();
        return fail(cmd, "standard output: " + stdout_why + " (WRITE_ERROR)");
    }
    return status;
}

// ---- Progress ---------------------------------------------------------------

namespace {

// Work of less than this shows no progress line.
constexpr std::uint64_t kLongWork = 4 * 1024 * 1024;

// A steady clock, so that setting the system time cannot stall or rush the progress line.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// 5242880 gives "5 MiB", 1610612736 gives "1.5 GiB".
std::string amount(std::uint64_t n) {
    char buf[32];
    if (n >= (std::uint64_t{1} << 30)) std::snprintf(buf, sizeof buf, "%.1f GiB", static_cast<double>(n) / (1 << 30));
    else std::snprintf(buf, sizeof buf, "%.0f MiB", static_cast<double>(n) / (1 << 20));
    return buf;
}

}  // namespace

Progress::Progress(const Command& cmd, const std::string& what, std::uint64_t total)
    : prefix_(std::string("quelvor ") + cmd.name + ": " + what), total_(total), enabled_(os_stderr_is_terminal()) {}

Progress::~Progress() {
    if (!shown_) return;
    // Erase the line, so that what comes next starts on a clean one.
    std::fprintf(stderr, "\r%*s\r", os_terminal_columns() - 1, "");
    std::fflush(stderr);
}

void Progress::add(std::uint64_t n) {
    // Counted before the tests, so that the first line drawn shows all the work done so far.
    done_ += n;
    if (!enabled_ || done_ < kLongWork) return;
    const std::int64_t t = now_ms();
    // At most one redraw in 200 ms; the first line does not wait.
    if (shown_ && t - last_ms_ < 200) return;
    last_ms_ = t;
    draw();
}

void Progress::draw() {
    std::string line = prefix_ + "  " + amount(done_);
    // A total of 0 means unknown. The share is also dropped once the work passes the total, which
    // would read as more than 100%.
    if (total_ >= done_ && total_ > 0) {
        line += " of " + amount(total_);
        line += "  " + std::to_string(done_ * 100 / total_) + "%";
    }
    // One column is left free, because filling the last one can move the cursor to the next line,
    // where \r no longer returns to the start of this one.
    const std::size_t width = static_cast<std::size_t>(os_terminal_columns() - 1);
    // The tail is kept, as the numbers stand there: with width 79, a line of 100 characters loses
    // its first 24, and "..." plus 76 makes 79.
    if (line.size() > width) line = "..." + line.substr(line.size() - width + 3);
    // Padding to the full width covers what is left of a longer line before it.
    std::fprintf(stderr, "\r%-*s", static_cast<int>(width), line.c_str());
    std::fflush(stderr);
    shown_ = true;
}

// ---- Secrets in memory ------------------------------------------------------

const unsigned char SecretBytes::kNone[1] = {0};

// WIPE_Data takes a 32-bit length, so a longer buffer is wiped in pieces of at most kMaxCall
// bytes.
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
    // Before clear(), which sets the length to 0 and would leave nothing for this call to cover.
    wipe(text.data(), text.size());
    text.clear();
}

}  // namespace qvtool
