// SPDX-License-Identifier: MIT
// VeltoLayoutIter: walks the lines of a layout from the top.
#include "layout/layout-internal.h"
#include "layout/ink.hh"
#include "layout/lines.hh"

struct _VeltoLayoutIter {
    VeltoLayout *layout; // a reference
    int line;
};

using namespace velto;

static Line *iter_line(VeltoLayoutIter *iter)
{
    LayoutImpl *impl = layout_impl(iter->layout);
    impl->ensure();
    if (impl->lines.empty())
        return nullptr;
    int i = CLAMP(iter->line, 0, (int) impl->lines.size() - 1);
    return impl->lines[i].get();
}

extern "C" {

G_DEFINE_BOXED_TYPE(VeltoLayoutIter, velto_layout_iter, velto_layout_iter_copy,
                    velto_layout_iter_free)

VeltoLayoutIter *velto_layout_get_iter(VeltoLayout *layout)
{
    g_return_val_if_fail(VELTO_IS_LAYOUT(layout), nullptr);
    VeltoLayoutIter *iter = g_slice_new(VeltoLayoutIter);
    iter->layout = (VeltoLayout *) g_object_ref(layout);
    iter->line = 0;
    return iter;
}

VeltoLayoutIter *velto_layout_iter_copy(VeltoLayoutIter *iter)
{
    if (!iter)
        return nullptr;
    VeltoLayoutIter *copy = g_slice_new(VeltoLayoutIter);
    copy->layout = (VeltoLayout *) g_object_ref(iter->layout);
    copy->line = iter->line;
    return copy;
}

void velto_layout_iter_free(VeltoLayoutIter *iter)
{
    if (!iter)
        return;
    g_object_unref(iter->layout);
    g_slice_free(VeltoLayoutIter, iter);
}

VeltoLayoutLine *velto_layout_iter_get_line_readonly(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, nullptr);
    return iter_line(iter);
}

VeltoLayoutLine *velto_layout_iter_get_line(VeltoLayoutIter *iter)
{
    return velto_layout_iter_get_line_readonly(iter);
}

int velto_layout_iter_get_baseline(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, 0);
    Line *line = iter_line(iter);
    return line ? line->y + line->ascent : 0;
}

void velto_layout_iter_get_line_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                        VeltoRectangle *logical_rect)
{
    g_return_if_fail(iter != nullptr);
    Line *line = iter_line(iter);
    VeltoRectangle ink = {0, 0, 0, 0}, logical = {0, 0, 0, 0};
    if (line) {
        ink = line_ink(layout_impl(iter->layout), *line);
        if (ink.width > 0 && ink.height > 0) {
            ink.x += line->x;
            ink.y += line->y + line->ascent;
        }
        logical = line_logical(*line);
    }
    if (ink_rect)
        *ink_rect = ink;
    if (logical_rect)
        *logical_rect = logical;
}

gboolean velto_layout_iter_next_line(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, FALSE);
    if (velto_layout_iter_at_last_line(iter))
        return FALSE;
    iter->line++;
    return TRUE;
}

gboolean velto_layout_iter_at_last_line(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, TRUE);
    LayoutImpl *impl = layout_impl(iter->layout);
    impl->ensure();
    return iter->line + 1 >= (int) impl->lines.size();
}

} // extern "C"
