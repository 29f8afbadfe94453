/* The public header on its own, compiled as each C and C++ standard by each
   compiler at hand, every warning an error. */
#include "quelvor.h"

int quelvor_header_probe(void) {
    char text[64];
    return API_ErrorLookup(text, (int32_t)sizeof text - 1, BAD_PARAM_ERROR) + API_ErrorCode() + QUELVOR_VERSION_NUMBER;
}
