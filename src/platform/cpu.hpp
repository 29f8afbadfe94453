// What the processor and the operating system offer beyond the x86-64
// baseline, probed once at load with CPUID (and XGETBV for the register state
// the OS saves). Variant code (SHA-NI, AES-NI, PCLMULQDQ, AVX2 ...) is chosen
// from these flags at run time; the library is never built with global -m
// flags. On other processors every flag is false and only the portable code
// runs.
//
// The environment variable QUELVOR_CPU=portable, read once at load, turns
// every flag off, so that the whole library runs its portable code (tests run
// the suite both ways). It is ignored in set-user-ID programs, whose caller
// must not switch them to table-driven code.
#pragma once

namespace quelvor {

struct CpuFeatures {
    bool sha_ni;      // CPUID.(EAX=7,ECX=0):EBX bit 29
    bool aes_ni;      // CPUID.1:ECX bit 25
    bool pclmul;      // CPUID.1:ECX bit 1
    bool ssse3;       // CPUID.1:ECX bit 9
    bool sse41;       // CPUID.1:ECX bit 19
    bool bmi1;        // CPUID.7:EBX bit 3 (ANDN)
    bool bmi2;        // CPUID.7:EBX bit 8 (RORX)
    // The AVX flags below are set only when the OS also saves the YMM state
    // (OSXSAVE, and XGETBV shows XMM and YMM enabled); without that the
    // instructions fault even where CPUID lists them.
    bool avx;         // CPUID.1:ECX bit 28
    bool avx2;        // CPUID.7:EBX bit 5
    bool vaes;        // CPUID.7:ECX bit 9
    bool vpclmulqdq;  // CPUID.7:ECX bit 10
    // AVX-512 also needs the opmask and ZMM state enabled in XCR0.
    bool avx512f;     // CPUID.7:EBX bit 16
    bool avx512vl;    // CPUID.7:EBX bit 31
};

// Every flag, in declaration order, for code that treats them alike.
inline constexpr bool CpuFeatures::*kCpuFeatureFields[] = {
    &CpuFeatures::sha_ni, &CpuFeatures::aes_ni,  &CpuFeatures::pclmul,   &CpuFeatures::ssse3,
    &CpuFeatures::sse41,  &CpuFeatures::bmi1,    &CpuFeatures::bmi2,     &CpuFeatures::avx,
    &CpuFeatures::avx2,   &CpuFeatures::vaes,    &CpuFeatures::vpclmulqdq, &CpuFeatures::avx512f,
    &CpuFeatures::avx512vl,
};

// A value with every flag set (for test masks that keep everything).
constexpr CpuFeatures cpu_features_all() {
    CpuFeatures f{};
    for (bool CpuFeatures::*field : kCpuFeatureFields) f.*field = true;
    return f;
}

// The features in effect: those at load, less anything a test has masked off.
const CpuFeatures& cpu_features();

// What CPUID and XGETBV reported, before QUELVOR_CPU and test masks.
const CpuFeatures& cpu_features_probed();

// What the library chose from at load: the probed flags, or none with
// QUELVOR_CPU=portable.
const CpuFeatures& cpu_features_at_load();

// Tests only, single-threaded: from now on a feature reads as present only if
// it was there at load and `keep` has it true. Masks do not accumulate; each
// call starts again from the flags at load. Code that has already chosen a
// variant keeps it until it chooses again (see e.g. sha1_impl_select_best).
void cpu_features_mask_for_tests(const CpuFeatures& keep);

// Tests only: undoes cpu_features_mask_for_tests.
void cpu_features_reset_for_tests();

namespace platform {
using quelvor::CpuFeatures;
using quelvor::cpu_features;

// True when the environment asks for the portable code (QUELVOR_CPU=portable).
bool cpu_portable_requested();
}  // namespace platform

}  // namespace quelvor
