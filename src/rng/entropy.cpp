#include "rng/entropy.hpp"

namespace quelvor {

void entropy_stir_not_built_yet(int) {}

}  // namespace quelvor
