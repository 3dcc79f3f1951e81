// SPDX-License-Identifier: MIT
// Gravity: how glyphs turn relative to the line and the page.
#include <velto/velto.h>

#include <cmath>

namespace velto {

// Scripts whose glyphs stand upright in vertical text.
static bool is_upright_script(VeltoScript script)
{
    switch (script) {
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_HANGUL:
    case G_UNICODE_SCRIPT_BOPOMOFO:
    case G_UNICODE_SCRIPT_YI: return true;
    default: return false;
    }
}

} // namespace velto

using namespace velto;

extern "C" {

double velto_gravity_to_rotation(VeltoGravity gravity)
{
    switch (gravity) {
    case VELTO_GRAVITY_EAST: return -G_PI_2;
    case VELTO_GRAVITY_NORTH: return G_PI;
    case VELTO_GRAVITY_WEST: return G_PI_2;
    default: return 0.0;
    }
}

VeltoGravity velto_gravity_get_for_matrix(const VeltoMatrix *matrix)
{
    if (!matrix)
        return VELTO_GRAVITY_SOUTH;
    // Where the layout's downward axis points on the page decides which
    // side of the line the glyphs' feet must face to stand upright.
    double x = matrix->xy, y = matrix->yy;
    if (std::fabs(x) > std::fabs(y))
        return x < 0 ? VELTO_GRAVITY_EAST : VELTO_GRAVITY_WEST;
    return y < 0 ? VELTO_GRAVITY_NORTH : VELTO_GRAVITY_SOUTH;
}

VeltoGravity velto_gravity_get_for_script(VeltoScript script, VeltoGravity base_gravity,
                                          VeltoGravityHint hint)
{
    if (base_gravity == VELTO_GRAVITY_AUTO || (int) base_gravity < 0 ||
        (int) base_gravity > VELTO_GRAVITY_AUTO)
        base_gravity = VELTO_GRAVITY_SOUTH;
    if (hint == VELTO_GRAVITY_HINT_STRONG)
        return base_gravity;
    VeltoGravity g = is_upright_script(script) ? base_gravity : VELTO_GRAVITY_SOUTH;
    if (hint == VELTO_GRAVITY_HINT_LINE && g == VELTO_GRAVITY_NORTH)
        return VELTO_GRAVITY_SOUTH;
    return g;
}

} // extern "C"
