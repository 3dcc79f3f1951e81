// SPDX-License-Identifier: MIT
// VeltoLayoutRun: a piece of a line in one font, with the glyphs drawing
// shows, placed as the draw list places them.  A run copies its line's
// glyphs (nothing is shaped again) so that it outlives the layout's
// state.
#include "layout/layout-run.hh"
#include "layout/draw-list.hh"
#include "layout/lines.hh"

#include <algorithm>

// Hands a run of a positioned line to C callers as a reference-counted object. layout_run_new
// first places the glyphs with the helpers it shares with drawing, then puts them in left-to-right
// order and rewrites their offsets against a pen that moves by the widths. The getters read the
// fields it filled in, and the last unref drops the font and the glyphs together.
static_assert(velto::kGlyphEmpty == VELTO_GLYPH_EMPTY, "the public empty glyph");
static_assert(velto::kGlyphUnknownFlag == VELTO_GLYPH_UNKNOWN_FLAG, "the public unknown flag");

struct _VeltoLayoutRun {
    gatomicrefcount ref;
    int offset = 0, length = 0, level = 0;
    VeltoGravity gravity = VELTO_GRAVITY_SOUTH;
    VeltoFont *font = nullptr; // a reference
    std::vector<VeltoGlyphInfo> glyphs;
};

extern "C" {

G_DEFINE_BOXED_TYPE(VeltoLayoutRun, velto_layout_run, velto_layout_run_ref, velto_layout_run_unref)
G_DEFINE_BOXED_TYPE(VeltoGlyphInfo, velto_glyph_info, velto_glyph_info_copy, velto_glyph_info_free)

VeltoGlyphInfo *velto_glyph_info_copy(const VeltoGlyphInfo *info)
{
    return info ? (VeltoGlyphInfo *) g_memdup2(info, sizeof *info) : nullptr;
}

void velto_glyph_info_free(VeltoGlyphInfo *info)
{
    g_free(info);
}

VeltoLayoutRun *velto_layout_run_ref(VeltoLayoutRun *run)
{
    if (run)
        g_atomic_ref_count_inc(&run->ref);
    return run;
}

void velto_layout_run_unref(VeltoLayoutRun *run)
{
    // The decrement returns true when the count reaches zero, so a run that others still hold
    // returns here.
    if (!run || !g_atomic_ref_count_dec(&run->ref))
        return;
    if (run->font)
        g_object_unref(run->font);
    // The glyph vector needs its destructor, so this must be delete and not g_free.
    delete run;
}

int velto_layout_run_get_start_index(VeltoLayoutRun *run)
{
    g_return_val_if_fail(run != nullptr, 0);
    return run->offset;
}

int velto_layout_run_get_length(VeltoLayoutRun *run)
{
    g_return_val_if_fail(run != nullptr, 0);
    return run->length;
}

int velto_layout_run_get_level(VeltoLayoutRun *run)
{
    g_return_val_if_fail(run != nullptr, 0);
    return run->level;
}

VeltoGravity velto_layout_run_get_gravity(VeltoLayoutRun *run)
{
    g_return_val_if_fail(run != nullptr, VELTO_GRAVITY_SOUTH);
    return run->gravity;
}

VeltoFont *velto_layout_run_get_font(VeltoLayoutRun *run)
{
    g_return_val_if_fail(run != nullptr, nullptr);
    // Borrowed: the run keeps the reference, so a caller that outlives the run must take its own.
    return run->font;
}

const VeltoGlyphInfo *velto_layout_run_get_glyphs(VeltoLayoutRun *run, int *n_glyphs)
{
    // Set before the check, so a null run still gives a count of 0 along with the null pointer.
    if (n_glyphs)
        *n_glyphs = 0;
    g_return_val_if_fail(run != nullptr, nullptr);
    if (n_glyphs)
        *n_glyphs = (int) run->glyphs.size();
    return run->glyphs.empty() ? nullptr : run->glyphs.data();
}

} // extern "C"

namespace velto {

VeltoLayoutRun *layout_run_new(LayoutImpl *impl, const Run &run)
{
    auto *out = new _VeltoLayoutRun;
    g_atomic_ref_count_init(&out->ref);
    out->offset = run.offset;
    out->length = run.length;
    // The item's own level is reported, since piece_of adds one to run.level for north and west
    // gravity: an item at level 0 facing north has run.level 1 but shows 0 here.
    out->level = run.item ? run.item->level : run.level;
    out->gravity = run.item ? run.item->gravity : VELTO_GRAVITY_SOUTH;
    VeltoFontMap *map = velto_context_get_font_map(impl->context);
    out->font = font_object_new(run.font, map ? font_map_info(map).dpi_y : 96.0);

    std::vector<int> lefts;
    run_glyph_lefts(run, lefts);
    const int rise = run_rise(impl, run);
    const bool own_text = run.ellipsis || run.hyphen;
    const int end = run.offset + run.length;
    out->glyphs.reserve(run.glyphs.size());
    for (size_t i = 0; i < run.glyphs.size(); i++) {
        const Glyph &g = run.glyphs[i];
        VeltoGlyphInfo info;
        info.glyph = g.glyph;
        info.width = g.advance;
        int x = 0, y = 0;
        glyph_origin(run, g, lefts[i], -rise, &x, &y);
        info.x_offset = x - lefts[i]; // made relative to the pen below
        info.y_offset = y;
        // An ellipsis or hyphen has no text of its own in the layout, so its glyphs point at the
        // run's start. Other clusters are held to the run's bytes, end included: with offset 10
        // and length 5, cluster 17 becomes 15.
        info.cluster = own_text ? run.offset : std::clamp((int) g.cluster, run.offset, end);
        out->glyphs.push_back(info);
    }
    // Glyphs turned upside down or against the line run from the right:
    // left to right they come in the other order.
    const bool reversed = run.item && (run.item->gravity == VELTO_GRAVITY_NORTH ||
                                       run.item->gravity == VELTO_GRAVITY_WEST);
    std::vector<size_t> order(run.glyphs.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = reversed ? order.size() - 1 - i : i;
    std::vector<VeltoGlyphInfo> sorted;
    sorted.reserve(order.size());
    int pen = 0;
    for (size_t i : order) {
        VeltoGlyphInfo info = out->glyphs[i];
        // Keeps pen + x_offset equal to the x that glyph_origin gave. With lefts {20, 0} and
        // widths {10, 20} taken in reverse, glyph 1 adds 0 - 0 and moves the pen to 20, then glyph
        // 0 adds 20 - 20.
        info.x_offset = unit_add(info.x_offset, (int64_t) lefts[i] - pen);
        pen = unit_add(pen, info.width);
        sorted.push_back(info);
    }
    out->glyphs.swap(sorted);
    return out;
}

} // namespace velto
