// CMAC is not built yet: every CMAC option is reported as not supported.
#include "digest/cmac_pending.hpp"

#include "quelvor.h"

namespace quelvor {

std::int32_t cmac_by_option_not_built_yet(std::uint8_t*, std::int32_t, const void*, std::size_t, const void*,
                                          std::size_t, std::uint32_t) {
    return -NOT_SUPPORTED_CODE;
}

}  // namespace quelvor
