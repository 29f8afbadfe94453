// Compiles the public header as C++98 (no noexcept there): the build fails if
// it does not compile. A program that declares its own pointer to an export
// gets the same type the header gives.
#include "quelvor.h"

typedef int32_t (*ErrorLookup)(char *, int32_t, int32_t);

int quelvor_header_cxx98_probe() {
    ErrorLookup lookup = &API_ErrorLookup;
    return lookup(0, 0, 0) + API_ErrorCode();
}
