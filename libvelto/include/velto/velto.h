/* Velto: a text layout library.
 *
 * The core interface: units, rectangles, matrices, colours, languages,
 * enumerations, font descriptions, attributes and markup, font maps,
 * contexts, layouts and their lines, and configuration.
 *
 * Lengths are in layout units, VELTO_SCALE per device unit, unless a
 * function says otherwise.  Objects (font maps, contexts, layouts) are
 * GObjects released with g_object_unref().  Boxed values (matrices, font
 * descriptions, iterators, attribute lists) have their own copy and free
 * functions.  A function returning "a new text" gives the caller a string
 * to release with g_free().
 *
 * Threads:
 * - A font map may be shared by any number of threads: contexts made from
 *   it, and layouts of those contexts, may live and draw in different
 *   threads at once, through every binding.  Its caches (fallback lists,
 *   loaded fonts, scaled fonts, glyph images) are bounded, least recently
 *   used first, and guarded by locks held briefly.  Setting a map's
 *   resolution or substitute hook (velto_cairo_font_map_set_resolution,
 *   velto_ft2_font_map_set_resolution, velto_ft2_font_map_set_default_substitute,
 *   velto_xft_set_default_substitute) is configuration: do it before other
 *   threads use the map, and keep a substitute hook free of thread-unsafe
 *   state, since it runs in whichever thread asks for a new font.
 * - A context, a layout, a layout iterator and an attribute list are used
 *   by one thread at a time (a layout reads its context while laying out,
 *   so layouts sharing a context stay in that context's thread).  They may
 *   move between threads when handed over with the usual synchronization.
 *   A context keeps the fallback lists of the last 64 font requests of its
 *   layouts, so that laying out takes no lock of the shared map for them;
 *   drawing threads of the cairo binding keep their last 32 scaled fonts
 *   the same way (without keeping them alive).
 * - Every other function (markup and font description parsing, colours,
 *   languages, enumerations, log attributes, configuration) may be called
 *   from any thread: the library keeps no other shared mutable state.
 * - Drawing targets (cairo_t, FT_Bitmap, XftDraw, X drawables) are the
 *   caller's; X bindings need the usual XInitThreads() for threaded use.
 */
#ifndef VELTO_H
#define VELTO_H

#include <glib-object.h>

G_BEGIN_DECLS

/* ---------------------------------------------------------------- version */

#define VELTO_VERSION_MAJOR 1
#define VELTO_VERSION_MINOR 30
#define VELTO_VERSION_MICRO 0
#define VELTO_VERSION_ENCODE(major, minor, micro) \
    ((major) * 10000 + (minor) * 100 + (micro))
#define VELTO_VERSION \
    VELTO_VERSION_ENCODE(VELTO_VERSION_MAJOR, VELTO_VERSION_MINOR, VELTO_VERSION_MICRO)
#define VELTO_VERSION_STRING "1.30.0"

/**
 * velto_version:
 *
 * Returns: the run-time library's version, major * 10000 + minor * 100 +
 *   micro (13000 for 1.30.0)
 */
int velto_version(void);
/**
 * velto_version_string:
 *
 * Returns: (transfer none): the run-time library's version as a static text, "1.30.0"
 */
const char *velto_version_string(void);

/* ------------------------------------------------------------------ units */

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

/* --------------------------------------------------------------- matrices */

/* x' = xx * x + xy * y + x0;  y' = yx * x + yy * y + y0 */
typedef struct {
    double xx, xy, yx, yy, x0, y0;
} VeltoMatrix;

#define VELTO_MATRIX_INIT { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 }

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

/* ---------------------------------------------------------------- colours */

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

/* -------------------------------------------------------------- languages */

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

/* ----------------------------------------------------------- enumerations */

typedef enum {
    VELTO_ALIGN_LEFT,
    VELTO_ALIGN_CENTER,
    VELTO_ALIGN_RIGHT
} VeltoAlignment;

typedef enum {
    VELTO_WRAP_WORD,
    VELTO_WRAP_CHAR,
    VELTO_WRAP_WORD_CHAR
} VeltoWrapMode;

typedef enum {
    VELTO_ELLIPSIZE_NONE,
    VELTO_ELLIPSIZE_START,
    VELTO_ELLIPSIZE_MIDDLE,
    VELTO_ELLIPSIZE_END
} VeltoEllipsizeMode;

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

typedef enum {
    VELTO_DIRECTION_LTR,
    VELTO_DIRECTION_RTL
} VeltoDirection;

typedef enum {
    VELTO_STYLE_NORMAL,
    VELTO_STYLE_OBLIQUE,
    VELTO_STYLE_ITALIC
} VeltoStyle;

/* Each variant other than normal turns on OpenType features: small-caps
 * smcp, all-small-caps smcp and c2sc, petite-caps pcap, all-petite-caps
 * pcap and c2pc, unicase unic, title-caps titl.  A font without smcp gets
 * small capitals made from its capitals at 0.8 of the size. */
typedef enum {
    VELTO_VARIANT_NORMAL,
    VELTO_VARIANT_SMALL_CAPS,
    VELTO_VARIANT_ALL_SMALL_CAPS,
    VELTO_VARIANT_PETITE_CAPS,
    VELTO_VARIANT_ALL_PETITE_CAPS,
    VELTO_VARIANT_UNICASE,
    VELTO_VARIANT_TITLE_CAPS
} VeltoVariant;

typedef enum {
    VELTO_WEIGHT_THIN = 100,
    VELTO_WEIGHT_ULTRALIGHT = 200,
    VELTO_WEIGHT_LIGHT = 300,
    VELTO_WEIGHT_SEMILIGHT = 350,
    VELTO_WEIGHT_BOOK = 380,
    VELTO_WEIGHT_NORMAL = 400,
    VELTO_WEIGHT_MEDIUM = 500,
    VELTO_WEIGHT_SEMIBOLD = 600,
    VELTO_WEIGHT_BOLD = 700,
    VELTO_WEIGHT_ULTRABOLD = 800,
    VELTO_WEIGHT_HEAVY = 900,
    VELTO_WEIGHT_ULTRAHEAVY = 1000
} VeltoWeight;

typedef enum {
    VELTO_STRETCH_ULTRA_CONDENSED,
    VELTO_STRETCH_EXTRA_CONDENSED,
    VELTO_STRETCH_CONDENSED,
    VELTO_STRETCH_SEMI_CONDENSED,
    VELTO_STRETCH_NORMAL,
    VELTO_STRETCH_SEMI_EXPANDED,
    VELTO_STRETCH_EXPANDED,
    VELTO_STRETCH_EXTRA_EXPANDED,
    VELTO_STRETCH_ULTRA_EXPANDED
} VeltoStretch;

typedef enum {
    VELTO_FONT_MASK_FAMILY = 1 << 0,
    VELTO_FONT_MASK_STYLE = 1 << 1,
    VELTO_FONT_MASK_VARIANT = 1 << 2,
    VELTO_FONT_MASK_WEIGHT = 1 << 3,
    VELTO_FONT_MASK_STRETCH = 1 << 4,
    VELTO_FONT_MASK_SIZE = 1 << 5,
    VELTO_FONT_MASK_GRAVITY = 1 << 6,
    VELTO_FONT_MASK_VARIATIONS = 1 << 7
} VeltoFontMask;

typedef enum {
    VELTO_UNDERLINE_NONE,
    VELTO_UNDERLINE_SINGLE,
    VELTO_UNDERLINE_DOUBLE,
    VELTO_UNDERLINE_LOW,
    VELTO_UNDERLINE_ERROR
} VeltoUnderline;

typedef enum {
    VELTO_OVERLINE_NONE,
    VELTO_OVERLINE_SINGLE
} VeltoOverline;

/* The named values of VELTO_ATTR_BASELINE_SHIFT; every other value is a
 * shift in layout units. */
typedef enum {
    VELTO_BASELINE_SHIFT_SUBSCRIPT = G_MININT,   /* the font's subscript offset down */
    VELTO_BASELINE_SHIFT_NONE = 0,
    VELTO_BASELINE_SHIFT_SUPERSCRIPT = G_MAXINT  /* the font's superscript offset up */
} VeltoBaselineShift;

typedef enum {
    VELTO_FONT_SCALE_NONE,
    VELTO_FONT_SCALE_SUPERSCRIPT,
    VELTO_FONT_SCALE_SUBSCRIPT,
    VELTO_FONT_SCALE_SMALL_CAPS
} VeltoFontScale;

typedef enum {
    VELTO_TEXT_TRANSFORM_NONE,
    VELTO_TEXT_TRANSFORM_LOWERCASE,
    VELTO_TEXT_TRANSFORM_UPPERCASE,
    VELTO_TEXT_TRANSFORM_CAPITALIZE
} VeltoTextTransform;

/* Invisible characters that a span shows. */
typedef enum {
    VELTO_SHOW_NONE = 0,
    VELTO_SHOW_SPACES = 1 << 0,       /* spaces as U+00B7 centred in their advance */
    VELTO_SHOW_LINE_BREAKS = 1 << 1,  /* line and paragraph breaks as U+23CE */
    VELTO_SHOW_IGNORABLES = 1 << 2    /* default-ignorable characters as hex boxes */
} VeltoShowFlags;

/* The values and nicks of GLib's GUnicodeScript. */
typedef GUnicodeScript VeltoScript;

GType velto_alignment_get_type(void) G_GNUC_CONST;
GType velto_wrap_mode_get_type(void) G_GNUC_CONST;
GType velto_ellipsize_mode_get_type(void) G_GNUC_CONST;
GType velto_gravity_get_type(void) G_GNUC_CONST;
GType velto_gravity_hint_get_type(void) G_GNUC_CONST;
GType velto_direction_get_type(void) G_GNUC_CONST;
GType velto_style_get_type(void) G_GNUC_CONST;
GType velto_variant_get_type(void) G_GNUC_CONST;
GType velto_weight_get_type(void) G_GNUC_CONST;
GType velto_stretch_get_type(void) G_GNUC_CONST;
GType velto_font_mask_get_type(void) G_GNUC_CONST;
GType velto_underline_get_type(void) G_GNUC_CONST;
GType velto_script_get_type(void) G_GNUC_CONST;
GType velto_overline_get_type(void) G_GNUC_CONST;
GType velto_baseline_shift_get_type(void) G_GNUC_CONST;
GType velto_font_scale_get_type(void) G_GNUC_CONST;
GType velto_text_transform_get_type(void) G_GNUC_CONST;
GType velto_show_flags_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_ALIGNMENT (velto_alignment_get_type())
#define VELTO_TYPE_WRAP_MODE (velto_wrap_mode_get_type())
#define VELTO_TYPE_ELLIPSIZE_MODE (velto_ellipsize_mode_get_type())
#define VELTO_TYPE_GRAVITY (velto_gravity_get_type())
#define VELTO_TYPE_GRAVITY_HINT (velto_gravity_hint_get_type())
#define VELTO_TYPE_DIRECTION (velto_direction_get_type())
#define VELTO_TYPE_STYLE (velto_style_get_type())
#define VELTO_TYPE_VARIANT (velto_variant_get_type())
#define VELTO_TYPE_WEIGHT (velto_weight_get_type())
#define VELTO_TYPE_STRETCH (velto_stretch_get_type())
#define VELTO_TYPE_FONT_MASK (velto_font_mask_get_type())
#define VELTO_TYPE_UNDERLINE (velto_underline_get_type())
#define VELTO_TYPE_SCRIPT (velto_script_get_type())
#define VELTO_TYPE_OVERLINE (velto_overline_get_type())
#define VELTO_TYPE_BASELINE_SHIFT (velto_baseline_shift_get_type())
#define VELTO_TYPE_FONT_SCALE (velto_font_scale_get_type())
#define VELTO_TYPE_TEXT_TRANSFORM (velto_text_transform_get_type())
#define VELTO_TYPE_SHOW_FLAGS (velto_show_flags_get_type())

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

/* ------------------------------------------------------ font descriptions */

typedef struct _VeltoFontDescription VeltoFontDescription;

GType velto_font_description_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_FONT_DESCRIPTION (velto_font_description_get_type())

/**
 * velto_font_description_new:
 *
 * Returns: (transfer full): a description with no field set, to release
 *   with velto_font_description_free()
 */
VeltoFontDescription *velto_font_description_new(void);
/**
 * velto_font_description_copy:
 * @desc: (nullable): a description
 *
 * Returns: (transfer full) (nullable): a copy, or NULL when @desc is NULL
 */
VeltoFontDescription *velto_font_description_copy(const VeltoFontDescription *desc);
/**
 * velto_font_description_free:
 * @desc: (nullable): a description
 */
void velto_font_description_free(VeltoFontDescription *desc);
gboolean velto_font_description_equal(const VeltoFontDescription *a, const VeltoFontDescription *b);
guint velto_font_description_hash(const VeltoFontDescription *desc);

/**
 * velto_font_description_from_string:
 * @str: (nullable): "[FAMILY-LIST] [STYLE-WORDS] [SIZE] [@VARIATIONS]"
 *
 * Never fails: what cannot be read is left unset; NULL or "" give an
 * empty description.  VARIATIONS are font variation coordinates,
 * "@axis=value[,axis=value]" ("Inter 12 @wght=650,opsz=14"): four-character
 * axis tags and decimal values; a last word starting with "@" that is not
 * of that form is ignored.
 *
 * Returns: (transfer full): a new description
 */
VeltoFontDescription *velto_font_description_from_string(const char *str);
/**
 * velto_font_description_to_string:
 * @desc: a description
 *
 * Returns: (transfer full): the canonical form, a new text; the empty
 *   description gives ""
 */
char *velto_font_description_to_string(const VeltoFontDescription *desc);

/**
 * velto_font_description_set_family:
 * @desc: a description
 * @family: (nullable): a comma-separated list of families; NULL unsets it
 */
void velto_font_description_set_family(VeltoFontDescription *desc, const char *family);
/**
 * velto_font_description_get_family:
 * @desc: a description
 *
 * Returns: (transfer none) (nullable): the family list, or NULL when unset
 */
const char *velto_font_description_get_family(const VeltoFontDescription *desc);
void velto_font_description_set_style(VeltoFontDescription *desc, VeltoStyle style);
VeltoStyle velto_font_description_get_style(const VeltoFontDescription *desc);
void velto_font_description_set_variant(VeltoFontDescription *desc, VeltoVariant variant);
VeltoVariant velto_font_description_get_variant(const VeltoFontDescription *desc);
void velto_font_description_set_weight(VeltoFontDescription *desc, VeltoWeight weight);
VeltoWeight velto_font_description_get_weight(const VeltoFontDescription *desc);
void velto_font_description_set_stretch(VeltoFontDescription *desc, VeltoStretch stretch);
VeltoStretch velto_font_description_get_stretch(const VeltoFontDescription *desc);
/* Size in points * VELTO_SCALE. */
void velto_font_description_set_size(VeltoFontDescription *desc, gint size);
/* Size in device units * VELTO_SCALE. */
void velto_font_description_set_absolute_size(VeltoFontDescription *desc, double size);
gint velto_font_description_get_size(const VeltoFontDescription *desc);
gboolean velto_font_description_get_size_is_absolute(const VeltoFontDescription *desc);
void velto_font_description_set_gravity(VeltoFontDescription *desc, VeltoGravity gravity);
VeltoGravity velto_font_description_get_gravity(const VeltoFontDescription *desc);
/**
 * velto_font_description_set_variations:
 * @desc: a font description
 * @variations: (nullable): "axis=value[,axis=value]" (for example
 *   "wght=650,opsz=14"), four-character axis tags and decimal values
 *
 * Sets the variation coordinates a variable font is used with; they win
 * over the ones the weight, stretch, style and size imply.  NULL or "" unset
 * the field; a text not of that form leaves desc unchanged.  A later value
 * of the same axis replaces an earlier one.  The text is copied.
 */
void velto_font_description_set_variations(VeltoFontDescription *desc, const char *variations);
/**
 * velto_font_description_get_variations:
 * @desc: (nullable): a font description
 *
 * Returns: (nullable) (transfer none): the variations in canonical form
 *   ("wght=650,opsz=14", without the "@"), or NULL when the field is unset.
 *   Lent: valid until desc changes.
 */
const char *velto_font_description_get_variations(const VeltoFontDescription *desc);
VeltoFontMask velto_font_description_get_set_fields(const VeltoFontDescription *desc);
void velto_font_description_unset_fields(VeltoFontDescription *desc, VeltoFontMask to_unset);
/**
 * velto_font_description_merge:
 * @desc: a description
 * @desc_to_merge: (nullable): the description to merge from
 * @replace_existing: whether fields set in @desc are replaced
 *
 * Copies into @desc the fields of @desc_to_merge that are set there and,
 * when @replace_existing is FALSE, not already set in @desc.
 */
void velto_font_description_merge(VeltoFontDescription *desc,
                                  const VeltoFontDescription *desc_to_merge,
                                  gboolean replace_existing);

/* ------------------------------------------------------------- attributes */

typedef enum {
    VELTO_ATTR_INVALID,
    VELTO_ATTR_LANGUAGE,            /* value.language */
    VELTO_ATTR_FAMILY,              /* value.string */
    VELTO_ATTR_STYLE,               /* value.integer: VeltoStyle */
    VELTO_ATTR_WEIGHT,              /* value.integer: VeltoWeight or 100..1000 */
    VELTO_ATTR_VARIANT,             /* value.integer: VeltoVariant */
    VELTO_ATTR_STRETCH,             /* value.integer: VeltoStretch */
    VELTO_ATTR_SIZE,                /* value.integer: points * VELTO_SCALE */
    VELTO_ATTR_ABSOLUTE_SIZE,       /* value.integer: device units * VELTO_SCALE */
    VELTO_ATTR_FONT_DESC,           /* value.font_desc: its set fields apply */
    VELTO_ATTR_FOREGROUND,          /* value.color */
    VELTO_ATTR_BACKGROUND,          /* value.color */
    VELTO_ATTR_FOREGROUND_ALPHA,    /* value.integer: 1..65535 */
    VELTO_ATTR_BACKGROUND_ALPHA,    /* value.integer: 1..65535 */
    VELTO_ATTR_UNDERLINE,           /* value.integer: VeltoUnderline */
    VELTO_ATTR_UNDERLINE_COLOR,     /* value.color */
    VELTO_ATTR_STRIKETHROUGH,       /* value.integer: boolean */
    VELTO_ATTR_STRIKETHROUGH_COLOR, /* value.color */
    VELTO_ATTR_RISE,                /* value.integer: layout units, upward */
    VELTO_ATTR_SCALE,               /* value.real: factor on the size */
    VELTO_ATTR_LETTER_SPACING,      /* value.integer: layout units */
    VELTO_ATTR_FALLBACK,            /* value.integer: boolean */
    VELTO_ATTR_GRAVITY,             /* value.integer: VeltoGravity */
    VELTO_ATTR_GRAVITY_HINT,        /* value.integer: VeltoGravityHint */
    VELTO_ATTR_FONT_FEATURES,       /* value.string: HarfBuzz feature strings, comma-separated */
    VELTO_ATTR_OVERLINE,            /* value.integer: VeltoOverline */
    VELTO_ATTR_OVERLINE_COLOR,      /* value.color */
    VELTO_ATTR_LINE_HEIGHT,         /* value.real: factor on the line height */
    VELTO_ATTR_ABSOLUTE_LINE_HEIGHT, /* value.integer: layout units */
    VELTO_ATTR_BASELINE_SHIFT,      /* value.integer: layout units upward, or
                                     * VELTO_BASELINE_SHIFT_SUPERSCRIPT / _SUBSCRIPT;
                                     * overlapping shifts add up */
    VELTO_ATTR_FONT_SCALE,          /* value.integer: VeltoFontScale */
    VELTO_ATTR_TEXT_TRANSFORM,      /* value.integer: VeltoTextTransform */
    VELTO_ATTR_ALLOW_BREAKS,        /* value.integer: boolean */
    VELTO_ATTR_INSERT_HYPHENS,      /* value.integer: boolean */
    VELTO_ATTR_SHOW                 /* value.integer: VeltoShowFlags */
} VeltoAttrType;

/**
 * VeltoAttribute:
 * @type: what the attribute sets
 * @start_index: first byte of the text it applies to
 * @end_index: the byte after the last it applies to
 *
 * An attribute applying to the bytes [start_index, end_index) of the
 * text.  Attributes are boxed values: copy with velto_attribute_copy(),
 * release with velto_attribute_destroy().
 */
typedef struct {
    VeltoAttrType type;
    guint start_index;
    guint end_index;
    union {
        int integer;
        double real;
        char *string;
        VeltoColor color;
        VeltoLanguage *language;
        VeltoFontDescription *font_desc;
    } value;
} VeltoAttribute;

#define VELTO_ATTR_INDEX_TO_TEXT_END G_MAXUINT

GType velto_attribute_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_ATTRIBUTE (velto_attribute_get_type())

/* Every constructor makes an attribute covering the whole text
 * (0 to VELTO_ATTR_INDEX_TO_TEXT_END); set the indices afterwards. */
/**
 * velto_attr_language_new:
 * @language: (nullable): a language
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_language_new(VeltoLanguage *language);
/**
 * velto_attr_family_new:
 * @family: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_family_new(const char *family);
/**
 * velto_attr_style_new:
 * @style: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_style_new(VeltoStyle style);
/**
 * velto_attr_weight_new:
 * @weight: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_weight_new(VeltoWeight weight);
/**
 * velto_attr_variant_new:
 * @variant: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_variant_new(VeltoVariant variant);
/**
 * velto_attr_stretch_new:
 * @stretch: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_stretch_new(VeltoStretch stretch);
/**
 * velto_attr_size_new:
 * @size: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_size_new(int size);
/**
 * velto_attr_size_new_absolute:
 * @size: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_size_new_absolute(int size);
/**
 * velto_attr_font_desc_new:
 * @desc: a description; its set fields apply
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_font_desc_new(const VeltoFontDescription *desc);
/**
 * velto_attr_foreground_new:
 * @red: the value
 * @green: the value
 * @blue: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_foreground_new(guint16 red, guint16 green, guint16 blue);
/**
 * velto_attr_background_new:
 * @red: the value
 * @green: the value
 * @blue: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_background_new(guint16 red, guint16 green, guint16 blue);
/**
 * velto_attr_foreground_alpha_new:
 * @alpha: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_foreground_alpha_new(guint16 alpha);
/**
 * velto_attr_background_alpha_new:
 * @alpha: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_background_alpha_new(guint16 alpha);
/**
 * velto_attr_underline_new:
 * @underline: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_underline_new(VeltoUnderline underline);
/**
 * velto_attr_underline_color_new:
 * @red: the value
 * @green: the value
 * @blue: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_underline_color_new(guint16 red, guint16 green, guint16 blue);
/**
 * velto_attr_strikethrough_new:
 * @strikethrough: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_strikethrough_new(gboolean strikethrough);
/**
 * velto_attr_strikethrough_color_new:
 * @red: the value
 * @green: the value
 * @blue: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_strikethrough_color_new(guint16 red, guint16 green, guint16 blue);
/**
 * velto_attr_rise_new:
 * @rise: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_rise_new(int rise);
/**
 * velto_attr_scale_new:
 * @scale_factor: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_scale_new(double scale_factor);
/**
 * velto_attr_letter_spacing_new:
 * @letter_spacing: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_letter_spacing_new(int letter_spacing);
/**
 * velto_attr_fallback_new:
 * @enable_fallback: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_fallback_new(gboolean enable_fallback);
/**
 * velto_attr_gravity_new:
 * @gravity: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_gravity_new(VeltoGravity gravity);
/**
 * velto_attr_gravity_hint_new:
 * @hint: the value
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_gravity_hint_new(VeltoGravityHint hint);
/**
 * velto_attr_font_features_new:
 * @features: (nullable): OpenType feature settings in HarfBuzz's syntax, separated by
 *   commas ("smcp", "-liga", "liga=0", "ss01", "cv01=2")
 *
 * An attribute that turns OpenType features on or off for its text.  Where
 * attributes of this type overlap, their settings add up and a later one of
 * the same feature tag wins.  Settings that cannot be read are ignored when
 * the text is laid out (velto_parse_markup() refuses them).
 *
 * Returns: (transfer full): a new attribute (velto_attribute_destroy()); it
 *   copies features (NULL gives no settings).
 */
VeltoAttribute *velto_attr_font_features_new(const char *features);
/**
 * velto_attr_overline_new:
 * @overline: the kind of line
 *
 * A line above the text at the font's ascent, in the foreground colour or
 * that of velto_attr_overline_color_new().
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_overline_new(VeltoOverline overline);
/**
 * velto_attr_overline_color_new:
 * @red: red, 0 to 65535
 * @green: green
 * @blue: blue
 *
 * The colour of overlines.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_overline_color_new(guint16 red, guint16 green, guint16 blue);
/**
 * velto_attr_line_height_new:
 * @factor: a factor on the height of the line
 *
 * The distance from the baseline of a line holding the text to the next
 * baseline is at least factor times the line's height (ascent plus
 * descent); the line's own height stays.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_line_height_new(double factor);
/**
 * velto_attr_line_height_new_absolute:
 * @height: a distance in layout units
 *
 * Like velto_attr_line_height_new() with a distance instead of a factor.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_line_height_new_absolute(int height);
/**
 * velto_attr_baseline_shift_new:
 * @shift: layout units upward, or VELTO_BASELINE_SHIFT_SUPERSCRIPT or
 *   VELTO_BASELINE_SHIFT_SUBSCRIPT
 *
 * Shifts the baseline of the text: by so many layout units, or by the
 * font's own superscript or subscript offset (else a third and a fifth of
 * the em).  Shifts that overlap add up.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_baseline_shift_new(int shift);
/**
 * velto_attr_font_scale_new:
 * @scale: what the size is scaled for
 *
 * Scales the size by the font's superscript or subscript size, or by its
 * x-height over its cap height for small capitals (else by 0.7).
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_font_scale_new(VeltoFontScale scale);
/**
 * velto_attr_text_transform_new:
 * @transform: the case change
 *
 * Changes the case of the text (full Unicode mapping in the text's
 * language) when it is shaped; indices stay those of the text.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_text_transform_new(VeltoTextTransform transform);
/**
 * velto_attr_allow_breaks_new:
 * @allow_breaks: FALSE: no line breaks inside the text
 *
 * Mandatory breaks stay.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_allow_breaks_new(gboolean allow_breaks);
/**
 * velto_attr_insert_hyphens_new:
 * @insert_hyphens: FALSE: no hyphens where lines break inside words
 *
 * Covers both the hyphen after a soft hyphen and the one between letters.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_insert_hyphens_new(gboolean insert_hyphens);
/**
 * velto_attr_show_new:
 * @flags: the invisible characters to draw
 *
 * Draws spaces as U+00B7, line breaks as U+23CE and default-ignorable
 * characters as hex boxes, as flags say.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_show_new(VeltoShowFlags flags);
/**
 * velto_attribute_copy:
 * @attr: (nullable): an attribute
 *
 * Returns: (transfer full) (nullable): a copy (with its own text or font
 *   description), or NULL when @attr is NULL
 */
VeltoAttribute *velto_attribute_copy(const VeltoAttribute *attr);
/**
 * velto_attribute_destroy:
 * @attr: (nullable): an attribute
 */
void velto_attribute_destroy(VeltoAttribute *attr);
/**
 * velto_attribute_equal:
 * @a: (nullable): an attribute
 * @b: (nullable): an attribute
 *
 * Returns: TRUE when both are NULL or have the same type and value (the
 *   ranges are not compared)
 */
gboolean velto_attribute_equal(const VeltoAttribute *a, const VeltoAttribute *b);

/* A reference-counted list of attributes kept sorted by start index;
 * attributes inserted later win over earlier ones where they overlap. */
typedef struct _VeltoAttrList VeltoAttrList;

GType velto_attr_list_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_ATTR_LIST (velto_attr_list_get_type())

/**
 * velto_attr_list_new:
 *
 * Returns: (transfer full): an empty list with one reference
 */
VeltoAttrList *velto_attr_list_new(void);
/**
 * velto_attr_list_ref:
 * @list: (nullable): a list
 *
 * Returns: (transfer full) (nullable): @list, with one more reference
 */
VeltoAttrList *velto_attr_list_ref(VeltoAttrList *list);
/**
 * velto_attr_list_unref:
 * @list: (nullable): a list
 *
 * Drops a reference; the last one frees the list and its attributes.
 */
void velto_attr_list_unref(VeltoAttrList *list);
/**
 * velto_attr_list_copy:
 * @list: (nullable): a list
 *
 * Returns: (transfer full) (nullable): a new list with copies of the
 *   attributes, or NULL when @list is NULL
 */
VeltoAttrList *velto_attr_list_copy(VeltoAttrList *list);
/**
 * velto_attr_list_insert:
 * @list: a list
 * @attr: (transfer full): the attribute, which the list takes over
 *
 * Inserts @attr after every attribute with the same start index.
 */
void velto_attr_list_insert(VeltoAttrList *list, VeltoAttribute *attr);
/**
 * velto_attr_list_insert_before:
 * @list: a list
 * @attr: (transfer full): the attribute, which the list takes over
 *
 * Inserts @attr before every attribute with the same start index.
 */
void velto_attr_list_insert_before(VeltoAttrList *list, VeltoAttribute *attr);
/**
 * velto_attr_list_get_attributes:
 * @list: a list
 * @n_attrs: (out): the number of attributes
 *
 * Returns: (array length=n_attrs) (transfer none): the attributes in list
 *   order, lent: valid until the list changes
 */
const VeltoAttribute *const *velto_attr_list_get_attributes(VeltoAttrList *list, guint *n_attrs);

/* ----------------------------------------------------------------- markup */

#define VELTO_MARKUP_ERROR (velto_markup_error_quark())
GQuark velto_markup_error_quark(void);
typedef enum {
    VELTO_MARKUP_ERROR_INVALID,    /* malformed XML or invalid UTF-8 */
    VELTO_MARKUP_ERROR_UNKNOWN_TAG,
    VELTO_MARKUP_ERROR_UNKNOWN_ATTRIBUTE,
    VELTO_MARKUP_ERROR_BAD_VALUE
} VeltoMarkupError;

/**
 * velto_parse_markup:
 * @markup_text: the markup
 * @length: its length in bytes, -1 for NUL-terminated
 * @accel_marker: the accelerator marker, 0 for none
 * @attr_list: (out) (optional) (transfer full): the attributes, the
 *   caller's (velto_attr_list_unref())
 * @text: (out) (optional) (transfer full): the text without the tags, a new text
 * @accel_char: (out) (optional): the character after the first accelerator
 *   marker, 0 for none
 * @error: the error on failure, whose message names the line, the
 *   character and the problem
 *
 * Parses markup.  On failure the out parameters are untouched.
 *
 * Returns: TRUE on success
 */
gboolean velto_parse_markup(const char *markup_text, int length, gunichar accel_marker,
                            VeltoAttrList **attr_list, char **text, gunichar *accel_char,
                            GError **error);

/* ------------------------------------------------------ log attributes */

/**
 * VeltoLogAttr:
 * @is_line_break: a line may break before this character
 * @is_mandatory_break: a line must break before this character
 * @is_char_break: a wrap in char mode may break here
 * @is_white: the character is white space
 * @is_cursor_position: a grapheme boundary
 * @is_word_start: a word starts here
 * @is_word_end: a word ends here
 *
 * Entry i describes the position before character i; a text of n
 * characters has n + 1 entries.
 */
typedef struct {
    guint is_line_break : 1;      /* a line may break before this character */
    guint is_mandatory_break : 1; /* a line must break before this character */
    guint is_char_break : 1;      /* a wrap in char mode may break here */
    guint is_white : 1;           /* the character is white space */
    guint is_cursor_position : 1; /* a grapheme boundary */
    guint is_word_start : 1;
    guint is_word_end : 1;
} VeltoLogAttr;

/**
 * velto_get_log_attrs:
 * @text: the text
 * @length: its length in bytes, -1 for NUL-terminated
 * @level: the bidi embedding level of the text (0 left to right)
 * @language: (nullable): the language of the text
 * @attrs: (array length=attrs_len): the entries to fill
 * @attrs_len: the number of characters plus one
 */
void velto_get_log_attrs(const char *text, int length, int level, VeltoLanguage *language,
                         VeltoLogAttr *attrs, int attrs_len);

/* ---------------------------------------------------------- font maps */

typedef struct _VeltoFontMap VeltoFontMap;
typedef struct _VeltoContext VeltoContext;
typedef struct _VeltoLayout VeltoLayout;

GType velto_font_map_get_type(void) G_GNUC_CONST;
GType velto_context_get_type(void) G_GNUC_CONST;
GType velto_layout_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_FONT_MAP (velto_font_map_get_type())
#define VELTO_TYPE_CONTEXT (velto_context_get_type())
#define VELTO_TYPE_LAYOUT (velto_layout_get_type())

/**
 * VeltoSubstituteFunc:
 * @pattern: an opaque fontconfig pattern (FcPattern *) to edit
 * @data: (closure): the data given with the function
 *
 * Edits each fontconfig pattern before it is used to choose fonts.
 */
typedef void (*VeltoSubstituteFunc)(void *pattern, gpointer data);

/**
 * velto_font_map_create_context:
 * @fontmap: a font map
 *
 * Returns: (transfer full): a new context on @fontmap (the context keeps a
 *   reference to the map)
 */
VeltoContext *velto_font_map_create_context(VeltoFontMap *fontmap);

/* ------------------------------------------------------------- contexts */

/**
 * velto_context_get_font_map:
 * @context: a context
 *
 * Returns: (transfer none): the context's font map, lent
 */
VeltoFontMap *velto_context_get_font_map(VeltoContext *context);
/**
 * velto_context_set_matrix:
 * @context: a context
 * @matrix: (nullable): the transformation from user space to device space,
 *   copied; NULL clears it
 */
void velto_context_set_matrix(VeltoContext *context, const VeltoMatrix *matrix);
/**
 * velto_context_get_matrix:
 * @context: a context
 *
 * Returns: (transfer none) (nullable): the matrix last set (lent), or NULL
 *   when none is set
 */
const VeltoMatrix *velto_context_get_matrix(VeltoContext *context);
void velto_context_set_base_dir(VeltoContext *context, VeltoDirection direction);
VeltoDirection velto_context_get_base_dir(VeltoContext *context);
void velto_context_set_base_gravity(VeltoContext *context, VeltoGravity gravity);
VeltoGravity velto_context_get_base_gravity(VeltoContext *context);
/* The base gravity with auto resolved from the matrix. */
VeltoGravity velto_context_get_gravity(VeltoContext *context);
void velto_context_set_gravity_hint(VeltoContext *context, VeltoGravityHint hint);
VeltoGravityHint velto_context_get_gravity_hint(VeltoContext *context);
/**
 * velto_context_set_language:
 * @context: a context
 * @language: (nullable): the language; NULL means the default language
 */
void velto_context_set_language(VeltoContext *context, VeltoLanguage *language);
/**
 * velto_context_get_language:
 * @context: a context
 *
 * Returns: (transfer none): the context's language
 */
VeltoLanguage *velto_context_get_language(VeltoContext *context);
/**
 * velto_context_set_font_description:
 * @context: a context
 * @desc: (nullable): the font description, copied; NULL goes back to the default
 */
void velto_context_set_font_description(VeltoContext *context, const VeltoFontDescription *desc);
/**
 * velto_context_get_font_description:
 * @context: a context
 *
 * Returns: (transfer none): the context's font description, lent
 */
const VeltoFontDescription *velto_context_get_font_description(VeltoContext *context);

/* -------------------------------------------------------------- layouts */

/**
 * VeltoLayoutLine:
 * @layout: the layout the line belongs to
 * @start_index: byte offset of the line's text
 * @length: its length in bytes
 * @is_paragraph_start: whether the line starts a paragraph
 * @resolved_dir: the #VeltoDirection of the line's paragraph
 *
 * A line of a layout.  The layout's own lines are lent and valid until
 * the layout changes; velto_layout_line_copy() makes a line of the
 * caller's that keeps its extents.
 */
typedef struct {
    VeltoLayout *layout;
    gint start_index;          /* byte offset of the line's text */
    gint length;               /* bytes */
    guint is_paragraph_start : 1;
    guint resolved_dir : 3;    /* VeltoDirection of the line's paragraph */
} VeltoLayoutLine;

GType velto_layout_line_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LAYOUT_LINE (velto_layout_line_get_type())

/**
 * velto_layout_line_copy:
 * @line: (nullable): a line
 *
 * A line of the caller's that keeps the extents of @line and a reference
 * to its layout, valid after the layout changes.
 *
 * Returns: (transfer full) (nullable): the copy, to release with
 *   velto_layout_line_free(); NULL when @line is NULL
 */
VeltoLayoutLine *velto_layout_line_copy(VeltoLayoutLine *line);
/**
 * velto_layout_line_free:
 * @line: (nullable): a line from velto_layout_line_copy() (never one of a
 *   layout's own lines)
 */
void velto_layout_line_free(VeltoLayoutLine *line);

typedef struct _VeltoLayoutIter VeltoLayoutIter;

/**
 * velto_layout_new:
 * @context: the context to lay out in (the layout keeps a reference)
 *
 * Returns: (transfer full): a new layout with no text
 */
VeltoLayout *velto_layout_new(VeltoContext *context);
/**
 * velto_layout_get_context:
 * @layout: a layout
 *
 * Returns: (transfer none): the layout's context, lent
 */
VeltoContext *velto_layout_get_context(VeltoLayout *layout);
/* Re-lays the layout out after a change of its context. */
void velto_layout_context_changed(VeltoLayout *layout);

/* length -1: NUL-terminated; with a length, a NUL byte is a character that
 * lays out as a hex box.  Invalid UTF-8 bytes lay out as U+FFFD. */
void velto_layout_set_text(VeltoLayout *layout, const char *text, int length);
/* The text as laid out, lent; a NUL that was set in it ends it as a C string. */
const char *velto_layout_get_text(VeltoLayout *layout);
/* Invalid markup lays out as empty text and logs a warning. */
void velto_layout_set_markup(VeltoLayout *layout, const char *markup, int length);
/**
 * velto_layout_set_attributes:
 * @layout: a layout
 * @attrs: (nullable): the attributes (the layout takes a reference); NULL clears them
 */
void velto_layout_set_attributes(VeltoLayout *layout, VeltoAttrList *attrs);
/**
 * velto_layout_get_attributes:
 * @layout: a layout
 *
 * Returns: (transfer none) (nullable): the attributes, lent, or NULL when none are set
 */
VeltoAttrList *velto_layout_get_attributes(VeltoLayout *layout);
/**
 * velto_layout_set_font_description:
 * @layout: a layout
 * @desc: (nullable): the font description, copied; NULL uses the context's
 */
void velto_layout_set_font_description(VeltoLayout *layout, const VeltoFontDescription *desc);
/**
 * velto_layout_get_font_description:
 * @layout: a layout
 *
 * Returns: (transfer none) (nullable): the description set, lent, or NULL when none is set
 */
const VeltoFontDescription *velto_layout_get_font_description(VeltoLayout *layout);

void velto_layout_set_width(VeltoLayout *layout, int width);   /* -1: no wrapping */
int velto_layout_get_width(VeltoLayout *layout);
void velto_layout_set_height(VeltoLayout *layout, int height); /* < 0: lines per paragraph */
int velto_layout_get_height(VeltoLayout *layout);
void velto_layout_set_wrap(VeltoLayout *layout, VeltoWrapMode wrap);
VeltoWrapMode velto_layout_get_wrap(VeltoLayout *layout);
void velto_layout_set_ellipsize(VeltoLayout *layout, VeltoEllipsizeMode ellipsize);
VeltoEllipsizeMode velto_layout_get_ellipsize(VeltoLayout *layout);
void velto_layout_set_indent(VeltoLayout *layout, int indent);
int velto_layout_get_indent(VeltoLayout *layout);
void velto_layout_set_alignment(VeltoLayout *layout, VeltoAlignment alignment);
VeltoAlignment velto_layout_get_alignment(VeltoLayout *layout);
void velto_layout_set_justify(VeltoLayout *layout, gboolean justify);
gboolean velto_layout_get_justify(VeltoLayout *layout);
void velto_layout_set_auto_dir(VeltoLayout *layout, gboolean auto_dir);
gboolean velto_layout_get_auto_dir(VeltoLayout *layout);
void velto_layout_set_single_paragraph_mode(VeltoLayout *layout, gboolean setting);
gboolean velto_layout_get_single_paragraph_mode(VeltoLayout *layout);
/**
 * velto_layout_set_spacing:
 * @layout: a layout
 * @spacing: layout units added between lines; may be negative
 *
 * Moves each next baseline by spacing (0 by default); line heights stay.
 */
void velto_layout_set_spacing(VeltoLayout *layout, int spacing);
/**
 * velto_layout_get_spacing:
 * @layout: a layout
 *
 * Returns: the spacing between lines in layout units.
 */
int velto_layout_get_spacing(VeltoLayout *layout);
/**
 * velto_layout_set_line_spacing:
 * @layout: a layout
 * @factor: the distance between baselines as a factor of each line's
 *   height (ascent plus descent); 0 (the default, also for values that are
 *   not positive) leaves it at the height
 */
void velto_layout_set_line_spacing(VeltoLayout *layout, float factor);
/**
 * velto_layout_get_line_spacing:
 * @layout: a layout
 *
 * Returns: the line spacing factor, 0 when unset.
 */
float velto_layout_get_line_spacing(VeltoLayout *layout);

/**
 * velto_layout_get_extents:
 * @layout: a layout
 * @ink_rect: (out caller-allocates) (optional): the extents of the ink
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * The extents in layout units, the layout's top-left at the origin.
 */
void velto_layout_get_extents(VeltoLayout *layout, VeltoRectangle *ink_rect,
                              VeltoRectangle *logical_rect);
/**
 * velto_layout_get_pixel_extents:
 * @layout: a layout
 * @ink_rect: (out caller-allocates) (optional): the extents of the ink
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * The extents of velto_layout_get_extents() rounded to whole device
 * units (velto_extents_to_pixels()).
 */
void velto_layout_get_pixel_extents(VeltoLayout *layout, VeltoRectangle *ink_rect,
                                    VeltoRectangle *logical_rect);
/**
 * velto_layout_get_size:
 * @layout: a layout
 * @width: (out) (optional): the logical width in layout units
 * @height: (out) (optional): the logical height in layout units
 */
void velto_layout_get_size(VeltoLayout *layout, int *width, int *height);
/**
 * velto_layout_get_pixel_size:
 * @layout: a layout
 * @width: (out) (optional): the logical width in device units
 * @height: (out) (optional): the logical height in device units
 */
void velto_layout_get_pixel_size(VeltoLayout *layout, int *width, int *height);
/* Baseline of the first line, from the top of the layout. */
int velto_layout_get_baseline(VeltoLayout *layout);

int velto_layout_get_line_count(VeltoLayout *layout);
/**
 * velto_layout_get_line_readonly:
 * @layout: a layout
 * @line: the line's number, from 0
 *
 * Returns: (transfer none) (nullable): the line, lent and valid until the
 *   layout changes; NULL when @line is out of range
 */
VeltoLayoutLine *velto_layout_get_line_readonly(VeltoLayout *layout, int line);
gboolean velto_layout_is_wrapped(VeltoLayout *layout);
gboolean velto_layout_is_ellipsized(VeltoLayout *layout);
int velto_layout_get_unknown_glyphs_count(VeltoLayout *layout);

/**
 * velto_layout_index_to_pos:
 * @layout: a layout
 * @index: a byte index of the text
 * @pos: (out caller-allocates): the logical rectangle of the grapheme at
 *   @index, in layout coordinates (width negative for right-to-left)
 */
void velto_layout_index_to_pos(VeltoLayout *layout, int index, VeltoRectangle *pos);
/**
 * velto_layout_xy_to_index:
 * @layout: a layout
 * @x: x in layout units
 * @y: y in layout units
 * @index: (out) (optional): the byte index of the grapheme at (@x, @y)
 * @trailing: (out) (optional): the number of characters past the
 *   grapheme's start when (@x, @y) is in its trailing half, else 0
 *
 * Returns: FALSE when the point is outside the text (@index and
 *   @trailing are then those of the nearest position)
 */
gboolean velto_layout_xy_to_index(VeltoLayout *layout, int x, int y, int *index, int *trailing);

/**
 * velto_layout_line_get_extents:
 * @line: a line
 * @ink_rect: (out caller-allocates) (optional): the extents of the ink
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * Extents of a line with its start at x 0 and its baseline at y 0.
 */
void velto_layout_line_get_extents(VeltoLayoutLine *line, VeltoRectangle *ink_rect,
                                   VeltoRectangle *logical_rect);

GType velto_layout_iter_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LAYOUT_ITER (velto_layout_iter_get_type())
/**
 * velto_layout_get_iter:
 * @layout: a layout
 *
 * Returns: (transfer full): an iterator at the first line (it keeps a
 *   reference to @layout), to release with velto_layout_iter_free()
 */
VeltoLayoutIter *velto_layout_get_iter(VeltoLayout *layout);
/**
 * velto_layout_iter_copy:
 * @iter: (nullable): an iterator
 *
 * Returns: (transfer full) (nullable): a copy at the same line, or NULL when @iter is NULL
 */
VeltoLayoutIter *velto_layout_iter_copy(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_free:
 * @iter: (nullable): an iterator
 */
void velto_layout_iter_free(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_line_readonly:
 * @iter: an iterator
 *
 * Returns: (transfer none) (nullable): the current line, lent
 */
VeltoLayoutLine *velto_layout_iter_get_line_readonly(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_line:
 * @iter: an iterator
 *
 * Returns: (transfer none) (nullable): the current line, lent
 */
VeltoLayoutLine *velto_layout_iter_get_line(VeltoLayoutIter *iter);
/* Baseline of the current line from the top of the layout. */
int velto_layout_iter_get_baseline(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_line_extents:
 * @iter: an iterator
 * @ink_rect: (out caller-allocates) (optional): the extents of the ink
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * Extents of the current line in layout coordinates.
 */
void velto_layout_iter_get_line_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                        VeltoRectangle *logical_rect);
gboolean velto_layout_iter_next_line(VeltoLayoutIter *iter);
gboolean velto_layout_iter_at_last_line(VeltoLayoutIter *iter);

/* ------------------------------------------------- configuration, modules */

/**
 * velto_config_key_get:
 * @key: "Group/Key"
 *
 * Returns: (transfer full) (nullable): the value of @key from the rc
 *   files (see the README), a new text, or NULL
 */
char *velto_config_key_get(const char *key);
/**
 * velto_get_lib_subdirectory:
 *
 * Returns: (transfer none): <libdir>/velto, or $VELTO_LIBDIR; a static text
 */
const char *velto_get_lib_subdirectory(void);
/**
 * velto_get_sysconf_subdirectory:
 *
 * Returns: (transfer none): <sysconfdir>/velto; a static text
 */
const char *velto_get_sysconf_subdirectory(void);
/**
 * velto_split_file_list:
 * @str: directories joined by G_SEARCHPATH_SEPARATOR
 *
 * Splits on G_SEARCHPATH_SEPARATOR, drops empty entries, expands a
 * leading "~/".
 *
 * Returns: (transfer full) (array zero-terminated=1): a NULL-terminated
 *   vector for g_strfreev()
 */
char **velto_split_file_list(const char *str);

G_END_DECLS

#endif /* VELTO_H */
