// SPDX-License-Identifier: MIT
/* Includes every public header (as C, and as C++ in a copy) and checks the
 * version constants against the library's. */
#include <velto/velto.h>
#include <velto/velto-cairo.h>
#include <velto/velto-ft2.h>
#include <velto/velto-x.h>
#include <velto/velto-xft.h>

#include <string.h>

int main(void)
{
    VeltoMatrix m = VELTO_MATRIX_INIT;
    VeltoRectangle r = {0, 0, VELTO_SCALE, VELTO_SCALE};
    velto_matrix_transform_rectangle(&m, &r);
    if (velto_version() != VELTO_VERSION ||
        strcmp(velto_version_string(), VELTO_VERSION_STRING) != 0)
        return 1;
    return r.width == VELTO_SCALE ? 0 : 1;
}
