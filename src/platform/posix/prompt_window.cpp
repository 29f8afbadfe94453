// The entropy prompt's window, here on the controlling terminal: the text, a
// progress bar drawn in the terminal, keys read one at a time in raw mode,
// and an OK (Enter) that works only once the bar is full. A terminal reports
// key presses only; there are no releases and no pointer.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

constexpr int kBarWidth = 40;

void put(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t w = ::write(fd, s.data() + done, s.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        done += static_cast<std::size_t>(w);
    }
}

void draw(int fd, int position, int range, bool full) {
    const int filled = range > 0 ? position * kBarWidth / range : kBarWidth;
    std::string bar = "\r[";
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    char tail[48];
    std::snprintf(tail, sizeof tail, "] %3d%%  %s", range > 0 ? position * 100 / range : 100,
                  full ? "[ OK ] press Enter" : "[ -- ]");
    bar += tail;
    bar += "\x1b[K";  // clear what an earlier, longer line left
    put(fd, bar);
}

}  // namespace

bool prompt_window(const char* text, int range, const PromptInput& input) {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        return false;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    (void)::tcsetattr(fd, TCSAFLUSH, &raw);

    put(fd, std::string(text) + "\r\n");
    bool full = input.full(input.ctx);
    draw(fd, input.progress(input.ctx), range, full);
    for (;;) {
        unsigned char ch = 0;
        const ssize_t got = ::read(fd, &ch, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the terminal went away: end with what was gathered
        if (full) {
            if (ch == '\n' || ch == '\r') break;  // OK
            continue;
        }
        if (input.key(input.ctx, ch, true, tick_count_ms())) {
            full = input.full(input.ctx);
            draw(fd, input.progress(input.ctx), range, full);
            if (full) put(fd, "\a");
        }
    }
    put(fd, "\r\n");
    (void)::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    return true;
}

bool cursor_position(std::int32_t* x, std::int32_t* y) {
    *x = 0;
    *y = 0;
    return false;
}

}  // namespace quelvor::platform
