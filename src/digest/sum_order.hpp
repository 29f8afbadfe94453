// Keeps the compiler from regrouping a sum. The digest rounds add their terms
// in the order that makes the chain from one step to the next shortest (the
// terms known early first, the one computed last at the end); left alone, the
// optimiser may regroup them and lengthen that chain. settled(x) is x, emits
// no instruction, and hides from the optimiser what the value was made of.
#pragma once
#include <type_traits>

namespace quelvor {

template <typename T>
[[gnu::always_inline]] inline T settled(T x) {
    static_assert(std::is_unsigned_v<T>);
    __asm__("" : "+r"(x));
    return x;
}

}  // namespace quelvor
