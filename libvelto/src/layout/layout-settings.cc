// SPDX-License-Identifier: MIT
// VeltoLayout's plain settings: each setter stores its value and drops
// the laid-out state when the value changed.
#include "layout/layout.hh"

#include <algorithm>
#include <cmath>

using namespace velto;

// Stores a plain setting; the layout is laid out again on next use when
// it changed.
template <typename T>
static void store_setting(VeltoLayout *layout, T LayoutImpl::*field, T value)
{
    // Both arguments deduce T, so a caller has to pass exactly the field's type. An equal value
    // returns here and keeps the laid-out lines, and iterators walking them go on.
    if (layout->impl->*field == value)
        return;
    layout->impl->*field = value;
    // Nothing is laid out here, so several setters in a row cost one pass. An iterator made before
    // this call ends at its next step, as iter_ended finds the layout no longer valid.
    layout->impl->invalidate();
}

// All negative widths become -1, so going from -1 to -5 is no change; 0 stays a width of its own.
static int width_value(int w)
{
    return w < 0 ? -1 : w;
}
// Negative spacing is kept, down to -kUnitLimit.
static int spacing_value(int s)
{
    return std::clamp(s, -kUnitLimit, kUnitLimit);
}
// NaN, infinities, zero and negative factors all become 0, and large ones stop at 1000: 1.5 stays
// 1.5, 2000 gives 1000, -1 gives 0. A stored NaN would never equal itself, so store_setting would
// drop the lines at each call.
static float line_spacing_value(float f)
{
    return std::isfinite(f) && f > 0 ? std::min(f, 1000.0f) : 0.0f;
}
extern "C" {

void velto_layout_set_font_description(VeltoLayout *layout, const VeltoFontDescription *desc)
{
    CHECK_LAYOUT_VOID(layout);
    // The copy is made before reset lets go of the old description, so the pointer from the getter
    // may be passed back in. Null clears the description. Nothing is compared here: an equal
    // description drops the lines too.
    layout->impl->desc.reset(desc ? velto_font_description_copy(desc) : nullptr);
    layout->impl->invalidate();
}

const VeltoFontDescription *velto_layout_get_font_description(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    // The layout keeps ownership, and the next velto_layout_set_font_description ends the
    // pointer's life.
    return layout->impl->desc.get();
}

void velto_layout_set_tabs(VeltoLayout *layout, VeltoTabArray *tabs)
{
    CHECK_LAYOUT_VOID(layout);
    // The array is kept as given, for get_tabs; equal stops keep the lines.
    bool same = tab_arrays_equal(layout->impl->tabs.get(), tabs);
    // The comparison has to come before this, which replaces the old array.
    layout->impl->tabs.reset(velto_tab_array_copy(tabs));
    if (!same)
        layout->impl->invalidate();
}

VeltoTabArray *velto_layout_get_tabs(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    // The caller owns this copy; changing it does not touch the layout's tabs.
    return velto_tab_array_copy(layout->impl->tabs.get());
}

void velto_layout_set_width(VeltoLayout *layout, int width)
{
    CHECK_LAYOUT_VOID(layout);
    // The value is normalised before it is compared, so -7 on a layout at -1 keeps the lines.
    store_setting(layout, &LayoutImpl::width, width_value(width));
}

int velto_layout_get_width(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (int) 0);
    return layout->impl->width;
}

void velto_layout_set_height(VeltoLayout *layout, int height)
{
    CHECK_LAYOUT_VOID(layout);
    // Unlike the width, negative heights stay distinct: going from -1 to -2 lays out again.
    store_setting(layout, &LayoutImpl::height, height);
}

int velto_layout_get_height(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (int) 0);
    return layout->impl->height;
}

void velto_layout_set_wrap(VeltoLayout *layout, VeltoWrapMode wrap)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::wrap, wrap);
}

VeltoWrapMode velto_layout_get_wrap(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoWrapMode) 0);
    return layout->impl->wrap;
}

void velto_layout_set_wrap_strategy(VeltoLayout *layout, VeltoWrapStrategy strategy)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::wrap_strategy, strategy);
}

VeltoWrapStrategy velto_layout_get_wrap_strategy(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoWrapStrategy) 0);
    return layout->impl->wrap_strategy;
}

void velto_layout_set_hyphens(VeltoLayout *layout, VeltoHyphens hyphens)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::hyphens, hyphens);
}

VeltoHyphens velto_layout_get_hyphens(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoHyphens) 0);
    return layout->impl->hyphens;
}

void velto_layout_set_ellipsize(VeltoLayout *layout, VeltoEllipsizeMode ellipsize)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::ellipsize, ellipsize);
}

VeltoEllipsizeMode velto_layout_get_ellipsize(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoEllipsizeMode) 0);
    return layout->impl->ellipsize;
}

void velto_layout_set_indent(VeltoLayout *layout, int indent)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::indent, indent);
}

int velto_layout_get_indent(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (int) 0);
    return layout->impl->indent;
}

void velto_layout_set_alignment(VeltoLayout *layout, VeltoAlignment alignment)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::alignment, alignment);
}

VeltoAlignment velto_layout_get_alignment(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoAlignment) 0);
    return layout->impl->alignment;
}

void velto_layout_set_justify(VeltoLayout *layout, gboolean justify)
{
    CHECK_LAYOUT_VOID(layout);
    // The test against 0 makes a bool, the field's type, so 1 and 2 count as the same setting.
    store_setting(layout, &LayoutImpl::justify, justify != 0);
}

gboolean velto_layout_get_justify(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (gboolean) 0);
    return layout->impl->justify;
}

void velto_layout_set_auto_dir(VeltoLayout *layout, gboolean auto_dir)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::auto_dir, auto_dir != 0);
}

gboolean velto_layout_get_auto_dir(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (gboolean) 0);
    return layout->impl->auto_dir;
}

void velto_layout_set_single_paragraph_mode(VeltoLayout *layout, gboolean setting)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::single_paragraph, setting != 0);
}

gboolean velto_layout_get_single_paragraph_mode(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (gboolean) 0);
    return layout->impl->single_paragraph;
}

void velto_layout_set_spacing(VeltoLayout *layout, int spacing)
{
    CHECK_LAYOUT_VOID(layout);
    // The getter returns the clamped spacing, which can differ from the argument.
    store_setting(layout, &LayoutImpl::spacing, spacing_value(spacing));
}

int velto_layout_get_spacing(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (int) 0);
    return layout->impl->spacing;
}

void velto_layout_set_line_spacing(VeltoLayout *layout, float factor)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::line_spacing, line_spacing_value(factor));
}

float velto_layout_get_line_spacing(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (float) 0);
    // This is the factor after line_spacing_value: 0 after setting -2.
    return layout->impl->line_spacing;
}
} // extern "C"
