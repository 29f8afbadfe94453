// The entropy prompt's window on Windows. The dialog is not built yet: until
// it is, no window is offered and the prompt falls back to the console.
#include "platform/platform.hpp"
#include "platform/windows/win.hpp"

namespace quelvor::platform {

bool prompt_window(const char* /*text*/, int /*range*/, const PromptInput& /*input*/) { return false; }

bool cursor_position(std::int32_t* x, std::int32_t* y) {
    POINT p{};
    if (!GetCursorPos(&p)) {
        *x = *y = 0;
        return false;
    }
    *x = p.x;
    *y = p.y;
    return true;
}

}  // namespace quelvor::platform
