/* SPDX-License-Identifier: MIT */
/* Velto value types: layout units and rectangles, matrices, colours,
 * languages, directions and scripts, enumerations by name, and the
 * object types that the other headers refer to.
 */
#ifndef VELTO_TYPES_H
#define VELTO_TYPES_H

#include <glib-object.h>

G_BEGIN_DECLS

/* ---------------------------------------------------------------- units */

#define VELTO_SCALE 1024
/* Layout units to whole device units, rounding to nearest. */
#define VELTO_PIXELS(d) (((int) (d) + 512) >> 10)
#define VELTO_PIXELS_FLOOR(d) (((int) (d)) >> 10)
#define VELTO_PIXELS_CEIL(d) (((int) (d) + 1023) >> 10)
#define VELTO_UNITS_ROUND(d) (((d) + (VELTO_SCALE >> 1)) & ~(VELTO_SCALE - 1))

int velto_units_from_double(double d);
double velto_units_to_double(int i);

/**
 * VeltoRectangle:
 * @x: left edge
 * @y: top edge
 * @width: width
 * @height: height
 *
 * A rectangle, in layout units unless a function says otherwise.
 */
typedef struct {
    int x, y, width, height;
} VeltoRectangle;

GType velto_rectangle_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_RECTANGLE (velto_rectangle_get_type())

/**
 * velto_extents_to_pixels:
 * @inclusive: (inout) (nullable): a rectangle in layout units, rounded
 *   outward to whole device units (an ink rectangle)
 * @nearest: (inout) (nullable): a rectangle in layout units whose edges are
 *   rounded to the nearest device unit (a logical rectangle)
 *
 * Converts rectangles in layout units to device units in place.
 */
void velto_extents_to_pixels(VeltoRectangle *inclusive, VeltoRectangle *nearest);

/* ------------------------------------------------------------- matrices */

/* x' = xx * x + xy * y + x0;  y' = yx * x + yy * y + y0 */
typedef struct {
    double xx, xy, yx, yy, x0, y0;
} VeltoMatrix;

#define VELTO_MATRIX_INIT                                                                          \
    {                                                                                              \
        1.0, 0.0, 0.0, 1.0, 0.0, 0.0                                                               \
    }

GType velto_matrix_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_MATRIX (velto_matrix_get_type())

/**
 * velto_matrix_copy:
 * @matrix: (nullable): a matrix
 *
 * Returns: (transfer full) (nullable): a copy of @matrix to release with
 *   velto_matrix_free(), or NULL when @matrix is NULL
 */
VeltoMatrix *velto_matrix_copy(const VeltoMatrix *matrix);
/**
 * velto_matrix_free:
 * @matrix: (nullable): a matrix from velto_matrix_copy()
 */
void velto_matrix_free(VeltoMatrix *matrix);

/* Each of these prepends the operation: the new transform applies first,
 * then the old matrix.  Angles are in degrees, counter-clockwise in a y-up
 * space (clockwise on a y-down page). */
void velto_matrix_translate(VeltoMatrix *matrix, double tx, double ty);
void velto_matrix_scale(VeltoMatrix *matrix, double scale_x, double scale_y);
void velto_matrix_rotate(VeltoMatrix *matrix, double degrees);
/* matrix = matrix * new_matrix (new_matrix applies first). */
void velto_matrix_concat(VeltoMatrix *matrix, const VeltoMatrix *new_matrix);

/**
 * velto_matrix_transform_point:
 * @matrix: (nullable): a matrix (NULL leaves the point as it is)
 * @x: (inout): x of the point
 * @y: (inout): y of the point
 */
void velto_matrix_transform_point(const VeltoMatrix *matrix, double *x, double *y);
/**
 * velto_matrix_transform_distance:
 * @matrix: (nullable): a matrix (NULL leaves the distance as it is)
 * @dx: (inout): x of the distance
 * @dy: (inout): y of the distance
 *
 * Transforms a distance: the translation does not apply.
 */
void velto_matrix_transform_distance(const VeltoMatrix *matrix, double *dx, double *dy);
/**
 * velto_matrix_transform_rectangle:
 * @matrix: (nullable): a matrix (NULL leaves the rectangle as it is)
 * @rect: (inout) (nullable): a rectangle in layout units
 *
 * Replaces @rect by the bounding box of the transformed rectangle, in layout units.
 */
void velto_matrix_transform_rectangle(const VeltoMatrix *matrix, VeltoRectangle *rect);
/**
 * velto_matrix_transform_pixel_rectangle:
 * @matrix: (nullable): a matrix (NULL leaves the rectangle as it is)
 * @rect: (inout) (nullable): a rectangle in device units
 *
 * Replaces @rect by the bounding box of the transformed rectangle, in
 * whole device units.
 */
void velto_matrix_transform_pixel_rectangle(const VeltoMatrix *matrix, VeltoRectangle *rect);
/**
 * velto_matrix_get_font_scale_factors:
 * @matrix: (nullable): a matrix (NULL: the identity)
 * @xscale: (out) (optional): the scale factor along x
 * @yscale: (out) (optional): the scale factor along y
 *
 * The scale factors of the matrix along x and y: the lengths of the
 * transformed unit vectors.
 */
void velto_matrix_get_font_scale_factors(const VeltoMatrix *matrix, double *xscale, double *yscale);

/* -------------------------------------------------------------- colours */

typedef struct {
    guint16 red, green, blue;
} VeltoColor;

GType velto_color_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_COLOR (velto_color_get_type())

/**
 * velto_color_copy:
 * @color: (nullable): a colour
 *
 * Returns: (transfer full) (nullable): a copy to release with
 *   velto_color_free(), or NULL when @color is NULL
 */
VeltoColor *velto_color_copy(const VeltoColor *color);
/**
 * velto_color_free:
 * @color: (nullable): a colour from velto_color_copy()
 */
void velto_color_free(VeltoColor *color);
/**
 * velto_color_parse:
 * @color: (out caller-allocates) (optional): the colour read
 * @spec: an X11/CSS colour name (case-insensitive, blanks ignored) or
 *   #rgb, #rrggbb, #rrrgggbbb, #rrrrggggbbbb
 *
 * Returns: TRUE when @spec is a colour; on failure @color is unchanged
 */
gboolean velto_color_parse(VeltoColor *color, const char *spec);
/**
 * velto_color_parse_with_alpha:
 * @color: (out caller-allocates) (optional): the colour
 * @alpha: (out) (optional): the alpha widened to 16 bits, 65535 for the
 *   forms without one
 * @spec: (nullable): what velto_color_parse() reads, or #rgba, #rrggbbaa or
 *   #rrrrggggbbbbaaaa (twelve digits are #rrrrggggbbbb)
 *
 * Returns: TRUE on success; on failure color and alpha are unchanged.
 */
gboolean velto_color_parse_with_alpha(VeltoColor *color, guint16 *alpha, const char *spec);
/**
 * velto_color_to_string:
 * @color: a colour
 *
 * Returns: (transfer full): "#rrrrggggbbbb", a new text
 */
char *velto_color_to_string(const VeltoColor *color);

/* ------------------------------------------------------------ languages */

/* Languages are interned: equal tags give the same pointer, which is never freed. */
typedef struct _VeltoLanguage VeltoLanguage;

GType velto_language_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LANGUAGE (velto_language_get_type())

/**
 * velto_language_from_string:
 * @language: (nullable): a language tag such as "en_US" or "ja"
 *
 * Returns: (transfer none) (nullable): the interned language of the
 *   canonical form of the tag (lower case, '_' becomes '-'); NULL for NULL
 */
VeltoLanguage *velto_language_from_string(const char *language);
/**
 * velto_language_get_default:
 *
 * The language of the locale, from LC_ALL, LC_CTYPE, LANG in that order
 * (codeset and modifier dropped); "C" and "POSIX" mean "en-us".
 *
 * Returns: (transfer none): an interned language
 */
VeltoLanguage *velto_language_get_default(void);
/**
 * velto_language_to_string:
 * @language: (nullable): a language
 *
 * Returns: (transfer none) (nullable): the canonical tag, valid for the
 *   process's lifetime; NULL for NULL
 */
const char *velto_language_to_string(VeltoLanguage *language);
/**
 * velto_language_matches:
 * @language: (nullable): a language (NULL matches only "*")
 * @range_list: patterns separated by ';', ',' or ' '
 *
 * Returns: TRUE when @language matches one of the patterns ("*" matches
 *   everything, "en" matches "en-us")
 */
gboolean velto_language_matches(VeltoLanguage *language, const char *range_list);

/* ----------------------------------------------------------- directions */

typedef enum {
    VELTO_DIRECTION_LTR,
    VELTO_DIRECTION_RTL
} VeltoDirection;

/* The values and nicks of GLib's GUnicodeScript. */
typedef GUnicodeScript VeltoScript;

GType velto_direction_get_type(void) G_GNUC_CONST;
GType velto_script_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_DIRECTION (velto_direction_get_type())
#define VELTO_TYPE_SCRIPT (velto_script_get_type())

/* --------------------------------------------------------- enumerations */

/**
 * velto_parse_enum:
 * @type: an enumeration or flags type
 * @str: (nullable): a nick of @type (ASCII case-insensitive) or a decimal value of it
 * @value: (out) (optional): the value read
 * @warn: whether a failure also logs a warning
 * @possible_values: (out) (optional) (nullable) (transfer full): on
 *   failure, a new text of all nicks joined by "/" in value order
 *
 * Returns: TRUE when @str names a value of @type
 */
gboolean velto_parse_enum(GType type, const char *str, int *value, gboolean warn,
                          char **possible_values);

/* -------------------------------------------------------------- objects */

/* The GObject types of velto-fontmap.h, velto-context.h and velto-layout.h. */
typedef struct _VeltoFontMap VeltoFontMap;
typedef struct _VeltoContext VeltoContext;
typedef struct _VeltoLayout VeltoLayout;

G_END_DECLS

#endif /* VELTO_TYPES_H */
