// CPUID probe behind cpu_features().
#include "platform/cpu.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace quelvor {

namespace {

CpuFeatures probe() {
    CpuFeatures f{};
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const unsigned max_leaf = __get_cpuid_max(0, nullptr);
    if (max_leaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        f.pclmul = (ecx >> 1) & 1;
        f.ssse3 = (ecx >> 9) & 1;
        f.sse41 = (ecx >> 19) & 1;
        f.aes_ni = (ecx >> 25) & 1;
    }
    if (max_leaf >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        f.sha_ni = (ebx >> 29) & 1;
    }
    // The XMM state these extensions use is saved by every x86-64 operating
    // system, so no XGETBV check is needed (it would be for AVX).
#endif
    return f;
}

struct FeatureState {
    CpuFeatures probed;
    CpuFeatures effective;
};

FeatureState& state() {
    static FeatureState s = [] {
        const CpuFeatures p = probe();
        return FeatureState{p, p};
    }();
    return s;
}

}  // namespace

const CpuFeatures& cpu_features() { return state().effective; }

const CpuFeatures& cpu_features_probed() { return state().probed; }

void cpu_features_mask_for_tests(const CpuFeatures& keep) {
    FeatureState& s = state();
    s.effective.sha_ni = s.probed.sha_ni && keep.sha_ni;
    s.effective.aes_ni = s.probed.aes_ni && keep.aes_ni;
    s.effective.pclmul = s.probed.pclmul && keep.pclmul;
    s.effective.ssse3 = s.probed.ssse3 && keep.ssse3;
    s.effective.sse41 = s.probed.sse41 && keep.sse41;
}

void cpu_features_reset_for_tests() {
    FeatureState& s = state();
    s.effective = s.probed;
}

}  // namespace quelvor
