// Options for the fatal report, from a settings file of "Name=value" lines:
//   NoMessageBox=1
//   NoErrorLog=0
//   ErrorLogDir=/var/log/myapp
// The file is /etc/quelvor/options, or the file named by QUELVOR_OPTIONS.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/options.hpp"

namespace quelvor::platform {

namespace {

constexpr const char kDefaultOptionsFile[] = "/etc/quelvor/options";
constexpr std::size_t kMaxOptionsFile = 64 * 1024;

// A 32-bit number in decimal or 0x-hex; false for anything else.
bool parse_u32(const char* s, std::size_t n, std::uint32_t* out) {
    if (n == 0 || n > 15) return false;
    char buf[16];
    std::memcpy(buf, s, n);
    buf[n] = '\0';
    if (buf[0] == '-' || buf[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(buf, &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

void options_parse(const char* text, std::size_t n, Options* out) {
    out->no_message_box = 0;
    out->no_error_log = 0;
    out->error_log_dir[0] = '\0';
    out->error_log_dir_invalid = false;
    std::size_t i = 0;
    while (i < n) {
        std::size_t end = i;
        while (end < n && text[end] != '\n') ++end;
        std::size_t b = i, e = end;
        i = end + 1;
        while (b < e && is_space(text[b])) ++b;
        while (e > b && is_space(text[e - 1])) --e;
        if (b == e || text[b] == '#') continue;
        const char* eq = static_cast<const char*>(std::memchr(text + b, '=', e - b));
        if (!eq) continue;
        std::size_t ne = static_cast<std::size_t>(eq - text);
        std::size_t vb = ne + 1;
        while (ne > b && is_space(text[ne - 1])) --ne;
        while (vb < e && is_space(text[vb])) ++vb;
        const std::size_t name_len = ne - b, value_len = e - vb;
        auto name_is = [&](const char* want) {
            return std::strlen(want) == name_len && std::memcmp(text + b, want, name_len) == 0;
        };
        std::uint32_t v;
        if (name_is("NoMessageBox")) {
            out->no_message_box = parse_u32(text + vb, value_len, &v) ? v : 0;
        } else if (name_is("NoErrorLog")) {
            out->no_error_log = parse_u32(text + vb, value_len, &v) ? v : 0;
        } else if (name_is("ErrorLogDir")) {
            // A directory that does not fit, or holds a NUL, is refused: the log
            // goes nowhere rather than to some other directory.
            const bool usable = value_len < sizeof out->error_log_dir && !std::memchr(text + vb, '\0', value_len);
            out->error_log_dir_invalid = !usable;
            if (usable) std::memcpy(out->error_log_dir, text + vb, value_len);
            out->error_log_dir[usable ? value_len : 0] = '\0';
        }
    }
}

namespace {

// The file's text is read into a buffer of the library's own rather than the
// heap: the options matter most when the heap is exhausted. Two reports at
// once (which take no lock) do not share it: the second reads into the heap.
char g_text[kMaxOptionsFile];
std::atomic_flag g_text_busy = ATOMIC_FLAG_INIT;

std::size_t read_all(int fd, char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, out + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

Options options_read() {
    Options opt;
    options_parse("", 0, &opt);
    // secure_getenv: a set-user-ID program does not let its caller move the log.
    const char* name = secure_getenv("QUELVOR_OPTIONS");
    if (!name || !*name) name = kDefaultOptionsFile;
    int fd;
    do {
        fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return opt;
    const bool own = !g_text_busy.test_and_set(std::memory_order_acquire);
    char* text = own ? g_text : static_cast<char*>(std::malloc(kMaxOptionsFile));
    if (text) options_parse(text, read_all(fd, text, kMaxOptionsFile), &opt);
    if (own)
        g_text_busy.clear(std::memory_order_release);
    else
        std::free(text);
    ::close(fd);
    return opt;
}

}  // namespace quelvor::platform
