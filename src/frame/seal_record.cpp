// The seal record itself. This file is compiled once per library: the shared
// library's record awaits the post-link step, the static library's says that
// its code is not sealed (QUELVOR_SEAL_STATE). It sits in writable data, so
// that it never falls inside the code it describes, whatever the linker's
// segment layout.
#include <cstring>

#include "frame/seal.hpp"

#ifndef QUELVOR_SEAL_STATE
#error "QUELVOR_SEAL_STATE selects the record of the library being built"
#endif

namespace quelvor {

namespace {

[[gnu::section(".qvseal"), gnu::used]] SealRecord g_seal = {
    {'Q', 'V', 'S', 'E', 'A', 'L', '0', '1'}, QUELVOR_SEAL_STATE, 0, 0, {}};

}  // namespace

SealRecord seal_record() {
    SealRecord copy;
    const volatile unsigned char* from = reinterpret_cast<const volatile unsigned char*>(&g_seal);
    unsigned char* to = reinterpret_cast<unsigned char*>(&copy);
    for (std::size_t i = 0; i < sizeof copy; ++i) to[i] = from[i];
    return copy;
}

}  // namespace quelvor
