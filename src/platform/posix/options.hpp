// The options file's parser, for the options reader and its tests.
#pragma once
#include <cstddef>

#include "platform/platform.hpp"

namespace quelvor::platform {

// Parses settings text of "Name=value" lines into *out (defaults first).
void options_parse(const char* text, std::size_t n, Options* out);

}  // namespace quelvor::platform
