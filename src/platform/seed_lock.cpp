// The wait for a seed file's lock, the same on every platform: attempts that
// do not wait, for ten seconds in all, at short intervals so that a lock held
// for a moment is taken soon after its holder lets go. (The runtime's own
// waiting lock is not used: how long it waits differs from one runtime to
// another, from ten one-second attempts to a few milliseconds.)
#include "platform/platform.hpp"

namespace quelvor::platform {

namespace {

constexpr std::uint32_t kLockWaitMs = 10 * 1000;

}  // namespace

bool fd_lock(int fd, std::uint32_t n) {
    const std::uint32_t start = tick_count_ms();
    std::uint32_t pause = 1;
    for (;;) {
        switch (fd_try_lock(fd, n)) {
            case LockAttempt::taken:
                return true;
            case LockAttempt::failed:
                return false;
            case LockAttempt::busy:
                break;
        }
        // Unsigned: the tick count may wrap during the wait.
        if (tick_count_ms() - start >= kLockWaitMs) return false;
        sleep_ms(pause);
        if (pause < 50) pause *= 2;
    }
}

}  // namespace quelvor::platform
