/* SPDX-License-Identifier: MIT */
/* Velto attributes: what applies to a range of a layout's text, and the
 * lists that hold them.
 */
#ifndef VELTO_ATTRIBUTES_H
#define VELTO_ATTRIBUTES_H

#include <velto/velto-types.h>
#include <velto/velto-font.h>
#include <velto/velto-gravity.h>

G_BEGIN_DECLS

/**
 * VeltoUnderline:
 * @VELTO_UNDERLINE_NONE: no underline
 * @VELTO_UNDERLINE_SINGLE: one line under the baseline
 * @VELTO_UNDERLINE_DOUBLE: two lines
 * @VELTO_UNDERLINE_LOW: one line under the ink of the descenders
 * @VELTO_UNDERLINE_ERROR: a wavy line, as under a misspelt word
 *
 * The lines drawn under text.
 */
typedef enum {
    VELTO_UNDERLINE_NONE,
    VELTO_UNDERLINE_SINGLE,
    VELTO_UNDERLINE_DOUBLE,
    VELTO_UNDERLINE_LOW,
    VELTO_UNDERLINE_ERROR
} VeltoUnderline;

/**
 * VeltoOverline:
 * @VELTO_OVERLINE_NONE: no overline
 * @VELTO_OVERLINE_SINGLE: one line over the text
 *
 * The lines drawn over text.
 */
typedef enum {
    VELTO_OVERLINE_NONE,
    VELTO_OVERLINE_SINGLE
} VeltoOverline;

/* The named values of VELTO_ATTR_BASELINE_SHIFT; every other value is a
 * shift in layout units. */
/**
 * VeltoBaselineShift:
 * @VELTO_BASELINE_SHIFT_SUBSCRIPT: down by the font's subscript offset
 * @VELTO_BASELINE_SHIFT_NONE: no shift
 * @VELTO_BASELINE_SHIFT_SUPERSCRIPT: up by the font's superscript offset
 *
 * The named values of %VELTO_ATTR_BASELINE_SHIFT; every other value is a
 * shift upward in layout units.
 */
typedef enum {
    VELTO_BASELINE_SHIFT_SUBSCRIPT = G_MININT, /* the font's subscript offset down */
    VELTO_BASELINE_SHIFT_NONE = 0,
    VELTO_BASELINE_SHIFT_SUPERSCRIPT = G_MAXINT /* the font's superscript offset up */
} VeltoBaselineShift;

/**
 * VeltoFontScale:
 * @VELTO_FONT_SCALE_NONE: no change of size
 * @VELTO_FONT_SCALE_SUPERSCRIPT: the size the font gives superscripts
 * @VELTO_FONT_SCALE_SUBSCRIPT: the size the font gives subscripts
 * @VELTO_FONT_SCALE_SMALL_CAPS: the size of small capitals
 *
 * A change of size taken from the font's metrics.
 */
typedef enum {
    VELTO_FONT_SCALE_NONE,
    VELTO_FONT_SCALE_SUPERSCRIPT,
    VELTO_FONT_SCALE_SUBSCRIPT,
    VELTO_FONT_SCALE_SMALL_CAPS
} VeltoFontScale;

/**
 * VeltoTextTransform:
 * @VELTO_TEXT_TRANSFORM_NONE: the text as it is
 * @VELTO_TEXT_TRANSFORM_LOWERCASE: in lower case
 * @VELTO_TEXT_TRANSFORM_UPPERCASE: in upper case
 * @VELTO_TEXT_TRANSFORM_CAPITALIZE: each word with a capital first letter
 *
 * A change of case applied to text as it is laid out (the text itself is kept).
 */
typedef enum {
    VELTO_TEXT_TRANSFORM_NONE,
    VELTO_TEXT_TRANSFORM_LOWERCASE,
    VELTO_TEXT_TRANSFORM_UPPERCASE,
    VELTO_TEXT_TRANSFORM_CAPITALIZE
} VeltoTextTransform;

/**
 * VeltoHyphens:
 * @VELTO_HYPHENS_NONE: words never break with a hyphen, soft hyphens included
 * @VELTO_HYPHENS_MANUAL: words break with a hyphen after soft hyphens (U+00AD) only: the default
 * @VELTO_HYPHENS_AUTO: also where the dictionary of the text's language allows, in words without soft hyphens
 *
 * Where words may break with a hyphen.
 */
typedef enum {
    VELTO_HYPHENS_NONE,   /* never inside a word with a hyphen, soft hyphens included */
    VELTO_HYPHENS_MANUAL, /* after soft hyphens (U+00AD) only: the default */
    VELTO_HYPHENS_AUTO    /* also where the language's hyphenation dictionary allows */
} VeltoHyphens;

/* Invisible characters that a span shows. */
/**
 * VeltoShowFlags:
 * @VELTO_SHOW_NONE: nothing shown
 * @VELTO_SHOW_SPACES: spaces as U+00B7 centred in their advance
 * @VELTO_SHOW_LINE_BREAKS: line and paragraph breaks as U+23CE
 * @VELTO_SHOW_IGNORABLES: default-ignorable characters as hex boxes
 *
 * Invisible characters a span shows.
 */
typedef enum {
    VELTO_SHOW_NONE = 0,
    VELTO_SHOW_SPACES = 1 << 0,      /* spaces as U+00B7 centred in their advance */
    VELTO_SHOW_LINE_BREAKS = 1 << 1, /* line and paragraph breaks as U+23CE */
    VELTO_SHOW_IGNORABLES = 1 << 2   /* default-ignorable characters as hex boxes */
} VeltoShowFlags;

GType velto_underline_get_type(void) G_GNUC_CONST;
GType velto_overline_get_type(void) G_GNUC_CONST;
GType velto_baseline_shift_get_type(void) G_GNUC_CONST;
GType velto_font_scale_get_type(void) G_GNUC_CONST;
GType velto_text_transform_get_type(void) G_GNUC_CONST;
GType velto_show_flags_get_type(void) G_GNUC_CONST;
GType velto_hyphens_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_UNDERLINE (velto_underline_get_type())
#define VELTO_TYPE_OVERLINE (velto_overline_get_type())
#define VELTO_TYPE_BASELINE_SHIFT (velto_baseline_shift_get_type())
#define VELTO_TYPE_FONT_SCALE (velto_font_scale_get_type())
#define VELTO_TYPE_TEXT_TRANSFORM (velto_text_transform_get_type())
#define VELTO_TYPE_SHOW_FLAGS (velto_show_flags_get_type())
#define VELTO_TYPE_HYPHENS (velto_hyphens_get_type())

/**
 * VeltoAttrType:
 * @VELTO_ATTR_INVALID: not an attribute
 * @VELTO_ATTR_LANGUAGE: the language (value.language)
 * @VELTO_ATTR_FAMILY: the family list (value.string)
 * @VELTO_ATTR_STYLE: the style (value.integer: VeltoStyle)
 * @VELTO_ATTR_WEIGHT: the weight (value.integer: VeltoWeight or 100..1000)
 * @VELTO_ATTR_VARIANT: the capitals variant (value.integer: VeltoVariant)
 * @VELTO_ATTR_STRETCH: the stretch (value.integer: VeltoStretch)
 * @VELTO_ATTR_SIZE: the size in points (value.integer: points * VELTO_SCALE)
 * @VELTO_ATTR_ABSOLUTE_SIZE: the size in device units (value.integer: device units * VELTO_SCALE)
 * @VELTO_ATTR_FONT_DESC: the fields a font description sets (value.font_desc: its set fields apply)
 * @VELTO_ATTR_FOREGROUND: the text colour (value.color)
 * @VELTO_ATTR_BACKGROUND: the background colour (value.color)
 * @VELTO_ATTR_FOREGROUND_ALPHA: the alpha of the text (value.integer: 1..65535)
 * @VELTO_ATTR_BACKGROUND_ALPHA: the alpha of the background (value.integer: 1..65535)
 * @VELTO_ATTR_UNDERLINE: the underline (value.integer: VeltoUnderline)
 * @VELTO_ATTR_UNDERLINE_COLOR: the underline colour (value.color)
 * @VELTO_ATTR_STRIKETHROUGH: whether the text is struck through (value.integer: boolean)
 * @VELTO_ATTR_STRIKETHROUGH_COLOR: the strikethrough colour (value.color)
 * @VELTO_ATTR_RISE: how far the text is raised (value.integer: layout units, upward)
 * @VELTO_ATTR_SCALE: a factor on the font size (value.real: factor on the size)
 * @VELTO_ATTR_LETTER_SPACING: the space added between letters (value.integer: layout units)
 * @VELTO_ATTR_FALLBACK: whether other fonts fill in missing characters (value.integer: boolean)
 * @VELTO_ATTR_GRAVITY: the gravity (value.integer: VeltoGravity)
 * @VELTO_ATTR_GRAVITY_HINT: the gravity hint (value.integer: VeltoGravityHint)
 * @VELTO_ATTR_FONT_FEATURES: OpenType features (value.string: HarfBuzz feature strings, comma-separated)
 * @VELTO_ATTR_OVERLINE: the overline (value.integer: VeltoOverline)
 * @VELTO_ATTR_OVERLINE_COLOR: the overline colour (value.color)
 * @VELTO_ATTR_LINE_HEIGHT: the line height as a factor (value.real: factor on the line height)
 * @VELTO_ATTR_ABSOLUTE_LINE_HEIGHT: the line height (value.integer: layout units)
 * @VELTO_ATTR_BASELINE_SHIFT: a shift of the baseline (value.integer: layout units upward, or VELTO_BASELINE_SHIFT_SUPERSCRIPT / _SUBSCRIPT; overlapping shifts add up)
 * @VELTO_ATTR_FONT_SCALE: a size from the font's metrics (value.integer: VeltoFontScale)
 * @VELTO_ATTR_TEXT_TRANSFORM: a case transform (value.integer: VeltoTextTransform)
 * @VELTO_ATTR_ALLOW_BREAKS: whether lines may break (value.integer: boolean)
 * @VELTO_ATTR_INSERT_HYPHENS: whether broken words show a hyphen (value.integer: boolean)
 * @VELTO_ATTR_SHOW: invisible characters shown (value.integer: VeltoShowFlags)
 * @VELTO_ATTR_HYPHENS: where words may break with a hyphen (value.integer: VeltoHyphens)
 *
 * The kinds of attribute, and which member of the value each holds.
 */
typedef enum {
    VELTO_ATTR_INVALID,
    VELTO_ATTR_LANGUAGE,             /* value.language */
    VELTO_ATTR_FAMILY,               /* value.string */
    VELTO_ATTR_STYLE,                /* value.integer: VeltoStyle */
    VELTO_ATTR_WEIGHT,               /* value.integer: VeltoWeight or 100..1000 */
    VELTO_ATTR_VARIANT,              /* value.integer: VeltoVariant */
    VELTO_ATTR_STRETCH,              /* value.integer: VeltoStretch */
    VELTO_ATTR_SIZE,                 /* value.integer: points * VELTO_SCALE */
    VELTO_ATTR_ABSOLUTE_SIZE,        /* value.integer: device units * VELTO_SCALE */
    VELTO_ATTR_FONT_DESC,            /* value.font_desc: its set fields apply */
    VELTO_ATTR_FOREGROUND,           /* value.color */
    VELTO_ATTR_BACKGROUND,           /* value.color */
    VELTO_ATTR_FOREGROUND_ALPHA,     /* value.integer: 1..65535 */
    VELTO_ATTR_BACKGROUND_ALPHA,     /* value.integer: 1..65535 */
    VELTO_ATTR_UNDERLINE,            /* value.integer: VeltoUnderline */
    VELTO_ATTR_UNDERLINE_COLOR,      /* value.color */
    VELTO_ATTR_STRIKETHROUGH,        /* value.integer: boolean */
    VELTO_ATTR_STRIKETHROUGH_COLOR,  /* value.color */
    VELTO_ATTR_RISE,                 /* value.integer: layout units, upward */
    VELTO_ATTR_SCALE,                /* value.real: factor on the size */
    VELTO_ATTR_LETTER_SPACING,       /* value.integer: layout units */
    VELTO_ATTR_FALLBACK,             /* value.integer: boolean */
    VELTO_ATTR_GRAVITY,              /* value.integer: VeltoGravity */
    VELTO_ATTR_GRAVITY_HINT,         /* value.integer: VeltoGravityHint */
    VELTO_ATTR_FONT_FEATURES,        /* value.string: HarfBuzz feature strings, comma-separated */
    VELTO_ATTR_OVERLINE,             /* value.integer: VeltoOverline */
    VELTO_ATTR_OVERLINE_COLOR,       /* value.color */
    VELTO_ATTR_LINE_HEIGHT,          /* value.real: factor on the line height */
    VELTO_ATTR_ABSOLUTE_LINE_HEIGHT, /* value.integer: layout units */
    VELTO_ATTR_BASELINE_SHIFT,       /* value.integer: layout units upward, or
                                     * VELTO_BASELINE_SHIFT_SUPERSCRIPT / _SUBSCRIPT;
                                     * overlapping shifts add up */
    VELTO_ATTR_FONT_SCALE,           /* value.integer: VeltoFontScale */
    VELTO_ATTR_TEXT_TRANSFORM,       /* value.integer: VeltoTextTransform */
    VELTO_ATTR_ALLOW_BREAKS,         /* value.integer: boolean */
    VELTO_ATTR_INSERT_HYPHENS,       /* value.integer: boolean */
    VELTO_ATTR_SHOW,                 /* value.integer: VeltoShowFlags */
    VELTO_ATTR_HYPHENS               /* value.integer: VeltoHyphens */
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
 * An attribute that sets the language.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_language_new(VeltoLanguage *language);
/**
 * velto_attr_family_new:
 * @family: the value
 *
 * An attribute that sets the family list.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_family_new(const char *family);
/**
 * velto_attr_style_new:
 * @style: the value
 *
 * An attribute that sets the style.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_style_new(VeltoStyle style);
/**
 * velto_attr_weight_new:
 * @weight: the value
 *
 * An attribute that sets the weight.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_weight_new(VeltoWeight weight);
/**
 * velto_attr_variant_new:
 * @variant: the value
 *
 * An attribute that sets the capitals variant.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_variant_new(VeltoVariant variant);
/**
 * velto_attr_stretch_new:
 * @stretch: the value
 *
 * An attribute that sets the stretch.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_stretch_new(VeltoStretch stretch);
/**
 * velto_attr_size_new:
 * @size: the value
 *
 * An attribute that sets the size in points times %VELTO_SCALE.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_size_new(int size);
/**
 * velto_attr_size_new_absolute:
 * @size: the value
 *
 * An attribute that sets the size in device units times %VELTO_SCALE.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_size_new_absolute(int size);
/**
 * velto_attr_font_desc_new:
 * @desc: a description; its set fields apply
 *
 * An attribute that sets the fields a font description sets.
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
 * An attribute that sets the text colour.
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
 * An attribute that sets the background colour.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_background_new(guint16 red, guint16 green, guint16 blue);
/**
 * velto_attr_foreground_alpha_new:
 * @alpha: the value
 *
 * An attribute that sets the alpha of the text (1 to 65535).
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_foreground_alpha_new(guint16 alpha);
/**
 * velto_attr_background_alpha_new:
 * @alpha: the value
 *
 * An attribute that sets the alpha of the background (1 to 65535).
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_background_alpha_new(guint16 alpha);
/**
 * velto_attr_underline_new:
 * @underline: the value
 *
 * An attribute that sets the underline.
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
 * An attribute that sets the underline colour.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_underline_color_new(guint16 red, guint16 green, guint16 blue);
/**
 * velto_attr_strikethrough_new:
 * @strikethrough: the value
 *
 * An attribute that sets whether the text is struck through.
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
 * An attribute that sets the strikethrough colour.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_strikethrough_color_new(guint16 red, guint16 green, guint16 blue);
/**
 * velto_attr_rise_new:
 * @rise: the value
 *
 * An attribute that sets how far the text is raised, in layout units.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_rise_new(int rise);
/**
 * velto_attr_scale_new:
 * @scale_factor: the value
 *
 * An attribute that sets a factor on the font size.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_scale_new(double scale_factor);
/**
 * velto_attr_letter_spacing_new:
 * @letter_spacing: the value
 *
 * An attribute that sets the space added between letters, in layout units.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_letter_spacing_new(int letter_spacing);
/**
 * velto_attr_fallback_new:
 * @enable_fallback: the value
 *
 * An attribute that sets whether other fonts fill in characters the font lacks.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_fallback_new(gboolean enable_fallback);
/**
 * velto_attr_gravity_new:
 * @gravity: the value
 *
 * An attribute that sets the gravity.
 *
 * Returns: (transfer full): a new attribute covering the whole text
 */
VeltoAttribute *velto_attr_gravity_new(VeltoGravity gravity);
/**
 * velto_attr_gravity_hint_new:
 * @hint: the value
 *
 * An attribute that sets the gravity hint.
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
 * velto_attr_hyphens_new:
 * @hyphens: where words of the text may break with a hyphen
 *
 * Overrides the layout's setting (velto_layout_set_hyphens()) for the
 * text.  With %VELTO_HYPHENS_AUTO, words of five letters or more that
 * hold no digit, '@' or '/' also break where the hyphenation dictionary
 * of the text's language allows; a word that holds soft hyphens breaks
 * only at them, and a language without a dictionary behaves as
 * %VELTO_HYPHENS_MANUAL.
 *
 * Returns: (transfer full): a new attribute over the whole text
 *   (velto_attribute_destroy(), unless a list takes it).
 */
VeltoAttribute *velto_attr_hyphens_new(VeltoHyphens hyphens);
/**
 * velto_attribute_copy:
 * @attr: (nullable): an attribute
 *
 * Copies an attribute.
 *
 * Returns: (transfer full) (nullable): a copy (with its own text or font
 *   description), or NULL when @attr is NULL
 */
VeltoAttribute *velto_attribute_copy(const VeltoAttribute *attr);
/**
 * velto_attribute_destroy:
 * @attr: (nullable): an attribute
 *
 * Frees an attribute.
 */
void velto_attribute_destroy(VeltoAttribute *attr);
/**
 * velto_attribute_equal:
 * @a: (nullable): an attribute
 * @b: (nullable): an attribute
 *
 * Whether two attributes set the same thing.
 *
 * Returns: TRUE when both are NULL or have the same type and value (the
 *   ranges are not compared)
 */
gboolean velto_attribute_equal(const VeltoAttribute *a, const VeltoAttribute *b);

/**
 * VeltoAttrList:
 *
 * A reference-counted list of attributes kept sorted by start index;
 * attributes inserted later win over earlier ones where they overlap.
 */
typedef struct _VeltoAttrList VeltoAttrList;

GType velto_attr_list_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_ATTR_LIST (velto_attr_list_get_type())

/**
 * velto_attr_list_new:
 *
 * A new list of attributes.
 *
 * Returns: (transfer full): an empty list with one reference
 */
VeltoAttrList *velto_attr_list_new(void);
/**
 * velto_attr_list_ref:
 * @list: (nullable): a list
 *
 * Takes a reference to a list.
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
 * Copies a list and its attributes.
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
 * The attributes of the list.
 *
 * Returns: (array length=n_attrs) (transfer none): the attributes in list
 *   order, lent: valid until the list changes
 */
const VeltoAttribute *const *velto_attr_list_get_attributes(VeltoAttrList *list, guint *n_attrs);

/**
 * VeltoAttrInt:
 * @value: the attribute's integer
 *
 * The value of an attribute whose value is an integer (an enumeration, a
 * boolean, a size or a distance in layout units), as
 * velto_attribute_as_int() shows it.
 */
typedef struct {
    int value;
} VeltoAttrInt;

/**
 * VeltoAttrFloat:
 * @value: the attribute's factor
 *
 * The value of an attribute whose value is a factor (%VELTO_ATTR_SCALE,
 * %VELTO_ATTR_LINE_HEIGHT), as velto_attribute_as_float() shows it.
 */
typedef struct {
    double value;
} VeltoAttrFloat;

GType velto_attr_int_get_type(void) G_GNUC_CONST;
GType velto_attr_float_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_ATTR_INT (velto_attr_int_get_type())
#define VELTO_TYPE_ATTR_FLOAT (velto_attr_float_get_type())

/**
 * velto_attribute_as_int:
 * @attr: (nullable): an attribute
 *
 * The value of an attribute that holds an integer.
 *
 * Returns: (transfer none) (nullable): the value, inside @attr; NULL when
 *   @attr is NULL or holds another kind of value
 */
const VeltoAttrInt *velto_attribute_as_int(const VeltoAttribute *attr);
/**
 * velto_attribute_as_float:
 * @attr: (nullable): an attribute
 *
 * The value of an attribute that holds a factor.
 *
 * Returns: (transfer none) (nullable): the value, inside @attr; NULL when
 *   @attr is NULL or holds another kind of value
 */
const VeltoAttrFloat *velto_attribute_as_float(const VeltoAttribute *attr);
/**
 * velto_attribute_as_string:
 * @attr: (nullable): an attribute
 *
 * The value of an attribute that holds a text (%VELTO_ATTR_FAMILY,
 * %VELTO_ATTR_FONT_FEATURES).
 *
 * Returns: (transfer none) (nullable): the text, owned by @attr; NULL when
 *   @attr is NULL or holds another kind of value
 */
const char *velto_attribute_as_string(const VeltoAttribute *attr);
/**
 * velto_attribute_as_color:
 * @attr: (nullable): an attribute
 *
 * The value of an attribute that holds a colour.
 *
 * Returns: (transfer none) (nullable): the colour, inside @attr; NULL when
 *   @attr is NULL or holds another kind of value
 */
const VeltoColor *velto_attribute_as_color(const VeltoAttribute *attr);
/**
 * velto_attribute_as_font_desc:
 * @attr: (nullable): an attribute
 *
 * The value of a %VELTO_ATTR_FONT_DESC attribute.
 *
 * Returns: (transfer none) (nullable): the description, owned by @attr;
 *   NULL when @attr is NULL or holds another kind of value
 */
const VeltoFontDescription *velto_attribute_as_font_desc(const VeltoAttribute *attr);
/**
 * velto_attribute_as_language:
 * @attr: (nullable): an attribute
 *
 * The value of a %VELTO_ATTR_LANGUAGE attribute.
 *
 * Returns: (transfer none) (nullable): the language; NULL when @attr is
 *   NULL, holds another kind of value or no language
 */
VeltoLanguage *velto_attribute_as_language(const VeltoAttribute *attr);

/**
 * velto_attr_list_change:
 * @list: a list
 * @attr: (transfer full): the attribute, which the list takes over
 *
 * Gives the range of @attr the value of @attr.  Attributes of its type
 * lose the part of their range that @attr covers (one that covers more
 * on both sides is split in two).  Then @attr joins with the attributes
 * of its type and value that touch its range, as long as no other
 * attribute of the type overlaps them; otherwise it is inserted as with
 * velto_attr_list_insert().  An attribute with an empty range is freed
 * and changes nothing.
 */
void velto_attr_list_change(VeltoAttrList *list, VeltoAttribute *attr);
/**
 * velto_attr_list_update:
 * @list: a list
 * @pos: the byte index of the edit in the text
 * @removed: the number of bytes removed at @pos
 * @added: the number of bytes inserted at @pos in their place
 *
 * Moves the ranges of the attributes after an edit of the text they
 * apply to.  Indices after the removed bytes move by @added - @removed;
 * an attribute that covers the edit grows or shrinks with it (text
 * inserted at its end joins it, text inserted at its start does not,
 * unless it starts at 0); a
 * range that starts or ends inside the removed bytes loses them, and an
 * attribute left with an empty range is removed.  Ranges that reach
 * %VELTO_ATTR_INDEX_TO_TEXT_END keep reaching it.
 */
void velto_attr_list_update(VeltoAttrList *list, int pos, int removed, int added);

/**
 * VeltoAttrFilterFunc:
 * @attr: a copy of an attribute of the list, owned by
 *   velto_attr_list_filter(): it goes into the list of those taken when
 *   the function returns TRUE, else it is freed
 * @user_data: (closure): the data given to velto_attr_list_filter()
 *
 * Chooses attributes for velto_attr_list_filter().
 *
 * Returns: TRUE to take the attribute out of the list
 */
typedef gboolean (*VeltoAttrFilterFunc)(VeltoAttribute *attr, gpointer user_data);

/**
 * velto_attr_list_filter:
 * @list: a list
 * @func: (scope call) (closure data): called once for every attribute that
 *   @list holds before the first call, in list order, with a copy of it
 * @data: (nullable): passed to @func
 *
 * Takes the attributes for which @func returns TRUE out of @list.
 * @func is handed copies, taken before the first call, so it may change
 * @list as it goes (velto_attr_list_insert(), velto_attr_list_change(),
 * velto_attr_list_update(), even velto_attr_list_filter()): attributes
 * it adds stay in @list, and of those it chose, the ones its changes
 * left as they were are taken out.
 *
 * Returns: (transfer full) (nullable): a new list of the copies @func
 *   chose, in list order, or NULL when it chose none
 */
VeltoAttrList *velto_attr_list_filter(VeltoAttrList *list, VeltoAttrFilterFunc func, gpointer data);

/**
 * VeltoAttrIterator:
 *
 * A walk over the ranges of a list of attributes: the text between two
 * neighbouring start or end indices of its attributes, from 0 to
 * %G_MAXINT, with the attributes that cover each.  No range is empty:
 * indices past %G_MAXINT count as %G_MAXINT (the last range reaches it,
 * as it reaches the end of any text, which
 * %VELTO_ATTR_INDEX_TO_TEXT_END stands for), and an attribute that starts
 * there covers none.  The iterator walks the list as it was when the
 * iterator was made; later changes of the list do not reach it.
 */
typedef struct _VeltoAttrIterator VeltoAttrIterator;

GType velto_attr_iterator_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_ATTR_ITERATOR (velto_attr_iterator_get_type())

/**
 * velto_attr_list_get_iterator:
 * @list: a list
 *
 * An iterator over the ranges of @list, at the first one (which starts
 * at 0).
 *
 * Returns: (transfer full): a new iterator, to release with
 *   velto_attr_iterator_destroy()
 */
VeltoAttrIterator *velto_attr_list_get_iterator(VeltoAttrList *list);
/**
 * velto_attr_iterator_copy:
 * @iterator: (nullable): an iterator
 *
 * Copies an iterator, at the same range.
 *
 * Returns: (transfer full) (nullable): a new iterator, or NULL when
 *   @iterator is NULL
 */
VeltoAttrIterator *velto_attr_iterator_copy(VeltoAttrIterator *iterator);
/**
 * velto_attr_iterator_destroy:
 * @iterator: (nullable): an iterator
 *
 * Frees an iterator.
 */
void velto_attr_iterator_destroy(VeltoAttrIterator *iterator);
/**
 * velto_attr_iterator_next:
 * @iterator: an iterator
 *
 * Moves to the next range.
 *
 * Returns: FALSE when the iterator was at the last range (it stays there)
 */
gboolean velto_attr_iterator_next(VeltoAttrIterator *iterator);
/**
 * velto_attr_iterator_range:
 * @iterator: an iterator
 * @start: (out) (optional): the first byte of the range
 * @end: (out) (optional): the byte after the range; %G_MAXINT for the
 *   range that goes on to the end of any text
 *
 * The range the iterator is at.
 */
void velto_attr_iterator_range(VeltoAttrIterator *iterator, int *start, int *end);
/**
 * velto_attr_iterator_get:
 * @iterator: an iterator
 * @type: an attribute type
 *
 * The attribute of @type that applies to the range: of those covering
 * it, the last in list order.
 *
 * Returns: (transfer none) (nullable): the attribute, owned by the
 *   iterator, or NULL when none of @type covers the range
 */
VeltoAttribute *velto_attr_iterator_get(VeltoAttrIterator *iterator, VeltoAttrType type);
/**
 * velto_attr_iterator_get_attrs:
 * @iterator: an iterator
 *
 * The attributes in force over the range: every attribute covering it,
 * in list order (where two of a type overlap, the later one wins, or
 * they add up as their type says).
 *
 * Returns: (transfer full) (element-type VeltoAttribute): a new list of
 *   copies of the attributes; free with
 *   g_slist_free_full(list, (GDestroyNotify) velto_attribute_destroy)
 */
GSList *velto_attr_iterator_get_attrs(VeltoAttrIterator *iterator);

G_END_DECLS

#endif /* VELTO_ATTRIBUTES_H */
