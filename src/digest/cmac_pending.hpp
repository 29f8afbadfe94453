// Stand-in for the CMAC branch of the MAC_ exports until CMAC is built.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvor {

// Same arguments as the CMAC dispatcher will take; returns -NOT_SUPPORTED_CODE
// (option not supported) and writes nothing.
std::int32_t cmac_by_option_not_built_yet(std::uint8_t* out, std::int32_t out_len, const void* message,
                                          std::size_t message_len, const void* key, std::size_t key_len,
                                          std::uint32_t options);

}  // namespace quelvor
