// CPUID and XGETBV probe behind cpu_features(), and the QUELVOR_CPU setting.
#include "platform/cpu.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace quelvor {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// XCR0, the register-state components the OS saves on a context switch. Only
// read once CPUID has shown OSXSAVE: XGETBV itself faults otherwise.
std::uint64_t read_xcr0() {
    std::uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (std::uint64_t{edx} << 32) | eax;
}
#endif

CpuFeatures probe() {
    CpuFeatures f{};
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const unsigned max_leaf = __get_cpuid_max(0, nullptr);
    bool os_ymm = false, os_zmm = false;
    if (max_leaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        f.pclmul = (ecx >> 1) & 1;
        f.ssse3 = (ecx >> 9) & 1;
        f.sse41 = (ecx >> 19) & 1;
        f.aes_ni = (ecx >> 25) & 1;
        const bool osxsave = (ecx >> 27) & 1;
        if (osxsave) {
            const std::uint64_t xcr0 = read_xcr0();
            os_ymm = (xcr0 & 0x06) == 0x06;  // XMM and YMM state
            os_zmm = (xcr0 & 0xe6) == 0xe6;  // and opmask, ZMM_Hi256, Hi16_ZMM
        }
        f.avx = os_ymm && ((ecx >> 28) & 1);
    }
    // The XMM state the SSE extensions use is saved by every x86-64 OS.
    if (max_leaf >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        f.sha_ni = (ebx >> 29) & 1;
        f.bmi1 = (ebx >> 3) & 1;
        f.bmi2 = (ebx >> 8) & 1;
        f.avx2 = f.avx && ((ebx >> 5) & 1);
        f.vaes = f.avx && ((ecx >> 9) & 1);
        f.vpclmulqdq = f.avx && ((ecx >> 10) & 1);
        f.avx512f = f.avx && os_zmm && ((ebx >> 16) & 1);
        f.avx512vl = f.avx512f && ((ebx >> 31) & 1);
    }
#endif
    return f;
}

struct FeatureState {
    CpuFeatures probed;
    CpuFeatures at_load;
    CpuFeatures effective;
};

// Probed once, on the first call; the load sequence makes that call before
// anything chooses a variant.
FeatureState& state() {
    static FeatureState s = [] {
        const CpuFeatures p = probe();
        const CpuFeatures load = platform::cpu_portable_requested() ? CpuFeatures{} : p;
        return FeatureState{p, load, load};
    }();
    return s;
}

}  // namespace

bool platform::cpu_portable_requested() {
#if defined(_WIN32)
    const char* v = std::getenv("QUELVOR_CPU");
#else
    const char* v = secure_getenv("QUELVOR_CPU");
#endif
    return v != nullptr && std::strcmp(v, "portable") == 0;
}

const CpuFeatures& cpu_features() { return state().effective; }

const CpuFeatures& cpu_features_probed() { return state().probed; }

const CpuFeatures& cpu_features_at_load() { return state().at_load; }

void cpu_features_mask_for_tests(const CpuFeatures& keep) {
    FeatureState& s = state();
    for (bool CpuFeatures::*field : kCpuFeatureFields)
        s.effective.*field = s.at_load.*field && keep.*field;
}

void cpu_features_reset_for_tests() {
    FeatureState& s = state();
    s.effective = s.at_load;
}

}  // namespace quelvor
