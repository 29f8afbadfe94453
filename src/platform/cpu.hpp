// What the processor offers beyond the x86-64 baseline, probed once with CPUID.
// Variant code (SHA-NI, AES-NI, PCLMULQDQ) is chosen from these flags at run
// time; the library is never built with global -m flags. On other processors
// every flag is false and only the portable code runs.
#pragma once

namespace quelvor {

struct CpuFeatures {
    bool sha_ni;  // CPUID.(EAX=7,ECX=0):EBX bit 29
    bool aes_ni;  // CPUID.1:ECX bit 25
    bool pclmul;  // CPUID.1:ECX bit 1
    bool ssse3;   // CPUID.1:ECX bit 9
    bool sse41;   // CPUID.1:ECX bit 19
};

// The features in effect: what CPUID reported (probed on the first call, which
// is thread-safe), less anything a test has masked off.
const CpuFeatures& cpu_features();

// What CPUID reported, ignoring test masks.
const CpuFeatures& cpu_features_probed();

// Tests only, single-threaded: from now on a feature reads as present only if
// the processor has it and `keep` has it true. Masks do not accumulate; each
// call starts again from the probed flags. Code that has already chosen a
// variant keeps it until it chooses again (see e.g. sha1_impl_select_best).
void cpu_features_mask_for_tests(const CpuFeatures& keep);

// Tests only: undoes cpu_features_mask_for_tests.
void cpu_features_reset_for_tests();

namespace platform {
using quelvor::CpuFeatures;
using quelvor::cpu_features;
}  // namespace platform

}  // namespace quelvor
