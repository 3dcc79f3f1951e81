/* SPDX-License-Identifier: MIT */
/* Velto gravity: which way glyphs face, for vertical text and rotations. */
#ifndef VELTO_GRAVITY_H
#define VELTO_GRAVITY_H

#include <velto/velto-types.h>

G_BEGIN_DECLS

/**
 * VeltoGravity:
 * @VELTO_GRAVITY_SOUTH: glyphs stand upright (the bottoms face south)
 * @VELTO_GRAVITY_EAST: glyphs are turned a quarter counter-clockwise (bottoms face east)
 * @VELTO_GRAVITY_NORTH: glyphs are upside down
 * @VELTO_GRAVITY_WEST: glyphs are turned a quarter clockwise (bottoms face west)
 * @VELTO_GRAVITY_AUTO: the gravity follows the context's matrix
 *
 * Which way the bottoms of glyphs face: east and west give vertical text.
 */
typedef enum {
    VELTO_GRAVITY_SOUTH,
    VELTO_GRAVITY_EAST,
    VELTO_GRAVITY_NORTH,
    VELTO_GRAVITY_WEST,
    VELTO_GRAVITY_AUTO
} VeltoGravity;

/**
 * VeltoGravityHint:
 * @VELTO_GRAVITY_HINT_NATURAL: each script takes the orientation natural to it in vertical text
 * @VELTO_GRAVITY_HINT_STRONG: every script takes the base gravity
 * @VELTO_GRAVITY_HINT_LINE: like natural, with scripts that lie on their side turned the way of the line
 *
 * How scripts take the base gravity in vertical text.
 */
typedef enum {
    VELTO_GRAVITY_HINT_NATURAL,
    VELTO_GRAVITY_HINT_STRONG,
    VELTO_GRAVITY_HINT_LINE
} VeltoGravityHint;

GType velto_gravity_get_type(void) G_GNUC_CONST;
GType velto_gravity_hint_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_GRAVITY (velto_gravity_get_type())
#define VELTO_TYPE_GRAVITY_HINT (velto_gravity_hint_get_type())

/* Rotation in radians that the gravity applies to glyphs: south 0,
 * east -pi/2, north pi, west pi/2; auto gives 0. */
/**
 * velto_gravity_to_rotation:
 * @gravity: a gravity
 *
 * The rotation the gravity applies to glyphs, in radians: south 0,
 * east -π/2, north π, west π/2; auto 0.
 *
 * Returns: the rotation in radians
 */
double velto_gravity_to_rotation(VeltoGravity gravity);
/**
 * velto_gravity_get_for_matrix:
 * @matrix: (nullable): a matrix (NULL gives south)
 *
 * The gravity that makes text drawn with @matrix stand upright.
 *
 * Returns: the gravity that keeps glyphs upright under @matrix
 */
VeltoGravity velto_gravity_get_for_matrix(const VeltoMatrix *matrix);
/* The gravity a script takes under base_gravity and hint. */
/**
 * velto_gravity_get_for_script:
 * @script: a script
 * @base_gravity: the base gravity of the text
 * @hint: how the script takes the base gravity
 *
 * The gravity a script takes under a base gravity and a hint.
 *
 * Returns: the script's gravity
 */
VeltoGravity velto_gravity_get_for_script(VeltoScript script, VeltoGravity base_gravity,
                                          VeltoGravityHint hint);
/**
 * VELTO_GRAVITY_IS_VERTICAL:
 * @g: a #VeltoGravity
 *
 * Whether the gravity makes vertical text: east or west.
 */
#define VELTO_GRAVITY_IS_VERTICAL(g) ((g) == VELTO_GRAVITY_EAST || (g) == VELTO_GRAVITY_WEST)

G_END_DECLS

#endif /* VELTO_GRAVITY_H */
