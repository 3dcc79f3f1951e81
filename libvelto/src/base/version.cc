// SPDX-License-Identifier: MIT
// The run-time version of the library.
#include <velto/velto.h>

extern "C" {

int velto_version(void)
{
    return VELTO_VERSION;
}

const char *velto_version_string(void)
{
    return VELTO_VERSION_STRING;
}

} // extern "C"
