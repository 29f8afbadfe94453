// What a caller can learn about the library it loaded: API_Version,
// API_CompileTime and API_ModuleName, and the ".ver" section behind them.
#include <cstddef>
#include <cstring>

#include "err/errors.hpp"
#include "api/frame.hpp"
#include "frame/selftest.hpp"
#include "platform/platform.hpp"
#include "rng/entropy.hpp"
#include "rng/generator.hpp"

namespace quelvor {

namespace {

// The build text: "Mmm dd yyyy hh:mm:ss", the day padded with a space. The
// compiler gives both halves in that form, and in UTC from SOURCE_DATE_EPOCH
// when that is set, so a reproducible build has a reproducible text.
#define QUELVOR_BUILD_TEXT __DATE__ " " __TIME__
constexpr std::size_t kBuildTextLength = sizeof QUELVOR_BUILD_TEXT - 1;
static_assert(kBuildTextLength == 20, "the build text is 20 characters");

#if defined(__x86_64__)
#define QUELVOR_PLATFORM_WORD "X64"
#else
#error "the platform word names a 64-bit x86 build"
#endif

// The section ".ver", in this order: a pointer to the build text, the platform
// word in 8 NUL-filled bytes, a pointer to the platform word, the build text
// with its NUL. The pointers are fixed up by the loader, so the section is data.
struct VersionSection {
    const char* build_text;
    char platform[8];
    const char* platform_word;
    char build[kBuildTextLength + 1];
};
static_assert(offsetof(VersionSection, platform) == 8 && offsetof(VersionSection, platform_word) == 16 &&
                  offsetof(VersionSection, build) == 24,
              "the items of .ver follow each other without gaps");

[[gnu::section(".ver"), gnu::used]] VersionSection g_ver = {g_ver.build, QUELVOR_PLATFORM_WORD, g_ver.platform,
                                                             QUELVOR_BUILD_TEXT};

constexpr std::uint32_t kSelectorPath = 0;
constexpr std::uint32_t kSelectorPlatform = 0x40;
constexpr std::uint32_t kSelector130 = 0xAB;
constexpr std::uint32_t kSelectorInstances = 0xFACE;
constexpr std::uint32_t kSelectorReseeds = 0xFEED;
constexpr std::uint32_t kSelectorStateAddress = 0xFACADE;
constexpr std::uint32_t kSelectorIntegrity = 0xDEADBEEF;

// Copies at most max_chars characters of text and a NUL; returns the number
// copied, or the full length when there is no output.
std::int32_t copy_text(char* output, std::int32_t max_chars, const char* text, std::size_t length) {
    if (!output || max_chars <= 0) return static_cast<std::int32_t>(length);
    const std::size_t n = length < static_cast<std::size_t>(max_chars) ? length : static_cast<std::size_t>(max_chars);
    std::memcpy(output, text, n);
    output[n] = '\0';
    return static_cast<std::int32_t>(n);
}

std::int32_t module_name(char* output, std::int32_t max_chars, std::uint32_t selector) {
    switch (selector) {
        case kSelectorPath: {
            const char* path = platform::module_path();
            return copy_text(output, max_chars, path, std::strlen(path));
        }
        case kSelectorPlatform: {
            const char* word = g_ver.platform_word;
            return copy_text(output, max_chars, word, std::strlen(word));
        }
        case kSelector130:
            return 130;
        case kSelectorInstances:
            return static_cast<std::int32_t>(entropy_instance_count());
        case kSelectorReseeds:
            return static_cast<std::int32_t>(rng_thread_reseed_counter());
        case kSelectorStateAddress:
            return static_cast<std::int32_t>(rng_thread_state_address());
        case kSelectorIntegrity:
            return static_cast<std::int32_t>(integrity_reference());
        default:
            return -NOT_SUPPORTED_CODE;
    }
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" QV_API int32_t API_Version(void) noexcept { return 440; }

extern "C" QV_API int32_t API_CompileTime(char* output, int32_t max_chars) noexcept {
    return frame_stir([&] { return copy_text(output, max_chars, g_ver.build_text, kBuildTextLength); });
}

extern "C" QV_API int32_t API_ModuleName(char* output, int32_t max_chars, uint32_t selector) noexcept {
    return frame_stir([&] { return module_name(output, max_chars, selector); });
}
