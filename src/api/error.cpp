// API_ErrorCode and API_ErrorLookup.
#include <cstring>

#include "err/errors.hpp"
#include "api/frame.hpp"

using namespace quelvor;

// Reports the thread's last error and spells out error codes as text. The getter runs in the
// stirring frame, which does not reset the value it reads; the lookup uses no frame and returns 0
// for a code that has no entry.
extern "C" QV_API int32_t API_ErrorCode(void) noexcept {
    return frame_stir([] { return static_cast<std::int32_t>(error_get()); });
}

extern "C" QV_API int32_t API_ErrorLookup(char* output, int32_t max_chars, int32_t code) noexcept {
    const ErrorEntry* e = error_entry(code);
    if (!e) return 0;
    const std::size_t msg = std::strlen(e->message), name = std::strlen(e->name);
    // The 3 counts the space and two brackets but not the NUL: a 10-character message with a
    // 5-character name gives 18.
    const std::size_t full = msg + name + 3;  // "message (NAME)"
    if (!output || max_chars <= 0) return static_cast<int32_t>(full);
    // Build the text piece by piece into the caller's buffer, cut at max_chars.
    const std::size_t limit = static_cast<std::size_t>(max_chars);
    std::size_t k = 0;
    auto put = [&](const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n && k < limit; ++i) output[k++] = s[i];
    };
    put(e->message, msg);
    put(" (", 2);
    put(e->name, name);
    put(")", 1);
    // k can equal max_chars, so the buffer needs max_chars + 1 bytes.
    output[k] = '\0';
    return static_cast<int32_t>(k);
}
