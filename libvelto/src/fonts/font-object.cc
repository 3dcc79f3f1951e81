// SPDX-License-Identifier: MIT
// The public face of a font: VeltoFont, a GObject over one of the
// engine's fonts, what it describes itself as, its file and its metrics
// (VeltoFontMetrics, the figures the layout draws it with).
#include "fonts/fonts.hh"

#include "fonts/features.hh"

#include <algorithm>
#include <cmath>
#include <cstring>

// Wraps an engine font in a GObject and answers questions about it from the font's own data.
// font_object_new makes the object and shares ownership of the font where it can; the public
// functions check the type, then reach the font through impl. describe_pattern builds a
// description from a fontconfig pattern, with the variations overriding its weight and width,
// while metrics_of copies the font's figures and measures sample text. Metrics are a separate
// reference-counted block that keeps no pointer to the font, so they may outlive it.
struct FontObjectImpl {
    std::shared_ptr<velto::Font> font;
    // Turns size_px back into points in velto_font_describe.
    double dpi = 96.0;
};

// impl is a pointer because GObject allocates the instance as zeroed memory and runs no C++
// constructors; velto_font_init and velto_font_finalize pair the new and the delete.
struct _VeltoFont {
    GObject parent_instance;
    FontObjectImpl *impl;
};

typedef struct {
    GObjectClass parent_class;
} VeltoFontClass;

G_DEFINE_TYPE(VeltoFont, velto_font, G_TYPE_OBJECT)

static void velto_font_init(VeltoFont *font)
{
    font->impl = new FontObjectImpl;
}

static void velto_font_finalize(GObject *object)
{
    delete reinterpret_cast<VeltoFont *>(object)->impl;
    G_OBJECT_CLASS(velto_font_parent_class)->finalize(object);
}

static void velto_font_class_init(VeltoFontClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = velto_font_finalize;
}

// Lengths are in layout units, VELTO_SCALE to the pixel.
struct _VeltoFontMetrics {
    gatomicrefcount ref;
    int ascent, descent, height;
    int approximate_char_width, approximate_digit_width;
    int underline_position, underline_thickness;
    int strikethrough_position, strikethrough_thickness;
};

// Copying the boxed value only takes another reference, so its holders share one block.
G_DEFINE_BOXED_TYPE(VeltoFontMetrics, velto_font_metrics, velto_font_metrics_ref,
                    velto_font_metrics_unref)

#define IS_FONT(f) G_TYPE_CHECK_INSTANCE_TYPE((f), velto_font_get_type())

namespace velto {

namespace {

VeltoStretch stretch_of_width(double width)
{
    static const double widths[] = {
        FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
        FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
        FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED,
    };
    // Starting from normal makes a tie with it go to normal; other ties go to the narrower width.
    // A width of 80 is 5 from 75 and 7 from 87, so it gives index 2.
    int best = 4;
    for (int i = 0; i < int(G_N_ELEMENTS(widths)); i++)
        if (std::abs(widths[i] - width) < std::abs(widths[best] - width))
            best = i;
    return VeltoStretch(best);
}

// A value of the pattern that may be a range (a variable font's): its
// middle then.
bool pattern_number(FcPattern *pattern, const char *object, double *value)
{
    // When neither form is found value is left untouched, so callers preset their default. A range
    // from 50 to 200 gives 125.
    if (FcPatternGetDouble(pattern, object, 0, value) == FcResultMatch)
        return true;
    FcRange *range = nullptr;
    double begin = 0, end = 0;
    if (FcPatternGetRange(pattern, object, 0, &range) == FcResultMatch &&
        FcRangeGetDouble(range, &begin, &end)) {
        *value = (begin + end) / 2;
        return true;
    }
    return false;
}

// A sample of the text of a language, for the mean advance of its
// characters: by the language's first subtag.
const char *sample_text(VeltoLanguage *language)
{
    static const struct {
        const char *tag, *text;
    } samples[] = {
        {"ar", "\330\247\331\204\330\263\331\204\330\247\331\205 "
               "\330\271\331\204\331\212\331\203\331\205"},
        {"el", "\316\232\316\261\316\273\316\267\316\274\316\255\317\201\316\261 "
               "\316\272\317\214\317\203\316\274\316\265"},
        {"he", "\327\251\327\234\327\225\327\235 \327\242\327\225\327\234\327\235"},
        {"ja",
         "\343\201\223\343\202\223\343\201\253\343\201\241\343\201\257\344\270\226\347\225\214"},
        {"ko", "\354\225\210\353\205\225\355\225\230\354\204\270\354\232\224"},
        {"ru", "\320\241\321\212\320\265\321\210\321\214 \320\266\320\265 \320\265\321\211\321\221 "
               "\321\215\321\202\320\270\321\205"},
        {"th", "\340\270\252\340\270\247\340\270\261\340\270\252\340\270\224\340\270\265"},
        {"zh", "\344\275\240\345\245\275\357\274\214\344\270\226\347\225\214"},
    };
    const char *tag = velto_language_to_string(language);
    // The subtag must end after two letters: zh-TW matches zh, while arn does not match ar and
    // gets the English sentence.
    if (tag)
        for (const auto &s : samples)
            if (g_ascii_strncasecmp(tag, s.tag, 2) == 0 &&
                (tag[2] == '\0' || tag[2] == '-' || tag[2] == '_'))
                return s.text;
    return "The quick brown fox jumps over the lazy dog.";
}

// The nominal glyph's advance of ch, or -1 when the font has none.
int char_advance(const Font &font, gunichar ch)
{
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(font.hb, ch, &glyph))
        return -1;
    return hb_font_get_glyph_h_advance(font.hb, glyph);
}

VeltoFontMetrics *metrics_of(const Font &font, VeltoLanguage *language)
{
    auto *m = g_new0(VeltoFontMetrics, 1);
    g_atomic_ref_count_init(&m->ref);
    m->ascent = font.ascent;
    m->descent = font.descent;
    m->height = font.ascent + font.descent;
    // The font counts this downwards from the baseline and the metrics count upwards: 150 below
    // becomes -150. The strikethrough already counts upwards.
    m->underline_position = -font.underline_position;
    m->underline_thickness = font.underline_thickness;
    m->strikethrough_position = font.strikethrough_position;
    m->strikethrough_thickness = font.strikethrough_thickness;
    if (!font.hb)
        return m;
    int64_t total = 0;
    int n = 0;
    for (const char *p = sample_text(language ? language : velto_language_get_default()); *p;
         p = g_utf8_next_char(p)) {
        int advance = char_advance(font, g_utf8_get_char(p));
        // Characters the font lacks leave both sum and count alone: advances of 600 and 500 with
        // one character missing give 1100 / 2 = 550.
        if (advance >= 0) {
            total += advance;
            n++;
        }
    }
    // With no sample character in the font, half an em stands in: 8 pixels' worth at size 16.
    m->approximate_char_width = n ? int(total / n) : int(font.size_px * VELTO_SCALE / 2);
    // The widest digit is kept, so a column this wide holds any of them; a missing digit's -1
    // loses to the initial 0.
    for (gunichar digit = '0'; digit <= '9'; digit++)
        m->approximate_digit_width =
            std::max(m->approximate_digit_width, char_advance(font, digit));
    if (m->approximate_digit_width <= 0)
        m->approximate_digit_width = m->approximate_char_width;
    return m;
}

} // namespace

VeltoFontDescription *describe_pattern(FcPattern *pattern, const std::string &variations)
{
    VeltoFontDescription *desc = velto_font_description_new();
    if (!pattern)
        return desc;
    FcChar8 *family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
        velto_font_description_set_family(desc, (const char *) family);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    // fontconfig numbers italic 100 and oblique 110, so oblique has to be tested first.
    velto_font_description_set_style(desc, slant >= FC_SLANT_OBLIQUE  ? VELTO_STYLE_OBLIQUE
                                           : slant >= FC_SLANT_ITALIC ? VELTO_STYLE_ITALIC
                                                                      : VELTO_STYLE_NORMAL);
    double weight = FC_WEIGHT_REGULAR;
    int opentype = 400;
    // fontconfig has its own weight scale: its bold, 200, is 700 in OpenType terms.
    if (pattern_number(pattern, FC_WEIGHT, &weight))
        opentype = int(std::lround(FcWeightToOpenTypeDouble(weight)));
    double width = FC_WIDTH_NORMAL;
    pattern_number(pattern, FC_WIDTH, &width);
    // A variable font is where its axes are.
    for (const Variation &v : parse_variations(variations)) {
        // wght is already on the OpenType scale, and wdth is in percent like fontconfig's widths,
        // so neither is converted.
        if (v.tag == HB_TAG('w', 'g', 'h', 't'))
            opentype = int(std::lround(v.value));
        else if (v.tag == HB_TAG('w', 'd', 't', 'h'))
            width = v.value;
    }
    // Keeps the weight between 100 and 1000 whatever the axis says: 1 becomes 100.
    velto_font_description_set_weight(desc, VeltoWeight(std::clamp(opentype, 100, 1000)));
    velto_font_description_set_stretch(desc, stretch_of_width(width));
    if (!variations.empty())
        velto_font_description_set_variations(desc, variations.c_str());
    return desc;
}

VeltoFont *font_object_new(Font *font, double dpi)
{
    if (!font)
        return nullptr;
    auto *object = reinterpret_cast<VeltoFont *>(object_new<velto_font_get_type>());
    // Shares ownership with whoever already holds the font, so it stays alive while this object
    // does. The lock yields null when no shared_ptr owns it.
    object->impl->font = font->weak_from_this().lock();
    if (!object->impl->font) // a font no cache owns lives as long as its owner
        object->impl->font = std::shared_ptr<Font>(font, [](Font *) {});
    object->impl->dpi = dpi > 0 ? dpi : 96.0;
    return object;
}

Font *font_object_font(VeltoFont *font)
{
    return IS_FONT(font) ? font->impl->font.get() : nullptr;
}

} // namespace velto

using namespace velto;

extern "C" {

VeltoFontDescription *velto_font_describe(VeltoFont *font)
{
    g_return_val_if_fail(IS_FONT(font), nullptr);
    const Font &f = *font->impl->font;
    VeltoFontDescription *desc = describe_pattern(f.pattern, f.variations);
    // 16 pixels at 96 dpi are 12 points; the description then stores that multiplied by
    // VELTO_SCALE.
    double points = f.size_px * 72.0 / font->impl->dpi;
    velto_font_description_set_size(desc, int(std::lround(points * VELTO_SCALE)));
    return desc;
}

VeltoFontMetrics *velto_font_get_metrics(VeltoFont *font, VeltoLanguage *language)
{
    g_return_val_if_fail(IS_FONT(font), nullptr);
    return metrics_of(*font->impl->font, language);
}

// index is zeroed before the check so that it is set even when null is returned. The string
// belongs to the engine font and must not be freed.
const char *velto_font_get_file(VeltoFont *font, int *index)
{
    if (index)
        *index = 0;
    g_return_val_if_fail(IS_FONT(font), nullptr);
    if (index)
        *index = font->impl->font->index;
    return font->impl->font->file.c_str();
}

VeltoFontMetrics *velto_context_get_metrics(VeltoContext *context, const VeltoFontDescription *desc,
                                            VeltoLanguage *language)
{
    g_return_val_if_fail(G_TYPE_CHECK_INSTANCE_TYPE(context, velto_context_get_type()), nullptr);
    VeltoFontDescription *merged =
        velto_font_description_copy(velto_context_get_font_description(context));
    if (!merged)
        merged = velto_font_description_new();
    velto_font_description_merge(merged, desc, TRUE);
    if (!language)
        language = velto_context_get_language(context);
    // set must stay in scope until the metrics are taken: font below is a bare pointer obtained
    // from it.
    std::shared_ptr<FontSet> set = context_load_fontset(
        context, merged, language, velto_context_get_matrix(context), VELTO_GRAVITY_SOUTH);
    velto_font_description_free(merged);
    Font *font = fontset_primary(set.get());
    if (font)
        return metrics_of(*font, language);
    // Finding no font still gives a block, all zeros, that the caller releases like any other.
    auto *m = g_new0(VeltoFontMetrics, 1);
    g_atomic_ref_count_init(&m->ref);
    return m;
}

VeltoFontMetrics *velto_font_metrics_ref(VeltoFontMetrics *metrics)
{
    if (metrics)
        g_atomic_ref_count_inc(&metrics->ref);
    return metrics;
}

void velto_font_metrics_unref(VeltoFontMetrics *metrics)
{
    if (metrics && g_atomic_ref_count_dec(&metrics->ref))
        g_free(metrics);
}

// field names both the struct member and the function's suffix. A null metrics logs a critical and
// reads as 0.
#define METRICS_GETTER(field)                                                                      \
    int velto_font_metrics_get_##field(VeltoFontMetrics *metrics)                                  \
    {                                                                                              \
        g_return_val_if_fail(metrics != nullptr, 0);                                               \
        return metrics->field;                                                                     \
    }
METRICS_GETTER(ascent)
METRICS_GETTER(descent)
METRICS_GETTER(height)
METRICS_GETTER(approximate_char_width)
METRICS_GETTER(approximate_digit_width)
METRICS_GETTER(underline_position)
METRICS_GETTER(underline_thickness)
METRICS_GETTER(strikethrough_position)
METRICS_GETTER(strikethrough_thickness)
#undef METRICS_GETTER

} // extern "C"
