// The vector registers a called function must hand back as it found them
// (the build puts this directory on the include path): none in the x86-64
// System V convention, so a routine that held keys in them must zero all.
#pragma once

#define QV_CALLEE_SAVED_XMM6_TO_XMM15 0
