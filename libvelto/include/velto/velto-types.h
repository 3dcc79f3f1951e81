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

/**
 * VELTO_SCALE:
 *
 * The layout units in a device unit: lengths and positions of layouts are
 * in 1/1024 of a pixel (or of a point, for vector output).
 */
#define VELTO_SCALE 1024
/**
 * VELTO_PIXELS:
 * @d: a length in layout units
 *
 * Converts layout units to whole device units, rounding to the nearest.
 */
/**
 * VELTO_PIXELS_FLOOR:
 * @d: a length in layout units
 *
 * Converts layout units to whole device units, rounding down.
 */
/**
 * VELTO_PIXELS_CEIL:
 * @d: a length in layout units
 *
 * Converts layout units to whole device units, rounding up.
 */
/**
 * VELTO_UNITS_ROUND:
 * @d: a length in layout units
 *
 * Rounds a length in layout units to a whole number of device units
 * (a multiple of %VELTO_SCALE), to the nearest.
 */
/* Layout units to whole device units, rounding to nearest. */
#define VELTO_PIXELS(d) (((int) (d) + 512) >> 10)
#define VELTO_PIXELS_FLOOR(d) (((int) (d)) >> 10)
#define VELTO_PIXELS_CEIL(d) (((int) (d) + 1023) >> 10)
#define VELTO_UNITS_ROUND(d) (((d) + (VELTO_SCALE >> 1)) & ~(VELTO_SCALE - 1))

/**
 * velto_units_from_double:
 * @d: a length in device units
 *
 * Converts a length in device units to layout units (1/%VELTO_SCALE of a
 * device unit), rounding to the nearest.
 *
 * Returns: the length in layout units
 */
int velto_units_from_double(double d);
/**
 * velto_units_to_double:
 * @i: a length in layout units
 *
 * Converts a length in layout units to device units.
 *
 * Returns: the length in device units
 */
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

/**
 * VeltoMatrix:
 * @xx: x of the transformed unit x vector
 * @xy: x of the transformed unit y vector
 * @yx: y of the transformed unit x vector
 * @yy: y of the transformed unit y vector
 * @x0: the translation along x
 * @y0: the translation along y
 *
 * An affine transform: x' = xx * x + xy * y + x0, y' = yx * x + yy * y + y0.
 * %VELTO_MATRIX_INIT is the identity.
 */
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
 * Copies a matrix.
 *
 * Returns: (transfer full) (nullable): a copy of @matrix to release with
 *   velto_matrix_free(), or NULL when @matrix is NULL
 */
VeltoMatrix *velto_matrix_copy(const VeltoMatrix *matrix);
/**
 * velto_matrix_free:
 * @matrix: (nullable): a matrix from velto_matrix_copy()
 *
 * Frees a matrix made by velto_matrix_copy().
 */
void velto_matrix_free(VeltoMatrix *matrix);

/* Each of these prepends the operation: the new transform applies first,
 * then the old matrix.  Angles are in degrees, counter-clockwise in a y-up
 * space (clockwise on a y-down page). */
/**
 * velto_matrix_translate:
 * @matrix: a matrix
 * @tx: the translation along x
 * @ty: the translation along y
 *
 * Prepends a translation: it applies before the matrix.
 */
void velto_matrix_translate(VeltoMatrix *matrix, double tx, double ty);
/**
 * velto_matrix_scale:
 * @matrix: a matrix
 * @scale_x: the factor along x
 * @scale_y: the factor along y
 *
 * Prepends a scaling: it applies before the matrix.
 */
void velto_matrix_scale(VeltoMatrix *matrix, double scale_x, double scale_y);
/**
 * velto_matrix_rotate:
 * @matrix: a matrix
 * @degrees: the angle, counter-clockwise in a y-up space (clockwise on a y-down page)
 *
 * Prepends a rotation: it applies before the matrix.
 */
void velto_matrix_rotate(VeltoMatrix *matrix, double degrees);
/* matrix = matrix * new_matrix (new_matrix applies first). */
/**
 * velto_matrix_concat:
 * @matrix: a matrix
 * @new_matrix: the transform to apply first
 *
 * Sets @matrix to @matrix × @new_matrix: @new_matrix applies first, then the old @matrix.
 */
void velto_matrix_concat(VeltoMatrix *matrix, const VeltoMatrix *new_matrix);

/**
 * velto_matrix_transform_point:
 * @matrix: (nullable): a matrix (NULL leaves the point as it is)
 * @x: (inout): x of the point
 * @y: (inout): y of the point
 *
 * Transforms a point by the matrix.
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

/**
 * VeltoColor:
 * @red: the red channel, from 0 to 65535
 * @green: the green channel, from 0 to 65535
 * @blue: the blue channel, from 0 to 65535
 *
 * A colour of sixteen bits a channel.
 */
typedef struct {
    guint16 red, green, blue;
} VeltoColor;

GType velto_color_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_COLOR (velto_color_get_type())

/**
 * velto_color_copy:
 * @color: (nullable): a colour
 *
 * Copies a colour.
 *
 * Returns: (transfer full) (nullable): a copy to release with
 *   velto_color_free(), or NULL when @color is NULL
 */
VeltoColor *velto_color_copy(const VeltoColor *color);
/**
 * velto_color_free:
 * @color: (nullable): a colour from velto_color_copy()
 *
 * Frees a colour made by velto_color_copy().
 */
void velto_color_free(VeltoColor *color);
/**
 * velto_color_parse:
 * @color: (out caller-allocates) (optional): the colour read
 * @spec: an X11/CSS colour name (case-insensitive, blanks ignored) or
 *   #rgb, #rrggbb, #rrrgggbbb, #rrrrggggbbbb
 *
 * Reads a colour from its name or its hexadecimal form.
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
 * Reads a colour and its alpha from its name or its hexadecimal form.
 *
 * Returns: TRUE on success; on failure color and alpha are unchanged.
 */
gboolean velto_color_parse_with_alpha(VeltoColor *color, guint16 *alpha, const char *spec);
/**
 * velto_color_to_string:
 * @color: a colour
 *
 * The colour in hexadecimal form, sixteen bits a channel.
 *
 * Returns: (transfer full): "#rrrrggggbbbb", a new text
 */
char *velto_color_to_string(const VeltoColor *color);

/* ------------------------------------------------------------ languages */

/**
 * VeltoLanguage:
 *
 * A language, as velto_language_from_string() gives it for a tag.
 * Languages are interned: equal tags give the same pointer, which is
 * never freed.
 */
/* Languages are interned: equal tags give the same pointer, which is never freed. */
typedef struct _VeltoLanguage VeltoLanguage;

GType velto_language_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LANGUAGE (velto_language_get_type())

/**
 * velto_language_from_string:
 * @language: (nullable): a language tag such as "en_US" or "ja"
 *
 * The language of a tag.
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
 * The tag of a language.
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
 * Whether a language matches one of a list of language ranges.
 *
 * Returns: TRUE when @language matches one of the patterns ("*" matches
 *   everything, "en" matches "en-us")
 */
gboolean velto_language_matches(VeltoLanguage *language, const char *range_list);

/* ----------------------------------------------------------- directions */

/**
 * VeltoDirection:
 * @VELTO_DIRECTION_LTR: left to right
 * @VELTO_DIRECTION_RTL: right to left
 *
 * The base direction of a paragraph, or the resolved direction of a line.
 */
typedef enum {
    VELTO_DIRECTION_LTR,
    VELTO_DIRECTION_RTL
} VeltoDirection;

/**
 * VeltoScript:
 * @VELTO_SCRIPT_INVALID_CODE: not a script (a code point that is not assigned)
 * @VELTO_SCRIPT_COMMON: characters of many scripts (punctuation, digits, symbols)
 * @VELTO_SCRIPT_INHERITED: marks that take the script of the character before them
 * @VELTO_SCRIPT_ARABIC: the Arabic script
 * @VELTO_SCRIPT_ARMENIAN: the Armenian script
 * @VELTO_SCRIPT_BENGALI: the Bengali script
 * @VELTO_SCRIPT_BOPOMOFO: the Bopomofo script
 * @VELTO_SCRIPT_CHEROKEE: the Cherokee script
 * @VELTO_SCRIPT_COPTIC: the Coptic script
 * @VELTO_SCRIPT_CYRILLIC: the Cyrillic script
 * @VELTO_SCRIPT_DESERET: the Deseret script
 * @VELTO_SCRIPT_DEVANAGARI: the Devanagari script
 * @VELTO_SCRIPT_ETHIOPIC: the Ethiopic script
 * @VELTO_SCRIPT_GEORGIAN: the Georgian script
 * @VELTO_SCRIPT_GOTHIC: the Gothic script
 * @VELTO_SCRIPT_GREEK: the Greek script
 * @VELTO_SCRIPT_GUJARATI: the Gujarati script
 * @VELTO_SCRIPT_GURMUKHI: the Gurmukhi script
 * @VELTO_SCRIPT_HAN: the Han script
 * @VELTO_SCRIPT_HANGUL: the Hangul script
 * @VELTO_SCRIPT_HEBREW: the Hebrew script
 * @VELTO_SCRIPT_HIRAGANA: the Hiragana script
 * @VELTO_SCRIPT_KANNADA: the Kannada script
 * @VELTO_SCRIPT_KATAKANA: the Katakana script
 * @VELTO_SCRIPT_KHMER: the Khmer script
 * @VELTO_SCRIPT_LAO: the Lao script
 * @VELTO_SCRIPT_LATIN: the Latin script
 * @VELTO_SCRIPT_MALAYALAM: the Malayalam script
 * @VELTO_SCRIPT_MONGOLIAN: the Mongolian script
 * @VELTO_SCRIPT_MYANMAR: the Myanmar script
 * @VELTO_SCRIPT_OGHAM: the Ogham script
 * @VELTO_SCRIPT_OLD_ITALIC: the Old Italic script
 * @VELTO_SCRIPT_ORIYA: the Oriya script
 * @VELTO_SCRIPT_RUNIC: the Runic script
 * @VELTO_SCRIPT_SINHALA: the Sinhala script
 * @VELTO_SCRIPT_SYRIAC: the Syriac script
 * @VELTO_SCRIPT_TAMIL: the Tamil script
 * @VELTO_SCRIPT_TELUGU: the Telugu script
 * @VELTO_SCRIPT_THAANA: the Thaana script
 * @VELTO_SCRIPT_THAI: the Thai script
 * @VELTO_SCRIPT_TIBETAN: the Tibetan script
 * @VELTO_SCRIPT_CANADIAN_ABORIGINAL: the Canadian Aboriginal script
 * @VELTO_SCRIPT_YI: the Yi script
 * @VELTO_SCRIPT_TAGALOG: the Tagalog script
 * @VELTO_SCRIPT_HANUNOO: the Hanunoo script
 * @VELTO_SCRIPT_BUHID: the Buhid script
 * @VELTO_SCRIPT_TAGBANWA: the Tagbanwa script
 * @VELTO_SCRIPT_BRAILLE: the Braille script
 * @VELTO_SCRIPT_CYPRIOT: the Cypriot script
 * @VELTO_SCRIPT_LIMBU: the Limbu script
 * @VELTO_SCRIPT_OSMANYA: the Osmanya script
 * @VELTO_SCRIPT_SHAVIAN: the Shavian script
 * @VELTO_SCRIPT_LINEAR_B: the Linear B script
 * @VELTO_SCRIPT_TAI_LE: the Tai Le script
 * @VELTO_SCRIPT_UGARITIC: the Ugaritic script
 * @VELTO_SCRIPT_NEW_TAI_LUE: the New Tai Lue script
 * @VELTO_SCRIPT_BUGINESE: the Buginese script
 * @VELTO_SCRIPT_GLAGOLITIC: the Glagolitic script
 * @VELTO_SCRIPT_TIFINAGH: the Tifinagh script
 * @VELTO_SCRIPT_SYLOTI_NAGRI: the Syloti Nagri script
 * @VELTO_SCRIPT_OLD_PERSIAN: the Old Persian script
 * @VELTO_SCRIPT_KHAROSHTHI: the Kharoshthi script
 * @VELTO_SCRIPT_UNKNOWN: a script not known to this version
 * @VELTO_SCRIPT_BALINESE: the Balinese script
 * @VELTO_SCRIPT_CUNEIFORM: the Cuneiform script
 * @VELTO_SCRIPT_PHOENICIAN: the Phoenician script
 * @VELTO_SCRIPT_PHAGS_PA: the Phags Pa script
 * @VELTO_SCRIPT_NKO: the Nko script
 * @VELTO_SCRIPT_KAYAH_LI: the Kayah Li script
 * @VELTO_SCRIPT_LEPCHA: the Lepcha script
 * @VELTO_SCRIPT_REJANG: the Rejang script
 * @VELTO_SCRIPT_SUNDANESE: the Sundanese script
 * @VELTO_SCRIPT_SAURASHTRA: the Saurashtra script
 * @VELTO_SCRIPT_CHAM: the Cham script
 * @VELTO_SCRIPT_OL_CHIKI: the Ol Chiki script
 * @VELTO_SCRIPT_VAI: the Vai script
 * @VELTO_SCRIPT_CARIAN: the Carian script
 * @VELTO_SCRIPT_LYCIAN: the Lycian script
 * @VELTO_SCRIPT_LYDIAN: the Lydian script
 * @VELTO_SCRIPT_AVESTAN: the Avestan script
 * @VELTO_SCRIPT_BAMUM: the Bamum script
 * @VELTO_SCRIPT_EGYPTIAN_HIEROGLYPHS: the Egyptian Hieroglyphs script
 * @VELTO_SCRIPT_IMPERIAL_ARAMAIC: the Imperial Aramaic script
 * @VELTO_SCRIPT_INSCRIPTIONAL_PAHLAVI: the Inscriptional Pahlavi script
 * @VELTO_SCRIPT_INSCRIPTIONAL_PARTHIAN: the Inscriptional Parthian script
 * @VELTO_SCRIPT_JAVANESE: the Javanese script
 * @VELTO_SCRIPT_KAITHI: the Kaithi script
 * @VELTO_SCRIPT_LISU: the Lisu script
 * @VELTO_SCRIPT_MEETEI_MAYEK: the Meetei Mayek script
 * @VELTO_SCRIPT_OLD_SOUTH_ARABIAN: the Old South Arabian script
 * @VELTO_SCRIPT_OLD_TURKIC: the Old Turkic script
 * @VELTO_SCRIPT_SAMARITAN: the Samaritan script
 * @VELTO_SCRIPT_TAI_THAM: the Tai Tham script
 * @VELTO_SCRIPT_TAI_VIET: the Tai Viet script
 * @VELTO_SCRIPT_BATAK: the Batak script
 * @VELTO_SCRIPT_BRAHMI: the Brahmi script
 * @VELTO_SCRIPT_MANDAIC: the Mandaic script
 * @VELTO_SCRIPT_CHAKMA: the Chakma script
 * @VELTO_SCRIPT_MEROITIC_CURSIVE: the Meroitic Cursive script
 * @VELTO_SCRIPT_MEROITIC_HIEROGLYPHS: the Meroitic Hieroglyphs script
 * @VELTO_SCRIPT_MIAO: the Miao script
 * @VELTO_SCRIPT_SHARADA: the Sharada script
 * @VELTO_SCRIPT_SORA_SOMPENG: the Sora Sompeng script
 * @VELTO_SCRIPT_TAKRI: the Takri script
 * @VELTO_SCRIPT_BASSA_VAH: the Bassa Vah script
 * @VELTO_SCRIPT_CAUCASIAN_ALBANIAN: the Caucasian Albanian script
 * @VELTO_SCRIPT_DUPLOYAN: the Duployan script
 * @VELTO_SCRIPT_ELBASAN: the Elbasan script
 * @VELTO_SCRIPT_GRANTHA: the Grantha script
 * @VELTO_SCRIPT_KHOJKI: the Khojki script
 * @VELTO_SCRIPT_KHUDAWADI: the Khudawadi script
 * @VELTO_SCRIPT_LINEAR_A: the Linear A script
 * @VELTO_SCRIPT_MAHAJANI: the Mahajani script
 * @VELTO_SCRIPT_MANICHAEAN: the Manichaean script
 * @VELTO_SCRIPT_MENDE_KIKAKUI: the Mende Kikakui script
 * @VELTO_SCRIPT_MODI: the Modi script
 * @VELTO_SCRIPT_MRO: the Mro script
 * @VELTO_SCRIPT_NABATAEAN: the Nabataean script
 * @VELTO_SCRIPT_OLD_NORTH_ARABIAN: the Old North Arabian script
 * @VELTO_SCRIPT_OLD_PERMIC: the Old Permic script
 * @VELTO_SCRIPT_PAHAWH_HMONG: the Pahawh Hmong script
 * @VELTO_SCRIPT_PALMYRENE: the Palmyrene script
 * @VELTO_SCRIPT_PAU_CIN_HAU: the Pau Cin Hau script
 * @VELTO_SCRIPT_PSALTER_PAHLAVI: the Psalter Pahlavi script
 * @VELTO_SCRIPT_SIDDHAM: the Siddham script
 * @VELTO_SCRIPT_TIRHUTA: the Tirhuta script
 * @VELTO_SCRIPT_WARANG_CITI: the Warang Citi script
 * @VELTO_SCRIPT_AHOM: the Ahom script
 * @VELTO_SCRIPT_ANATOLIAN_HIEROGLYPHS: the Anatolian Hieroglyphs script
 * @VELTO_SCRIPT_HATRAN: the Hatran script
 * @VELTO_SCRIPT_MULTANI: the Multani script
 * @VELTO_SCRIPT_OLD_HUNGARIAN: the Old Hungarian script
 * @VELTO_SCRIPT_SIGNWRITING: the Signwriting script
 * @VELTO_SCRIPT_ADLAM: the Adlam script
 * @VELTO_SCRIPT_BHAIKSUKI: the Bhaiksuki script
 * @VELTO_SCRIPT_MARCHEN: the Marchen script
 * @VELTO_SCRIPT_NEWA: the Newa script
 * @VELTO_SCRIPT_OSAGE: the Osage script
 * @VELTO_SCRIPT_TANGUT: the Tangut script
 * @VELTO_SCRIPT_MASARAM_GONDI: the Masaram Gondi script
 * @VELTO_SCRIPT_NUSHU: the Nushu script
 * @VELTO_SCRIPT_SOYOMBO: the Soyombo script
 * @VELTO_SCRIPT_ZANABAZAR_SQUARE: the Zanabazar Square script
 * @VELTO_SCRIPT_DOGRA: the Dogra script
 * @VELTO_SCRIPT_GUNJALA_GONDI: the Gunjala Gondi script
 * @VELTO_SCRIPT_HANIFI_ROHINGYA: the Hanifi Rohingya script
 * @VELTO_SCRIPT_MAKASAR: the Makasar script
 * @VELTO_SCRIPT_MEDEFAIDRIN: the Medefaidrin script
 * @VELTO_SCRIPT_OLD_SOGDIAN: the Old Sogdian script
 * @VELTO_SCRIPT_SOGDIAN: the Sogdian script
 * @VELTO_SCRIPT_ELYMAIC: the Elymaic script
 * @VELTO_SCRIPT_NANDINAGARI: the Nandinagari script
 * @VELTO_SCRIPT_NYIAKENG_PUACHUE_HMONG: the Nyiakeng Puachue Hmong script
 * @VELTO_SCRIPT_WANCHO: the Wancho script
 * @VELTO_SCRIPT_CHORASMIAN: the Chorasmian script
 * @VELTO_SCRIPT_DIVES_AKURU: the Dives Akuru script
 * @VELTO_SCRIPT_KHITAN_SMALL_SCRIPT: the Khitan Small Script script
 * @VELTO_SCRIPT_YEZIDI: the Yezidi script
 * @VELTO_SCRIPT_CYPRO_MINOAN: the Cypro Minoan script
 * @VELTO_SCRIPT_OLD_UYGHUR: the Old Uyghur script
 * @VELTO_SCRIPT_TANGSA: the Tangsa script
 * @VELTO_SCRIPT_TOTO: the Toto script
 * @VELTO_SCRIPT_VITHKUQI: the Vithkuqi script
 * @VELTO_SCRIPT_MATH: the Math script
 * @VELTO_SCRIPT_KAWI: the Kawi script
 * @VELTO_SCRIPT_NAG_MUNDARI: the Nag Mundari script
 *
 * The scripts of Unicode, with the values and nicks of GLib's #GUnicodeScript
 * (`invalid-code` -1, `common` 0, `inherited` 1, `arabic` 2, ...).
 */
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
 * Reads a value of an enumeration or flags type from its nick or its number.
 *
 * Returns: TRUE when @str names a value of @type
 */
gboolean velto_parse_enum(GType type, const char *str, int *value, gboolean warn,
                          char **possible_values);

/* -------------------------------------------------------------- objects */

/**
 * VeltoFontMap:
 *
 * The fonts of a rendering binding (fontconfig's, through FreeType),
 * which makes the contexts that lay text out in them.
 */
/**
 * VeltoContext:
 *
 * What layouts share: a font map, the default font, language, base
 * direction, gravity and transform.
 */
/**
 * VeltoLayout:
 *
 * A text laid out in paragraphs and lines, with its attributes and
 * settings (width, wrapping, ellipsizing, alignment, ...).
 */
/* The GObject types of velto-fontmap.h, velto-context.h and velto-layout.h. */
typedef struct _VeltoFontMap VeltoFontMap;
typedef struct _VeltoContext VeltoContext;
typedef struct _VeltoLayout VeltoLayout;

G_END_DECLS

#endif /* VELTO_TYPES_H */
