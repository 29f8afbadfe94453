/* Compiles the public header as strict C99: the build fails if it is not. */
#include "quelvor.h"

int quelvor_header_c99_probe(void) { return API_ErrorLookup(0, 0, 0) + API_ErrorCode(); }
