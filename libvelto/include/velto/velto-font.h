/* SPDX-License-Identifier: MIT */
/* Velto font descriptions and the style, variant, weight and stretch values
 * they hold.
 */
#ifndef VELTO_FONT_H
#define VELTO_FONT_H

#include <velto/velto-types.h>
#include <velto/velto-gravity.h>

G_BEGIN_DECLS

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

G_END_DECLS

#endif /* VELTO_FONT_H */
