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

/* The run-time library's version: 13000 and "1.30.0" (a static text). */
int velto_version(void);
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

typedef struct {
    int x, y, width, height;
} VeltoRectangle;

/* Rounds a rectangle in layout units outward to whole device units
 * (the result is in device units). */
void velto_extents_to_pixels(VeltoRectangle *inclusive, VeltoRectangle *nearest);

/* --------------------------------------------------------------- matrices */

/* x' = xx * x + xy * y + x0;  y' = yx * x + yy * y + y0 */
typedef struct {
    double xx, xy, yx, yy, x0, y0;
} VeltoMatrix;

#define VELTO_MATRIX_INIT { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 }

GType velto_matrix_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_MATRIX (velto_matrix_get_type())

/* Both accept NULL (copy of NULL is NULL). */
VeltoMatrix *velto_matrix_copy(const VeltoMatrix *matrix);
void velto_matrix_free(VeltoMatrix *matrix);

/* Each of these prepends the operation: the new transform applies first,
 * then the old matrix.  Angles are in degrees, counter-clockwise in a y-up
 * space (clockwise on a y-down page). */
void velto_matrix_translate(VeltoMatrix *matrix, double tx, double ty);
void velto_matrix_scale(VeltoMatrix *matrix, double scale_x, double scale_y);
void velto_matrix_rotate(VeltoMatrix *matrix, double degrees);
/* matrix = matrix * new_matrix (new_matrix applies first). */
void velto_matrix_concat(VeltoMatrix *matrix, const VeltoMatrix *new_matrix);

void velto_matrix_transform_point(const VeltoMatrix *matrix, double *x, double *y);
void velto_matrix_transform_distance(const VeltoMatrix *matrix, double *dx, double *dy);
/* Bounding box of the transformed rectangle, in layout units. */
void velto_matrix_transform_rectangle(const VeltoMatrix *matrix, VeltoRectangle *rect);
/* Bounding box of the transformed rectangle, in whole device units:
 * rect is in device units on input and output. */
void velto_matrix_transform_pixel_rectangle(const VeltoMatrix *matrix, VeltoRectangle *rect);
/* Scale factors of the matrix along x and y (lengths of the transformed unit vectors). */
void velto_matrix_get_font_scale_factors(const VeltoMatrix *matrix, double *xscale, double *yscale);

/* ---------------------------------------------------------------- colours */

typedef struct {
    guint16 red, green, blue;
} VeltoColor;

GType velto_color_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_COLOR (velto_color_get_type())

VeltoColor *velto_color_copy(const VeltoColor *color);
void velto_color_free(VeltoColor *color);
/* An X11/CSS colour name (case-insensitive, blanks ignored) or #rgb,
 * #rrggbb, #rrrgggbbb, #rrrrggggbbbb.  Returns TRUE and fills color
 * (which may be NULL) on success; on failure color is unchanged. */
gboolean velto_color_parse(VeltoColor *color, const char *spec);
/**
 * velto_color_parse_with_alpha:
 * @color: (out) (optional): the colour
 * @alpha: (out) (optional): the alpha widened to 16 bits, 65535 for the
 *   forms without one
 * @spec: (nullable): what velto_color_parse() reads, or #rgba, #rrggbbaa or
 *   #rrrrggggbbbbaaaa (twelve digits are #rrrrggggbbbb)
 *
 * Returns: TRUE on success; on failure color and alpha are unchanged.
 */
gboolean velto_color_parse_with_alpha(VeltoColor *color, guint16 *alpha, const char *spec);
/* "#rrrrggggbbbb": a new text. */
char *velto_color_to_string(const VeltoColor *color);

/* -------------------------------------------------------------- languages */

/* Languages are interned: equal tags give the same pointer, which is never freed. */
typedef struct _VeltoLanguage VeltoLanguage;

GType velto_language_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LANGUAGE (velto_language_get_type())

/* Canonical form: lower case, '_' becomes '-'.  NULL gives NULL. */
VeltoLanguage *velto_language_from_string(const char *language);
/* From LC_ALL, LC_CTYPE, LANG in that order (codeset and modifier dropped);
 * "C" and "POSIX" mean "en-us". */
VeltoLanguage *velto_language_get_default(void);
const char *velto_language_to_string(VeltoLanguage *language);
/* TRUE when language matches one of the ';'/','/' ' separated patterns
 * ("*" matches everything, "en" matches "en-us"). */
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

/* Parses str as a nick of the enumeration type (ASCII case-insensitive) or
 * as a decimal value of it.  On success stores it in *value (may be NULL)
 * and returns TRUE.  On failure, when possible_values is not NULL, stores
 * a new text of all nicks joined by "/" in value order; with warn, also
 * logs a warning. */
gboolean velto_parse_enum(GType type, const char *str, int *value, gboolean warn,
                          char **possible_values);

/* Rotation in radians that the gravity applies to glyphs: south 0,
 * east -pi/2, north pi, west pi/2; auto gives 0. */
double velto_gravity_to_rotation(VeltoGravity gravity);
/* The gravity that keeps glyphs upright under matrix (NULL gives south). */
VeltoGravity velto_gravity_get_for_matrix(const VeltoMatrix *matrix);
/* The gravity a script takes under base_gravity and hint. */
VeltoGravity velto_gravity_get_for_script(VeltoScript script, VeltoGravity base_gravity,
                                          VeltoGravityHint hint);
#define VELTO_GRAVITY_IS_VERTICAL(g) ((g) == VELTO_GRAVITY_EAST || (g) == VELTO_GRAVITY_WEST)

/* ------------------------------------------------------ font descriptions */

typedef struct _VeltoFontDescription VeltoFontDescription;

GType velto_font_description_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_FONT_DESCRIPTION (velto_font_description_get_type())

/* A description with no field set. */
VeltoFontDescription *velto_font_description_new(void);
/* Accepts NULL (gives NULL). */
VeltoFontDescription *velto_font_description_copy(const VeltoFontDescription *desc);
/* Accepts NULL. */
void velto_font_description_free(VeltoFontDescription *desc);
gboolean velto_font_description_equal(const VeltoFontDescription *a, const VeltoFontDescription *b);
guint velto_font_description_hash(const VeltoFontDescription *desc);

/* "[FAMILY-LIST] [STYLE-WORDS] [SIZE] [@VARIATIONS]"; never fails; NULL or
 * "" give an empty description.  VARIATIONS are font variation
 * coordinates, "@axis=value[,axis=value]" ("Inter 12 @wght=650,opsz=14"):
 * four-character axis tags and decimal values; a last word starting with
 * "@" that is not of that form is ignored. */
VeltoFontDescription *velto_font_description_from_string(const char *str);
/* The canonical form (a new text); the empty description gives "". */
char *velto_font_description_to_string(const VeltoFontDescription *desc);

/* family is a comma-separated list; NULL unsets it. */
void velto_font_description_set_family(VeltoFontDescription *desc, const char *family);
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
/* Copies into desc the fields of desc_to_merge that are set there and, when
 * replace_existing is FALSE, not already set in desc. desc_to_merge may be NULL. */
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

/* Applies to the bytes [start_index, end_index) of the text. */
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

/* Every constructor makes an attribute covering the whole text
 * (0 to VELTO_ATTR_INDEX_TO_TEXT_END); set the indices afterwards. */
VeltoAttribute *velto_attr_language_new(VeltoLanguage *language);
VeltoAttribute *velto_attr_family_new(const char *family);
VeltoAttribute *velto_attr_style_new(VeltoStyle style);
VeltoAttribute *velto_attr_weight_new(VeltoWeight weight);
VeltoAttribute *velto_attr_variant_new(VeltoVariant variant);
VeltoAttribute *velto_attr_stretch_new(VeltoStretch stretch);
VeltoAttribute *velto_attr_size_new(int size);
VeltoAttribute *velto_attr_size_new_absolute(int size);
VeltoAttribute *velto_attr_font_desc_new(const VeltoFontDescription *desc);
VeltoAttribute *velto_attr_foreground_new(guint16 red, guint16 green, guint16 blue);
VeltoAttribute *velto_attr_background_new(guint16 red, guint16 green, guint16 blue);
VeltoAttribute *velto_attr_foreground_alpha_new(guint16 alpha);
VeltoAttribute *velto_attr_background_alpha_new(guint16 alpha);
VeltoAttribute *velto_attr_underline_new(VeltoUnderline underline);
VeltoAttribute *velto_attr_underline_color_new(guint16 red, guint16 green, guint16 blue);
VeltoAttribute *velto_attr_strikethrough_new(gboolean strikethrough);
VeltoAttribute *velto_attr_strikethrough_color_new(guint16 red, guint16 green, guint16 blue);
VeltoAttribute *velto_attr_rise_new(int rise);
VeltoAttribute *velto_attr_scale_new(double scale_factor);
VeltoAttribute *velto_attr_letter_spacing_new(int letter_spacing);
VeltoAttribute *velto_attr_fallback_new(gboolean enable_fallback);
VeltoAttribute *velto_attr_gravity_new(VeltoGravity gravity);
VeltoAttribute *velto_attr_gravity_hint_new(VeltoGravityHint hint);
/**
 * velto_attr_font_features_new:
 * @features: OpenType feature settings in HarfBuzz's syntax, separated by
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
VeltoAttribute *velto_attribute_copy(const VeltoAttribute *attr);
void velto_attribute_destroy(VeltoAttribute *attr);
gboolean velto_attribute_equal(const VeltoAttribute *a, const VeltoAttribute *b);

/* A reference-counted list of attributes kept sorted by start index;
 * attributes inserted later win over earlier ones where they overlap. */
typedef struct _VeltoAttrList VeltoAttrList;

GType velto_attr_list_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_ATTR_LIST (velto_attr_list_get_type())

VeltoAttrList *velto_attr_list_new(void);
VeltoAttrList *velto_attr_list_ref(VeltoAttrList *list);
/* Accepts NULL. */
void velto_attr_list_unref(VeltoAttrList *list);
VeltoAttrList *velto_attr_list_copy(VeltoAttrList *list);
/* The list takes ownership of attr.  insert puts it after every attribute
 * with the same start index; insert_before before them. */
void velto_attr_list_insert(VeltoAttrList *list, VeltoAttribute *attr);
void velto_attr_list_insert_before(VeltoAttrList *list, VeltoAttribute *attr);
/* The attributes in list order, lent: valid until the list changes. */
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

/* Parses markup_text (length bytes, -1 for NUL-terminated).  accel_marker
 * is 0 for none.  attr_list, text and accel_char may each be NULL; what
 * they receive is the caller's (velto_attr_list_unref, g_free).  On failure
 * returns FALSE and sets error (whose message names the line, the
 * character and the problem); the out parameters are then untouched. */
gboolean velto_parse_markup(const char *markup_text, int length, gunichar accel_marker,
                            VeltoAttrList **attr_list, char **text, gunichar *accel_char,
                            GError **error);

/* ------------------------------------------------------ log attributes */

/* Entry i describes the position before character i; a text of n
 * characters has n + 1 entries. */
typedef struct {
    guint is_line_break : 1;      /* a line may break before this character */
    guint is_mandatory_break : 1; /* a line must break before this character */
    guint is_char_break : 1;      /* a wrap in char mode may break here */
    guint is_white : 1;           /* the character is white space */
    guint is_cursor_position : 1; /* a grapheme boundary */
    guint is_word_start : 1;
    guint is_word_end : 1;
} VeltoLogAttr;

/* level is the bidi embedding level of the text (0 left to right);
 * attrs_len must be the number of characters plus one. */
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

/* An opaque fontconfig pattern (FcPattern *). */
typedef void (*VeltoSubstituteFunc)(void *pattern, gpointer data);

/* A new context on fontmap (the context keeps a reference to the map). */
VeltoContext *velto_font_map_create_context(VeltoFontMap *fontmap);

/* ------------------------------------------------------------- contexts */

VeltoFontMap *velto_context_get_font_map(VeltoContext *context);
/* Copies matrix; NULL clears it. */
void velto_context_set_matrix(VeltoContext *context, const VeltoMatrix *matrix);
/* NULL when none is set, else the matrix last set (lent). */
const VeltoMatrix *velto_context_get_matrix(VeltoContext *context);
void velto_context_set_base_dir(VeltoContext *context, VeltoDirection direction);
VeltoDirection velto_context_get_base_dir(VeltoContext *context);
void velto_context_set_base_gravity(VeltoContext *context, VeltoGravity gravity);
VeltoGravity velto_context_get_base_gravity(VeltoContext *context);
/* The base gravity with auto resolved from the matrix. */
VeltoGravity velto_context_get_gravity(VeltoContext *context);
void velto_context_set_gravity_hint(VeltoContext *context, VeltoGravityHint hint);
VeltoGravityHint velto_context_get_gravity_hint(VeltoContext *context);
void velto_context_set_language(VeltoContext *context, VeltoLanguage *language);
VeltoLanguage *velto_context_get_language(VeltoContext *context);
/* Copies desc. */
void velto_context_set_font_description(VeltoContext *context, const VeltoFontDescription *desc);
const VeltoFontDescription *velto_context_get_font_description(VeltoContext *context);

/* -------------------------------------------------------------- layouts */

typedef struct {
    VeltoLayout *layout;
    gint start_index;          /* byte offset of the line's text */
    gint length;               /* bytes */
    guint is_paragraph_start : 1;
    guint resolved_dir : 3;    /* VeltoDirection of the line's paragraph */
} VeltoLayoutLine;

typedef struct _VeltoLayoutIter VeltoLayoutIter;

VeltoLayout *velto_layout_new(VeltoContext *context);
VeltoContext *velto_layout_get_context(VeltoLayout *layout);
/* Re-lays the layout out after a change of its context. */
void velto_layout_context_changed(VeltoLayout *layout);

/* length -1: NUL-terminated. Invalid UTF-8 bytes lay out as U+FFFD. */
void velto_layout_set_text(VeltoLayout *layout, const char *text, int length);
const char *velto_layout_get_text(VeltoLayout *layout);
/* Invalid markup lays out as empty text and logs a warning. */
void velto_layout_set_markup(VeltoLayout *layout, const char *markup, int length);
/* Takes a reference; NULL clears. */
void velto_layout_set_attributes(VeltoLayout *layout, VeltoAttrList *attrs);
VeltoAttrList *velto_layout_get_attributes(VeltoLayout *layout);
/* Copies desc; NULL uses the context's. */
void velto_layout_set_font_description(VeltoLayout *layout, const VeltoFontDescription *desc);
/* NULL when none is set (lent). */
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

/* Either may be NULL.  In layout units, the layout's top-left at the origin. */
void velto_layout_get_extents(VeltoLayout *layout, VeltoRectangle *ink_rect,
                              VeltoRectangle *logical_rect);
/* The same rounded to whole device units (velto_extents_to_pixels). */
void velto_layout_get_pixel_extents(VeltoLayout *layout, VeltoRectangle *ink_rect,
                                    VeltoRectangle *logical_rect);
void velto_layout_get_size(VeltoLayout *layout, int *width, int *height);
void velto_layout_get_pixel_size(VeltoLayout *layout, int *width, int *height);
/* Baseline of the first line, from the top of the layout. */
int velto_layout_get_baseline(VeltoLayout *layout);

int velto_layout_get_line_count(VeltoLayout *layout);
/* Lent; NULL when line is out of range. */
VeltoLayoutLine *velto_layout_get_line_readonly(VeltoLayout *layout, int line);
gboolean velto_layout_is_wrapped(VeltoLayout *layout);
gboolean velto_layout_is_ellipsized(VeltoLayout *layout);
int velto_layout_get_unknown_glyphs_count(VeltoLayout *layout);

/* The logical rectangle of the grapheme at byte index, in layout
 * coordinates (width negative for right-to-left). */
void velto_layout_index_to_pos(VeltoLayout *layout, int index, VeltoRectangle *pos);
/* The byte index of the grapheme at (x, y) in layout units; trailing is
 * the number of characters past the grapheme's start when (x, y) is in
 * its trailing half.  FALSE when the point is outside the text (index
 * and trailing are then those of the nearest position). */
gboolean velto_layout_xy_to_index(VeltoLayout *layout, int x, int y, int *index, int *trailing);

/* Extents of a line with its start at x 0 and its baseline at y 0. */
void velto_layout_line_get_extents(VeltoLayoutLine *line, VeltoRectangle *ink_rect,
                                   VeltoRectangle *logical_rect);

GType velto_layout_iter_get_type(void) G_GNUC_CONST;
VeltoLayoutIter *velto_layout_get_iter(VeltoLayout *layout);
VeltoLayoutIter *velto_layout_iter_copy(VeltoLayoutIter *iter);
void velto_layout_iter_free(VeltoLayoutIter *iter);
/* Lent. */
VeltoLayoutLine *velto_layout_iter_get_line_readonly(VeltoLayoutIter *iter);
VeltoLayoutLine *velto_layout_iter_get_line(VeltoLayoutIter *iter);
/* Baseline of the current line from the top of the layout. */
int velto_layout_iter_get_baseline(VeltoLayoutIter *iter);
/* Extents of the current line in layout coordinates. */
void velto_layout_iter_get_line_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                        VeltoRectangle *logical_rect);
gboolean velto_layout_iter_next_line(VeltoLayoutIter *iter);
gboolean velto_layout_iter_at_last_line(VeltoLayoutIter *iter);

/* ------------------------------------------------- configuration, modules */

/* The value of "Group/Key" from the rc files (see the README): a new
 * text, or NULL. */
char *velto_config_key_get(const char *key);
/* <libdir>/velto, or $VELTO_LIBDIR; a static text. */
const char *velto_get_lib_subdirectory(void);
/* <sysconfdir>/velto; a static text. */
const char *velto_get_sysconf_subdirectory(void);
/* Splits on G_SEARCHPATH_SEPARATOR, drops empty entries, expands a
 * leading "~/"; a NULL-terminated vector for g_strfreev. */
char **velto_split_file_list(const char *str);

G_END_DECLS

#endif /* VELTO_H */
