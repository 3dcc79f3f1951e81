// SPDX-License-Identifier: MIT
// The cairo binding's C entry points and what a context keeps for it: the
// cairo font options given and those of the last target, and the
// resolution.  The drawing is in render-cairo.cc.
#include <velto/velto-cairo.h>

#include "render/render-cairo.hh"
#include "render/render-cairo-fonts.hh"
#include "render/render-raster.hh"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velto {

namespace {

// ------------------------------------------------------ context options

// What a context keeps in its backend options slot.
struct CairoContextOptions {
    cairo_font_options_t *user = nullptr;    // from velto_cairo_context_set_font_options
    cairo_font_options_t *surface = nullptr; // of the target at the last update
    // Rebuilt by update_merged whenever either of the other two changes; this is the set that
    // drawing reads, and it stays NULL until the first rebuild.
    cairo_font_options_t *merged = nullptr;  // surface options, the user's override them
};

// Besides freeing the record, the address of this function marks the slot as ours: context_options
// compares it before casting the untyped pointer.
void context_options_free(void *data)
{
    auto *o = static_cast<CairoContextOptions *>(data);
    destroy_options(o->user);
    destroy_options(o->surface);
    destroy_options(o->merged);
    delete o;
}

// The context's options record, made on first use when create; NULL when
// another binding uses the slot.
CairoContextOptions *context_options(VeltoContext *context, bool create)
{
    ContextInfo &info = context_info(context);
    if (!info.font_options && create) {
        info.font_options = new CairoContextOptions;
        info.font_options_free = context_options_free;
    }
    // The slot is untyped, so a different free function means that its data has another layout and
    // must not be cast.
    if (!info.font_options || info.font_options_free != context_options_free)
        return nullptr;
    return static_cast<CairoContextOptions *>(info.font_options);
}

// Starts afresh each time, because merging into the old result would keep options that the user or
// the surface no longer sets.
void update_merged(CairoContextOptions *o)
{
    destroy_options(o->merged);
    // Before any target has been seen there are no surface options, so cairo's defaults are the
    // base. The merge then replaces just those options the user set to something other than
    // default.
    o->merged = o->surface ? cairo_font_options_copy(o->surface) : cairo_font_options_create();
    if (o->user)
        cairo_font_options_merge(o->merged, o->user);
}

} // namespace

} // namespace velto

using namespace velto;

extern "C" {

VeltoFontMap *velto_cairo_font_map_new(void)
{
    return font_map_new();
}

void velto_cairo_font_map_set_resolution(VeltoFontMap *fontmap, double dpi)
{
    g_return_if_fail(fontmap != nullptr);
    g_return_if_fail(dpi > 0 && std::isfinite(dpi));
    FontMapInfo &info = font_map_info(fontmap);
    // An unchanged resolution must not reach font_map_changed, which announces a change.
    if (info.dpi_x == dpi && info.dpi_y == dpi)
        return;
    info.dpi_x = info.dpi_y = dpi;
    font_map_changed(fontmap);
}

double velto_cairo_font_map_get_resolution(VeltoFontMap *fontmap)
{
    g_return_val_if_fail(fontmap != nullptr, 0.0);
    return font_map_info(fontmap).dpi_y;
}

void velto_cairo_context_set_font_options(VeltoContext *context,
                                          const cairo_font_options_t *options)
{
    g_return_if_fail(context != nullptr);
    CairoContextOptions *o = context_options(context, true);
    if (!o || options_equal(o->user, options))
        return;
    destroy_options(o->user);
    // A copy is kept, so the caller still owns options and may destroy it after the call.
    if (options)
        o->user = cairo_font_options_copy(options);
    update_merged(o);
    context_changed(context);
}

// Gives back the user's own options, not the merged ones, and NULL when none were set. The context
// owns the result, and setting different options frees it.
const cairo_font_options_t *velto_cairo_context_get_font_options(VeltoContext *context)
{
    g_return_val_if_fail(context != nullptr, nullptr);
    CairoContextOptions *o = context_options(context, false);
    return o ? o->user : nullptr;
}

void velto_cairo_update_context(cairo_t *cr, VeltoContext *context)
{
    g_return_if_fail(cr != nullptr);
    g_return_if_fail(context != nullptr);
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    // The members are named one by one because cairo_matrix_t stores yx before xy; copying the
    // struct as a whole would swap the two.
    VeltoMatrix m = {cm.xx, cm.xy, cm.yx, cm.yy, cm.x0, cm.y0};
    const VeltoMatrix *current = velto_context_get_matrix(context);
    // A context without a matrix counts as identity. The comparison is bytewise, so 0.0 and -0.0
    // differ, which costs no more than a redundant set.
    bool same = current ? std::memcmp(current, &m, sizeof m) == 0 : matrix_is_identity(m);
    if (!same)
        velto_context_set_matrix(context, &m);

    // This object is either destroyed on the early return below or handed over to the record,
    // which then owns it.
    cairo_font_options_t *surface = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), surface);
    CairoContextOptions *o = context_options(context, true);
    if (!o || options_equal(o->surface, surface)) {
        cairo_font_options_destroy(surface);
        return;
    }
    destroy_options(o->surface);
    o->surface = surface;
    update_merged(o);
    context_changed(context);
}

// The context takes its matrix and surface options from cr before the layout is made. The local
// references to map and context are dropped along the way, and the caller owns the returned
// layout.
VeltoLayout *velto_cairo_create_layout(cairo_t *cr)
{
    g_return_val_if_fail(cr != nullptr, nullptr);
    VeltoFontMap *map = velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    g_object_unref(map);
    velto_cairo_update_context(cr, context);
    VeltoLayout *layout = velto_layout_new(context);
    g_object_unref(context);
    return layout;
}

// The font options a layout's context gives its glyphs, if any.
static const cairo_font_options_t *layout_font_options(VeltoLayout *layout)
{
    // Looks the record up without creating one, so drawing leaves the context as it was. The
    // options are those of the last update; a new target counts only after
    // velto_cairo_update_context.
    VeltoContext *context = velto_layout_get_context(layout);
    CairoContextOptions *o = context ? context_options(context, false) : nullptr;
    return o ? o->merged : nullptr;
}

void velto_cairo_show_layout(cairo_t *cr, VeltoLayout *layout)
{
    g_return_if_fail(cr != nullptr);
    g_return_if_fail(layout != nullptr);
    cairo_render_draw_list(cr, layout_draw_list(layout), layout_font_options(layout));
}

void velto_cairo_show_layout_line(cairo_t *cr, VeltoLayoutLine *line)
{
    g_return_if_fail(cr != nullptr);
    g_return_if_fail(line != nullptr);
    DrawList list;
    layout_line_draw_list(line, list);
    cairo_render_draw_list(cr, list, layout_font_options(line->layout));
}

void velto_cairo_layout_path(cairo_t *cr, VeltoLayout *layout)
{
    g_return_if_fail(cr != nullptr);
    g_return_if_fail(layout != nullptr);
    cairo_path_draw_list(cr, layout_draw_list(layout), layout_font_options(layout));
}

void velto_cairo_layout_line_path(cairo_t *cr, VeltoLayoutLine *line)
{
    g_return_if_fail(cr != nullptr);
    g_return_if_fail(line != nullptr);
    DrawList list;
    layout_line_draw_list(line, list);
    cairo_path_draw_list(cr, list, layout_font_options(line->layout));
}

// A zigzag band: its upper edge runs between the rectangle's top and
// height - thickness below it, in slopes of 45 degrees fitted to the
// width, the lower edge a thickness below the upper.
void velto_cairo_show_error_underline(cairo_t *cr, double x, double y, double width, double height)
{
    g_return_if_fail(cr != nullptr);
    // Written as a negated test so that a NaN width or height, which fails every comparison, also
    // returns here.
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height) ||
        !std::isfinite(x) || !std::isfinite(y))
        return;
    const double thickness = height / 3, amplitude = height - thickness;
    // At least one step keeps the division below valid for narrow widths, and the upper limit
    // bounds the point count and the cast to int. For width 9 and height 3, amplitude is 2, 4.5
    // rounds to 5 steps, and each is 1.8 wide.
    const int steps = (int) std::clamp(std::round(width / amplitude), 1.0, 100000.0);
    const double step = width / steps;
    // The current path is not part of what cairo_save keeps, and cairo_fill clears it, so the
    // caller's path is copied here and appended again at the end.
    cairo_path_t *path = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    for (int i = 0; i <= steps; i++)
        cairo_line_to(cr, x + i * step, y + (i % 2 ? 0 : amplitude));
    // Runs back from right to left to close the band. With height 3, even points lie at y + 3 and
    // odd ones at y + 1, against y + 2 and y on the upper edge.
    for (int i = steps; i >= 0; i--)
        cairo_line_to(cr, x + i * step, y + thickness + (i % 2 ? 0 : amplitude));
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    // Appending a path that failed to copy would put cr itself into an error state.
    if (path->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

void velto_cairo_context_set_resolution(VeltoContext *context, double dpi)
{
    g_return_if_fail(context != nullptr);
    // Every unusable value becomes -1, the value for no resolution. A stored NaN would never equal
    // itself, so each later call would report a change.
    if (!std::isfinite(dpi) || dpi <= 0)
        dpi = -1;
    ContextInfo &info = context_info(context);
    if (info.dpi == dpi)
        return;
    info.dpi = dpi;
    context_changed(context);
}

double velto_cairo_context_get_resolution(VeltoContext *context)
{
    g_return_val_if_fail(context != nullptr, -1);
    return context_info(context).dpi;
}

} // extern "C"
