// SPDX-License-Identifier: MIT
// Line breaking with soft hyphens, inserted hyphens and the attributes
// that change lines (breaks, hyphens, shown characters, case, baseline
// shifts, line heights, spacing), at fuzzed widths and wrap modes.
//
// Input: a Settings record, then n_attrs records of AttrBytes, then the
// text, in which every '~' stands for a soft hyphen (U+00AD).
#include "fuzz-common.h"

#include "velto-internal.hh"

#include <velto/velto.h>
#include <velto/velto-ft2.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The struct is filled by copying the first eight input bytes, so the order and size of the fields
// are the input format; changing either gives existing inputs another meaning.
struct Settings {
    int16_t width;   // points; negative: no wrapping
    int16_t spacing; // 1/16 points
    uint8_t wrap, line_spacing, n_attrs, flags;
};

struct AttrBytes {
    uint8_t type, start, end, value;
};

// Any type byte gives an attribute, since the remainder picks one of ten cases. The result covers
// the whole text until the caller sets its range, and the caller owns it.
VeltoAttribute *make_attr(const AttrBytes &a)
{
    int v = a.value;
    switch (a.type % 10) {
    case 0: return velto_attr_allow_breaks_new(v & 1);
    case 1: return velto_attr_insert_hyphens_new(v & 1);
    case 2: return velto_attr_show_new(VeltoShowFlags(v & 7));
    case 3: return velto_attr_text_transform_new(VeltoTextTransform(v % 4));
    case 4:
        // Values 0 to 7 pick a named shift, odd ones superscript; the rest are distances, from
        // -30720 at 8 through 0 at 128 to 32512 at 255.
        return velto_attr_baseline_shift_new(
            v < 8 ? (v & 1 ? VELTO_BASELINE_SHIFT_SUPERSCRIPT : VELTO_BASELINE_SHIFT_SUBSCRIPT)
                  : (v - 128) * 256);
    case 5: return velto_attr_font_scale_new(VeltoFontScale(v % 4));
    case 6: return velto_attr_line_height_new(v / 32.0);
    case 7: return velto_attr_line_height_new_absolute(v * 512);
    case 8: return velto_attr_overline_new(VeltoOverline(v & 1));
    default: return velto_attr_letter_spacing_new((v - 128) * 64);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Settings s = {};
    if (size < sizeof s)
        return 0;
    std::memcpy(&s, data, sizeof s);
    size_t at = sizeof s;
    VeltoAttrList *attrs = velto_attr_list_new();
    // At most seven records are read (an n_attrs of 9 reads one), and a trailing partial record is
    // left to become text.
    for (int i = 0; i < s.n_attrs % 8 && at + sizeof(AttrBytes) <= size; i++) {
        AttrBytes a;
        std::memcpy(&a, data + at, sizeof a);
        at += sizeof a;
        VeltoAttribute *attr = make_attr(a);
        attr->start_index = a.start;
        // Indices count bytes of the built text, where each '~' takes two: in "~a" the letter is
        // at 2.
        attr->end_index = a.end == 255 ? VELTO_ATTR_INDEX_TO_TEXT_END : a.end;
        // The list takes over the attribute, so it is not destroyed here.
        velto_attr_list_insert(attrs, attr);
    }
    std::string text;
    for (size_t i = at; i < size; i++) {
        if (data[i] == '~')
            text += "\xC2\xAD";
        else
            text += char(data[i]);
    }

    VeltoContext *context = velto_font_map_create_context(fontmap());
    VeltoLayout *layout = velto_layout_new(context);
    VeltoFontDescription *desc = velto_font_description_from_string("Sans 12");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    if (s.flags & 1)
        velto_layout_set_markup(layout, text.data(), (int) text.size());
    else
        velto_layout_set_text(layout, text.data(), (int) text.size());
    // With markup the records are still consumed from the input but not applied.
    if (!(s.flags & 1))
        velto_layout_set_attributes(layout, attrs);
    velto_layout_set_width(layout, s.width < 0 ? -1 : s.width * VELTO_SCALE);
    velto_layout_set_wrap(layout, VeltoWrapMode(s.wrap % 3));
    velto_layout_set_spacing(layout, s.spacing * (VELTO_SCALE / 16));
    velto_layout_set_line_spacing(layout, s.line_spacing / 64.0f);
    velto_layout_set_justify(layout, (s.flags & 2) != 0);
    // Bits 2 and 3 hold 0 to 3, and 3 wraps to the first alignment.
    velto_layout_set_alignment(layout, VeltoAlignment((s.flags >> 2) % 3));
    if (s.flags & 16)
        velto_layout_set_ellipsize(layout, VELTO_ELLIPSIZE_END);
    velto_context_set_base_dir(context, (s.flags & 32) ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR);
    // The direction changed on the context after the layout was made, so the layout has to be told
    // before it is queried.
    velto_layout_context_changed(layout);

    walk_layout(layout);
    velto::layout_draw_list(layout);

    velto_attr_list_unref(attrs);
    g_object_unref(layout);
    g_object_unref(context);
    return 0;
}
