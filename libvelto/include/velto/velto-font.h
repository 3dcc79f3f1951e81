/* SPDX-License-Identifier: MIT */
/* Velto font descriptions and the style, variant, weight and stretch values
 * they hold.
 */
#ifndef VELTO_FONT_H
#define VELTO_FONT_H

#include <velto/velto-types.h>
#include <velto/velto-gravity.h>

G_BEGIN_DECLS

/**
 * VeltoStyle:
 * @VELTO_STYLE_NORMAL: upright
 * @VELTO_STYLE_OBLIQUE: slanted
 * @VELTO_STYLE_ITALIC: italic
 *
 * The slant of a font.
 */
typedef enum {
    VELTO_STYLE_NORMAL,
    VELTO_STYLE_OBLIQUE,
    VELTO_STYLE_ITALIC
} VeltoStyle;

/* Each variant other than normal turns on OpenType features: small-caps
 * smcp, all-small-caps smcp and c2sc, petite-caps pcap, all-petite-caps
 * pcap and c2pc, unicase unic, title-caps titl.  A font without smcp gets
 * small capitals made from its capitals at 0.8 of the size. */
/**
 * VeltoVariant:
 * @VELTO_VARIANT_NORMAL: no capitals variant
 * @VELTO_VARIANT_SMALL_CAPS: lower-case letters as small capitals (smcp)
 * @VELTO_VARIANT_ALL_SMALL_CAPS: every letter as a small capital (smcp and c2sc)
 * @VELTO_VARIANT_PETITE_CAPS: lower-case letters as petite capitals (pcap)
 * @VELTO_VARIANT_ALL_PETITE_CAPS: every letter as a petite capital (pcap and c2pc)
 * @VELTO_VARIANT_UNICASE: capitals and lower-case letters at one height (unic)
 * @VELTO_VARIANT_TITLE_CAPS: capitals for titles (titl)
 *
 * The capitals variants of a font: each but normal turns on the OpenType
 * features named.  A font without smcp gets small capitals made from its
 * capitals at 0.8 of the size.
 */
typedef enum {
    VELTO_VARIANT_NORMAL,
    VELTO_VARIANT_SMALL_CAPS,
    VELTO_VARIANT_ALL_SMALL_CAPS,
    VELTO_VARIANT_PETITE_CAPS,
    VELTO_VARIANT_ALL_PETITE_CAPS,
    VELTO_VARIANT_UNICASE,
    VELTO_VARIANT_TITLE_CAPS
} VeltoVariant;

/**
 * VeltoWeight:
 * @VELTO_WEIGHT_THIN: 100
 * @VELTO_WEIGHT_ULTRALIGHT: 200
 * @VELTO_WEIGHT_LIGHT: 300
 * @VELTO_WEIGHT_SEMILIGHT: 350
 * @VELTO_WEIGHT_BOOK: 380
 * @VELTO_WEIGHT_NORMAL: 400, the regular weight
 * @VELTO_WEIGHT_MEDIUM: 500
 * @VELTO_WEIGHT_SEMIBOLD: 600
 * @VELTO_WEIGHT_BOLD: 700
 * @VELTO_WEIGHT_ULTRABOLD: 800
 * @VELTO_WEIGHT_HEAVY: 900
 * @VELTO_WEIGHT_ULTRAHEAVY: 1000
 *
 * Named weights of a font; any number from 100 to 1000 is a weight too.
 */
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

/**
 * VeltoStretch:
 * @VELTO_STRETCH_ULTRA_CONDENSED: the narrowest
 * @VELTO_STRETCH_EXTRA_CONDENSED: narrower than condensed
 * @VELTO_STRETCH_CONDENSED: condensed
 * @VELTO_STRETCH_SEMI_CONDENSED: a little narrower than normal
 * @VELTO_STRETCH_NORMAL: the normal width
 * @VELTO_STRETCH_SEMI_EXPANDED: a little wider than normal
 * @VELTO_STRETCH_EXPANDED: expanded
 * @VELTO_STRETCH_EXTRA_EXPANDED: wider than expanded
 * @VELTO_STRETCH_ULTRA_EXPANDED: the widest
 *
 * The width of a font's letters.
 */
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

/**
 * VeltoFontMask:
 * @VELTO_FONT_MASK_FAMILY: the family list
 * @VELTO_FONT_MASK_STYLE: the style
 * @VELTO_FONT_MASK_VARIANT: the variant
 * @VELTO_FONT_MASK_WEIGHT: the weight
 * @VELTO_FONT_MASK_STRETCH: the stretch
 * @VELTO_FONT_MASK_SIZE: the size
 * @VELTO_FONT_MASK_GRAVITY: the gravity
 * @VELTO_FONT_MASK_VARIATIONS: the variation coordinates
 *
 * The fields of a font description, as bits: which are set, or which to unset.
 */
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

GType velto_style_get_type(void) G_GNUC_CONST;
GType velto_variant_get_type(void) G_GNUC_CONST;
GType velto_weight_get_type(void) G_GNUC_CONST;
GType velto_stretch_get_type(void) G_GNUC_CONST;
GType velto_font_mask_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_STYLE (velto_style_get_type())
#define VELTO_TYPE_VARIANT (velto_variant_get_type())
#define VELTO_TYPE_WEIGHT (velto_weight_get_type())
#define VELTO_TYPE_STRETCH (velto_stretch_get_type())
#define VELTO_TYPE_FONT_MASK (velto_font_mask_get_type())

/**
 * VeltoFontDescription:
 *
 * A description of a font to look for: a family list, style, variant,
 * weight, stretch, size, gravity and variation coordinates, each set or
 * not.  Its text form is read by velto_font_description_from_string().
 */
typedef struct _VeltoFontDescription VeltoFontDescription;

GType velto_font_description_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_FONT_DESCRIPTION (velto_font_description_get_type())

/**
 * velto_font_description_new:
 *
 * A font description with no field set.
 *
 * Returns: (transfer full): a description with no field set, to release
 *   with velto_font_description_free()
 */
VeltoFontDescription *velto_font_description_new(void);
/**
 * velto_font_description_copy:
 * @desc: (nullable): a description
 *
 * Copies a font description.
 *
 * Returns: (transfer full) (nullable): a copy, or NULL when @desc is NULL
 */
VeltoFontDescription *velto_font_description_copy(const VeltoFontDescription *desc);
/**
 * velto_font_description_free:
 * @desc: (nullable): a description
 *
 * Frees a font description.
 */
void velto_font_description_free(VeltoFontDescription *desc);
/**
 * velto_font_description_equal:
 * @a: a font description
 * @b: another
 *
 * Whether two font descriptions set the same fields to the same values
 * (families compare ASCII case-insensitively).
 *
 * Returns: %TRUE when they are equal
 */
gboolean velto_font_description_equal(const VeltoFontDescription *a, const VeltoFontDescription *b);
/**
 * velto_font_description_hash:
 * @desc: a font description
 *
 * A hash of the font description, equal for equal descriptions.
 *
 * Returns: the hash
 */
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
 * The description in the form velto_font_description_from_string() reads.
 *
 * Returns: (transfer full): the canonical form, a new text; the empty
 *   description gives ""
 */
char *velto_font_description_to_string(const VeltoFontDescription *desc);

/**
 * velto_font_description_set_family:
 * @desc: a description
 * @family: (nullable): a comma-separated list of families; NULL unsets it
 *
 * Sets the family list: names separated by commas, tried in order.
 */
void velto_font_description_set_family(VeltoFontDescription *desc, const char *family);
/**
 * velto_font_description_get_family:
 * @desc: a description
 *
 * The family list of the description.
 *
 * Returns: (transfer none) (nullable): the family list, or NULL when unset
 */
const char *velto_font_description_get_family(const VeltoFontDescription *desc);
/**
 * velto_font_description_set_style:
 * @desc: a font description
 * @style: the style
 *
 * Sets the style.
 */
void velto_font_description_set_style(VeltoFontDescription *desc, VeltoStyle style);
/**
 * velto_font_description_get_style:
 * @desc: a font description
 *
 * The style, %VELTO_STYLE_NORMAL when unset.
 *
 * Returns: the style
 */
VeltoStyle velto_font_description_get_style(const VeltoFontDescription *desc);
/**
 * velto_font_description_set_variant:
 * @desc: a font description
 * @variant: the variant
 *
 * Sets the capitals variant.
 */
void velto_font_description_set_variant(VeltoFontDescription *desc, VeltoVariant variant);
/**
 * velto_font_description_get_variant:
 * @desc: a font description
 *
 * The variant, %VELTO_VARIANT_NORMAL when unset.
 *
 * Returns: the variant
 */
VeltoVariant velto_font_description_get_variant(const VeltoFontDescription *desc);
/**
 * velto_font_description_set_weight:
 * @desc: a font description
 * @weight: a weight from 100 to 1000
 *
 * Sets the weight.
 */
void velto_font_description_set_weight(VeltoFontDescription *desc, VeltoWeight weight);
/**
 * velto_font_description_get_weight:
 * @desc: a font description
 *
 * The weight, %VELTO_WEIGHT_NORMAL when unset.
 *
 * Returns: the weight
 */
VeltoWeight velto_font_description_get_weight(const VeltoFontDescription *desc);
/**
 * velto_font_description_set_stretch:
 * @desc: a font description
 * @stretch: the stretch
 *
 * Sets the stretch.
 */
void velto_font_description_set_stretch(VeltoFontDescription *desc, VeltoStretch stretch);
/**
 * velto_font_description_get_stretch:
 * @desc: a font description
 *
 * The stretch, %VELTO_STRETCH_NORMAL when unset.
 *
 * Returns: the stretch
 */
VeltoStretch velto_font_description_get_stretch(const VeltoFontDescription *desc);
/* Size in points * VELTO_SCALE. */
/**
 * velto_font_description_set_size:
 * @desc: a font description
 * @size: the size in points times %VELTO_SCALE
 *
 * Sets the size in points, scaled by the resolution when drawn.
 */
void velto_font_description_set_size(VeltoFontDescription *desc, gint size);
/* Size in device units * VELTO_SCALE. */
/**
 * velto_font_description_set_absolute_size:
 * @desc: a font description
 * @size: the size in device units times %VELTO_SCALE
 *
 * Sets the size in device units, whatever the resolution.
 */
void velto_font_description_set_absolute_size(VeltoFontDescription *desc, double size);
/**
 * velto_font_description_get_size:
 * @desc: a font description
 *
 * The size, in points or device units (see velto_font_description_get_size_is_absolute()) times %VELTO_SCALE; 0 when unset.
 *
 * Returns: the size
 */
gint velto_font_description_get_size(const VeltoFontDescription *desc);
/**
 * velto_font_description_get_size_is_absolute:
 * @desc: a font description
 *
 * Whether the size is in device units rather than points.
 *
 * Returns: %TRUE for an absolute size
 */
gboolean velto_font_description_get_size_is_absolute(const VeltoFontDescription *desc);
/**
 * velto_font_description_set_gravity:
 * @desc: a font description
 * @gravity: the gravity
 *
 * Sets the gravity of the font's glyphs.
 */
void velto_font_description_set_gravity(VeltoFontDescription *desc, VeltoGravity gravity);
/**
 * velto_font_description_get_gravity:
 * @desc: a font description
 *
 * The gravity, %VELTO_GRAVITY_SOUTH when unset.
 *
 * Returns: the gravity
 */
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
 * The variation coordinates set with velto_font_description_set_variations().
 *
 * Returns: (nullable) (transfer none): the variations in canonical form
 *   ("wght=650,opsz=14", without the "@"), or NULL when the field is unset.
 *   Lent: valid until desc changes.
 */
const char *velto_font_description_get_variations(const VeltoFontDescription *desc);
/**
 * velto_font_description_get_set_fields:
 * @desc: a font description
 *
 * Which fields of the description are set.
 *
 * Returns: the set fields
 */
VeltoFontMask velto_font_description_get_set_fields(const VeltoFontDescription *desc);
/**
 * velto_font_description_unset_fields:
 * @desc: a font description
 * @to_unset: the fields to unset
 *
 * Unsets fields of the description, which then take their defaults.
 */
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

/* ---------------------------------------------------------------- fonts */

/**
 * VeltoFont:
 *
 * A font a layout draws with: one face of one font file at one size,
 * from velto_layout_run_get_font().  Holding one keeps the face loaded.
 */
typedef struct _VeltoFont VeltoFont;

GType velto_font_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_FONT (velto_font_get_type())

/**
 * VeltoFontMetrics:
 *
 * The metrics of a font, in layout units: from velto_font_get_metrics()
 * or velto_context_get_metrics().  Reference counted.
 */
typedef struct _VeltoFontMetrics VeltoFontMetrics;

GType velto_font_metrics_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_FONT_METRICS (velto_font_metrics_get_type())

/**
 * velto_font_describe:
 * @font: a font
 *
 * The face @font really is, which may differ from the description it was
 * chosen for: its family, style, weight, stretch, size (in points at the
 * resolution of the font map it came from) and, for a variable font, the
 * coordinates of its axes.
 *
 * Returns: (transfer full): a new description, to free with
 *   velto_font_description_free()
 */
VeltoFontDescription *velto_font_describe(VeltoFont *font);
/**
 * velto_font_get_metrics:
 * @font: a font
 * @language: (nullable): the language of the text, for the approximate
 *   character width; NULL for the default language
 *
 * The metrics of @font: the ones a layout draws it with.
 *
 * Returns: (transfer full): new metrics, to release with
 *   velto_font_metrics_unref()
 */
VeltoFontMetrics *velto_font_get_metrics(VeltoFont *font, VeltoLanguage *language);
/**
 * velto_font_get_file:
 * @font: a font
 * @index: (out) (optional): the face's index in the file, as FreeType's
 *   FT_New_Face() takes it (a named instance of a variable font in the
 *   upper 16 bits)
 *
 * The file the font's face comes from.
 *
 * Returns: (type filename) (transfer none): the path, lent as long as
 *   @font lives
 */
const char *velto_font_get_file(VeltoFont *font, int *index);

/**
 * velto_font_metrics_ref:
 * @metrics: (nullable): font metrics
 *
 * Takes a reference to font metrics.
 *
 * Returns: (transfer full) (nullable): @metrics
 */
VeltoFontMetrics *velto_font_metrics_ref(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_unref:
 * @metrics: (nullable): font metrics
 *
 * Releases a reference to font metrics, freeing them with the last.
 */
void velto_font_metrics_unref(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_ascent:
 * @metrics: font metrics
 *
 * The ascent: from the baseline up to the top of the font's line.
 *
 * Returns: the ascent in layout units
 */
int velto_font_metrics_get_ascent(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_descent:
 * @metrics: font metrics
 *
 * The descent: from the baseline down to the bottom of the font's line.
 *
 * Returns: the descent in layout units (positive down)
 */
int velto_font_metrics_get_descent(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_height:
 * @metrics: font metrics
 *
 * The height of a line of the font alone: its ascent plus its descent.
 *
 * Returns: the height in layout units
 */
int velto_font_metrics_get_height(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_approximate_char_width:
 * @metrics: font metrics
 *
 * The mean advance of a character in a sample text of the metrics'
 * language.
 *
 * Returns: the width in layout units
 */
int velto_font_metrics_get_approximate_char_width(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_approximate_digit_width:
 * @metrics: font metrics
 *
 * The largest advance of the digits 0 to 9.
 *
 * Returns: the width in layout units
 */
int velto_font_metrics_get_approximate_digit_width(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_underline_position:
 * @metrics: font metrics
 *
 * Where an underline's top edge is, from the baseline, positive up (so
 * usually negative).
 *
 * Returns: the position in layout units
 */
int velto_font_metrics_get_underline_position(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_underline_thickness:
 * @metrics: font metrics
 *
 * The thickness of an underline.
 *
 * Returns: the thickness in layout units
 */
int velto_font_metrics_get_underline_thickness(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_strikethrough_position:
 * @metrics: font metrics
 *
 * Where a strikethrough's top edge is, from the baseline, positive up.
 *
 * Returns: the position in layout units
 */
int velto_font_metrics_get_strikethrough_position(VeltoFontMetrics *metrics);
/**
 * velto_font_metrics_get_strikethrough_thickness:
 * @metrics: font metrics
 *
 * The thickness of a strikethrough.
 *
 * Returns: the thickness in layout units
 */
int velto_font_metrics_get_strikethrough_thickness(VeltoFontMetrics *metrics);

G_END_DECLS

#endif /* VELTO_FONT_H */
