// Entropy stirs. The accumulator is not built yet: the stir is an empty step
// that keeps its place in the call frames.
#pragma once

namespace quelvor {

// n even: the fast stir; n odd: the full stir. Does nothing until the
// entropy accumulator is built.
void entropy_stir_not_built_yet(int n);
inline void entropy_stir(int n) { entropy_stir_not_built_yet(n); }

}  // namespace quelvor
