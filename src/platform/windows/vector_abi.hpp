// The vector registers a called function must hand back as it found them
// (the build puts this directory on the include path): in the 64-bit Windows
// convention xmm6-xmm15, whose low 128 bits a function that uses them saves
// on entry and puts back on return (with AVX by VEX loads, which clear the
// upper halves). Keys a routine held there are gone once it returns; only
// xmm0-xmm5 (and their upper halves) can keep them.
#pragma once

#define QV_CALLEE_SAVED_XMM6_TO_XMM15 1
