// SPDX-License-Identifier: MIT
// The cairo binding's fonts: each font as a cairo-ft font face made once,
// and its scaled fonts per rotation, device matrix and options, cached in
// the font and, in front of that, per drawing thread.  Takes a glyph run
// (its font and rotation), the target's matrix and the context's font
// options; gives the scaled font (with its glyph masks) to draw it with.
// The locks and what may be called under them: see render-cairo.cc.
#include "render/render-cairo-fonts.hh"
#include "base/holders.hh"
#include "base/lru-cache.hh"
#include "fonts/fonts.hh"

#include <cairo-ft.h>
#include <fontconfig/fcfreetype.h>

#include <memory>
#include <mutex>

namespace velto {

void destroy_options(cairo_font_options_t *&options)
{
    if (options)
        cairo_font_options_destroy(options);
    options = nullptr;
}

bool options_equal(const cairo_font_options_t *a, const cairo_font_options_t *b)
{
    if (!a || !b)
        return a == b;
    return cairo_font_options_equal(a, b);
}

namespace {

// ------------------------------------------------------------ font faces

// The scaled fonts of one font: a font is drawn under few rotations,
// device matrices and option sets, and making a scaled font per draw costs
// more than the drawing (and takes cairo's global locks).
struct ScaledKey {
    double rotation;
    double xx, xy, yx, yy;      // the target's matrix, linear part
    unsigned long options_hash; // of the merged options
    bool operator==(const ScaledKey &o) const
    {
        return rotation == o.rotation && xx == o.xx && xy == o.xy && yx == o.yx && yy == o.yy &&
               options_hash == o.options_hash;
    }
};

struct ScaledKeyHash {
    size_t operator()(const ScaledKey &k) const
    {
        std::hash<double> h;
        return h(k.rotation) ^ (h(k.xx) * 3) ^ (h(k.xy) * 5) ^ (h(k.yx) * 7) ^ (h(k.yy) * 11) ^
               (k.options_hash * 13);
    }
};

constexpr size_t kScaledFontsPerFont = 4;

// What a font keeps for this binding: its cairo-ft face, made from the
// font's pattern without the rendering keys, those keys as options, and
// its scaled fonts.  Used under the font's mutex.
struct CairoFontData {
    cairo_font_face_t *face = nullptr;
    cairo_font_options_t *pattern_options = nullptr;
    LruCache<ScaledKey, std::shared_ptr<ScaledFont>, ScaledKeyHash> scaled{kScaledFontsPerFont};
};

void cairo_font_data_free(void *data)
{
    auto *d = static_cast<CairoFontData *>(data);
    d->scaled.clear();
    if (d->face)
        cairo_font_face_destroy(d->face);
    destroy_options(d->pattern_options);
    delete d;
}

cairo_font_options_t *options_from_pattern(FcPattern *pattern)
{
    cairo_font_options_t *options = cairo_font_options_create();
    FcBool antialias, hinting;
    int style;
    if (FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &antialias) == FcResultMatch && !antialias)
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    if (FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &style) == FcResultMatch) {
        static const cairo_hint_style_t styles[] = {CAIRO_HINT_STYLE_NONE, CAIRO_HINT_STYLE_SLIGHT,
                                                    CAIRO_HINT_STYLE_MEDIUM, CAIRO_HINT_STYLE_FULL};
        if (style >= 0 && style <= 3)
            cairo_font_options_set_hint_style(options, styles[style]);
    }
    if (FcPatternGetBool(pattern, FC_HINTING, 0, &hinting) == FcResultMatch && !hinting)
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    return options;
}

// The FreeType face a cairo face of ours draws from: freed with it.
struct CairoFtFace {
    std::shared_ptr<FtLibrary> library;
    FT_Face face;
};

const cairo_user_data_key_t ft_face_key = {};

void cairo_ft_face_free(void *data)
{
    auto *f = static_cast<CairoFtFace *>(data);
    {
        std::lock_guard<std::mutex> guard(f->library->mutex);
        FT_Done_Face(f->face);
    }
    delete f;
}

// The rendering keys go to the options, so that the context's font options
// can override them (cairo lets a face's own keys win).  The face draws
// from a FreeType face of its own (see the top of this file); it falls
// back to cairo's own face of the file when FreeType cannot open one.
// Called without locks.
CairoFontData *cairo_font_data_new(const Font *font)
{
    auto *d = new CairoFontData;
    PatternPtr pattern(font->pattern ? FcPatternDuplicate(font->pattern) : FcPatternCreate());
    if (!font->pattern) {
        FcPatternAddString(pattern.get(), FC_FILE, (const FcChar8 *) font->file.c_str());
        FcPatternAddInteger(pattern.get(), FC_INDEX, font->index);
    }
    d->pattern_options = options_from_pattern(pattern.get());
    for (const char *key : {FC_ANTIALIAS, FC_HINTING, FC_HINT_STYLE, FC_MATRIX})
        FcPatternDel(pattern.get(), key);
    FT_Face ft = nullptr;
    if (font->library && font->library->library) {
        std::lock_guard<std::mutex> guard(font->library->mutex);
        if (FT_New_Face(font->library->library, font->file.c_str(), font->index, &ft) != 0)
            ft = nullptr;
    }
    if (ft)
        FcPatternAddFTFace(pattern.get(), FC_FT_FACE, ft);
    d->face = cairo_ft_font_face_create_for_pattern(pattern.get());
    pattern.reset();
    if (ft) {
        auto *owned = new CairoFtFace{font->library, ft};
        // A face in error is cairo's inert one, which keeps no data.
        if (cairo_font_face_status(d->face) != CAIRO_STATUS_SUCCESS ||
            cairo_font_face_set_user_data(d->face, &ft_face_key, owned, cairo_ft_face_free) !=
                CAIRO_STATUS_SUCCESS)
            cairo_ft_face_free(owned);
    }
    return d;
}

// Whether the font's glyphs are outlines drawn in one colour (not bitmaps,
// not colour layers), so that a huge glyph may be filled as a path.
bool plain_outlines(FcPattern *pattern)
{
    FcBool outline = FcFalse, color = FcFalse;
    if (!pattern || FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) != FcResultMatch)
        return false;
    FcPatternGetBool(pattern, FC_COLOR, 0, &color);
    return outline && !color;
}

cairo_scaled_font_t *make_scaled_font(const CairoFontData *data, const GlyphRun &run,
                                      const cairo_matrix_t &device,
                                      const cairo_font_options_t *options)
{
    cairo_matrix_t fm;
    cairo_matrix_init_rotate(&fm, run.rotation);
    cairo_matrix_scale(&fm, run.font->size_px, run.font->size_px);
    return cairo_scaled_font_create(data->face, &fm, &device, options);
}

// The scaled font for run under the device matrix and the context's
// options: cached in the font when its render data slot is ours, else made
// for this draw alone.  The caller's reference outlives any eviction.
// cairo objects are made and freed outside the font's lock: two threads
// that miss at once both make one and the first stored wins.
std::shared_ptr<ScaledFont> font_scaled_font(const GlyphRun &run, const cairo_matrix_t &device,
                                             const cairo_font_options_t *context_options)
{
    Font *font = run.font;
    CairoFontData *data = nullptr, *scratch = nullptr;
    bool ours;
    {
        std::lock_guard<std::mutex> guard(font->mutex);
        ours = !font->render_data || font->render_data_free == cairo_font_data_free;
        if (ours)
            data = static_cast<CairoFontData *>(font->render_data);
    }
    if (!data) {
        CairoFontData *made = cairo_font_data_new(font);
        if (ours) {
            std::lock_guard<std::mutex> guard(font->mutex);
            if (!font->render_data) {
                font->render_data = made;
                font->render_data_free = cairo_font_data_free;
                made = nullptr;
            }
            if (font->render_data_free == cairo_font_data_free)
                data = static_cast<CairoFontData *>(font->render_data);
        }
        if (made && data)
            cairo_font_data_free(made);
        else if (made)
            scratch = made;
    }
    if (!data)
        data = scratch;

    // The face and its pattern options never change once made: merged
    // outside the lock, which other threads drawing the font want too.
    cairo_font_options_t *options = cairo_font_options_copy(data->pattern_options);
    if (context_options)
        cairo_font_options_merge(options, context_options);
    if (scratch) {
        auto made = std::make_shared<ScaledFont>();
        made->font = make_scaled_font(data, run, device, options);
        made->options = options;
        cairo_font_data_free(scratch);
        return made;
    }
    ScaledKey key{run.rotation, device.xx, device.xy,
                  device.yx,    device.yy, cairo_font_options_hash(options)};
    {
        std::lock_guard<std::mutex> guard(font->mutex);
        std::shared_ptr<ScaledFont> *cached = data->scaled.find(key);
        if (cached && cairo_font_options_equal((*cached)->options, options)) {
            std::shared_ptr<ScaledFont> found = *cached;
            cairo_font_options_destroy(options);
            return found;
        }
    }
    auto made = std::make_shared<ScaledFont>();
    made->font = make_scaled_font(data, run, device, options);
    made->options = options;
    made->masks = std::make_unique<GlyphMasks>(made->font, plain_outlines(font->pattern));
    // Declared before the lock, so freed after it is released.
    std::vector<std::shared_ptr<ScaledFont>> evicted;
    std::shared_ptr<ScaledFont> stored;
    {
        std::lock_guard<std::mutex> guard(font->mutex);
        std::shared_ptr<ScaledFont> *cached = data->scaled.find(key);
        if (cached && cairo_font_options_equal((*cached)->options, made->options))
            stored = *cached;
        else
            stored = data->scaled.insert(key, made, &evicted);
    }
    return stored;
}

// Each drawing thread's most recently used scaled fonts, in front of the
// fonts' own caches: threads drawing the same few fonts would otherwise
// take turns at each font's lock for every run.  Entries are keyed by the
// font's id (a freed font's address may come back) and do not keep their
// scaled font: one its font has dropped (evicted, or the font freed) is
// gone from here too.
class ThreadScaledFonts {
public:
    ThreadScaledFonts() = default;
    ThreadScaledFonts(const ThreadScaledFonts &) = delete;
    ThreadScaledFonts &operator=(const ThreadScaledFonts &) = delete;
    ~ThreadScaledFonts()
    {
        for (Entry &e : entries_)
            destroy_options(e.options);
    }

    std::shared_ptr<ScaledFont> find(const GlyphRun &run, const cairo_matrix_t &device,
                                     const cairo_font_options_t *options)
    {
        for (Entry &e : entries_)
            if (e.font == run.font->id && e.rotation == run.rotation && e.xx == device.xx &&
                e.xy == device.xy && e.yx == device.yx && e.yy == device.yy &&
                options_equal(e.options, options)) {
                std::shared_ptr<ScaledFont> scaled = e.scaled.lock();
                if (!scaled) {
                    e.font = 0, e.used = 0; // free for the one about to be made
                    break;
                }
                e.used = ++clock_;
                return scaled;
            }
        return nullptr;
    }

    void insert(const GlyphRun &run, const cairo_matrix_t &device,
                const cairo_font_options_t *options, const std::shared_ptr<ScaledFont> &scaled)
    {
        Entry *oldest = &entries_[0];
        for (Entry &e : entries_)
            if (e.used < oldest->used)
                oldest = &e;
        destroy_options(oldest->options);
        *oldest = {run.font->id,
                   run.rotation,
                   device.xx,
                   device.xy,
                   device.yx,
                   device.yy,
                   options ? cairo_font_options_copy(options) : nullptr,
                   scaled,
                   ++clock_};
    }

private:
    struct Entry {
        uint64_t font = 0; // 0: free
        double rotation = 0, xx = 0, xy = 0, yx = 0, yy = 0;
        cairo_font_options_t *options = nullptr; // a copy of the context's
        std::weak_ptr<ScaledFont> scaled;
        uint64_t used = 0;
    };
    static constexpr size_t kEntries = 32;
    Entry entries_[kEntries];
    uint64_t clock_ = 0;
};

} // namespace

std::shared_ptr<ScaledFont> scaled_font_for(const GlyphRun &run, const cairo_matrix_t &target,
                                            const cairo_font_options_t *context_options)
{
    static thread_local ThreadScaledFonts recent;
    cairo_matrix_t device = target;
    device.x0 = device.y0 = 0;
    if (std::shared_ptr<ScaledFont> known = recent.find(run, device, context_options))
        return known;
    std::shared_ptr<ScaledFont> scaled = font_scaled_font(run, device, context_options);
    // A font made for one draw (another binding owns the font's slot) is not kept.
    if (scaled->masks)
        recent.insert(run, device, context_options, scaled);
    return scaled;
}

} // namespace velto

extern "C" cairo_scaled_font_t *velto_cairo_font_get_scaled_font(VeltoFont *font)
{
    velto::Font *f = velto::font_object_font(font);
    g_return_val_if_fail(f != nullptr, nullptr);
    if (!(f->size_px > 0))
        return nullptr;
    velto::GlyphRun run;
    run.font = f;
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    std::shared_ptr<velto::ScaledFont> scaled = velto::scaled_font_for(run, identity, nullptr);
    return scaled && scaled->font ? cairo_scaled_font_reference(scaled->font) : nullptr;
}
