// Zeroing every vector register at the end of the routines that held keys in
// them (the AES-NI and VAES engines, carry-less GHASH, the SHA instruction and
// AVX2 compressions that HMAC keys pass through). What stays in a register
// can reach memory long after the routine returned: a signal frame, a lazy
// symbol binding or the next function that spills it writes it to the stack.
//
// On x86-64 System V every register is zeroed. On 64-bit Windows xmm6-xmm15
// belong to the caller (platform/vector_abi.hpp): a routine that uses them
// saves the caller's values on entry and puts them back on return, which
// leaves none of its own there, so only xmm0-xmm5 are zeroed and named as
// clobbered. Naming all sixteen would make every routine save and restore
// ten registers it may not even use (some twenty memory operations a call).
#pragma once

#if defined(__x86_64__)

#include "vector_abi.hpp"

#if QV_CALLEE_SAVED_XMM6_TO_XMM15
#define QV_VECTOR_CLOBBERS "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "memory"
#define QV_ZERO_XMM6_TO_15_SSE ""
#define QV_ZERO_XMM6_TO_15_AVX ""
#else
#define QV_VECTOR_CLOBBERS                                                                                      \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", \
        "xmm13", "xmm14", "xmm15", "memory"
#define QV_ZERO_XMM6_TO_15_SSE                                                                                  \
    "\n\tpxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\tpxor %%xmm9, %%xmm9"           \
    "\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\tpxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13" \
    "\n\tpxor %%xmm14, %%xmm14\n\tpxor %%xmm15, %%xmm15"
#define QV_ZERO_XMM6_TO_15_AVX                                                                                  \
    "\n\tvpxor %%xmm6, %%xmm6, %%xmm6\n\tvpxor %%xmm7, %%xmm7, %%xmm7\n\tvpxor %%xmm8, %%xmm8, %%xmm8"         \
    "\n\tvpxor %%xmm9, %%xmm9, %%xmm9\n\tvpxor %%xmm10, %%xmm10, %%xmm10\n\tvpxor %%xmm11, %%xmm11, %%xmm11"   \
    "\n\tvpxor %%xmm12, %%xmm12, %%xmm12\n\tvpxor %%xmm13, %%xmm13, %%xmm13\n\tvpxor %%xmm14, %%xmm14, %%xmm14" \
    "\n\tvpxor %%xmm15, %%xmm15, %%xmm15"
#endif

namespace quelvor {

// Legacy SSE: the low 128 bits of every register, all that code without AVX
// ever writes.
[[gnu::always_inline]] inline void wipe_vector_registers_sse() {
    asm volatile(
        "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\tpxor %%xmm3, %%xmm3\n\t"
        "pxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5" QV_ZERO_XMM6_TO_15_SSE
        :
        :
        : QV_VECTOR_CLOBBERS);
}

// For code built with AVX: a VEX-encoded zeroing also clears the upper half
// of the YMM register (and costs nothing, the processor recognises the idiom).
[[gnu::always_inline]] inline void wipe_vector_registers_avx() {
    asm volatile(
        "vpxor %%xmm0, %%xmm0, %%xmm0\n\tvpxor %%xmm1, %%xmm1, %%xmm1\n\tvpxor %%xmm2, %%xmm2, %%xmm2\n\t"
        "vpxor %%xmm3, %%xmm3, %%xmm3\n\tvpxor %%xmm4, %%xmm4, %%xmm4\n\tvpxor %%xmm5, %%xmm5, %%xmm5"
        QV_ZERO_XMM6_TO_15_AVX
        :
        :
        : QV_VECTOR_CLOBBERS);
}

}  // namespace quelvor

#undef QV_VECTOR_CLOBBERS
#undef QV_ZERO_XMM6_TO_15_SSE
#undef QV_ZERO_XMM6_TO_15_AVX

#elif defined(__i386__)

namespace quelvor {

// The eight registers of 32-bit code.
[[gnu::always_inline]] inline void wipe_vector_registers_sse() {
    asm volatile(
        "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\tpxor %%xmm3, %%xmm3\n\t"
        "pxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\tpxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7"
        :
        :
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "memory");
}

}  // namespace quelvor

#else

namespace quelvor {

// Elsewhere the portable engines' registers are left to the compiler.
inline void wipe_vector_registers_sse() {}

}  // namespace quelvor

#endif
