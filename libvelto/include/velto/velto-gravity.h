/* SPDX-License-Identifier: MIT */
/* Velto gravity: which way glyphs face, for vertical text and rotations. */
#ifndef VELTO_GRAVITY_H
#define VELTO_GRAVITY_H

#include <velto/velto-types.h>

G_BEGIN_DECLS

typedef enum {
    VELTO_GRAVITY_SOUTH,
    VELTO_GRAVITY_EAST,
    VELTO_GRAVITY_NORTH,
    VELTO_GRAVITY_WEST,
    VELTO_GRAVITY_AUTO
} VeltoGravity;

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
double velto_gravity_to_rotation(VeltoGravity gravity);
/**
 * velto_gravity_get_for_matrix:
 * @matrix: (nullable): a matrix (NULL gives south)
 *
 * Returns: the gravity that keeps glyphs upright under @matrix
 */
VeltoGravity velto_gravity_get_for_matrix(const VeltoMatrix *matrix);
/* The gravity a script takes under base_gravity and hint. */
VeltoGravity velto_gravity_get_for_script(VeltoScript script, VeltoGravity base_gravity,
                                          VeltoGravityHint hint);
#define VELTO_GRAVITY_IS_VERTICAL(g) ((g) == VELTO_GRAVITY_EAST || (g) == VELTO_GRAVITY_WEST)

G_END_DECLS

#endif /* VELTO_GRAVITY_H */
