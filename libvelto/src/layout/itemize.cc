// SPDX-License-Identifier: MIT
// Itemizing: runs the stages that turn the layout's text and attributes
// into shaped items.  Takes impl->text, impl->attrs and the settings;
// gives impl->styles and impl->paragraphs, each paragraph with its
// characters, log attributes, items (one level, script, style, font and
// gravity each, in logical order, shaped once) and character advances.
// The stages: styles, paragraphs, bidi, script runs, font choice, item
// shaping.
#include "layout/itemize.hh"
#include "layout/bidi.hh"
#include "layout/font-choice.hh"
#include "layout/hyphens.hh"
#include "layout/item-shaping.hh"
#include "layout/paragraphs.hh"
#include "layout/reuse.hh"
#include "layout/script-runs.hh"
#include "layout/styles.hh"

namespace velto {

static bool same_item(const CharInfo &a, const CharInfo &b)
{
    return a.level == b.level && a.script == b.script && a.style == b.style &&
           a.gravity == b.gravity && a.font.font == b.font.font &&
           a.font.missing == b.font.missing && a.font.synthetic_caps == b.font.synthetic_caps &&
           a.separator == b.separator && a.shown_ignorable == b.shown_ignorable;
}

static void make_items(LayoutImpl *impl, Paragraph &p, const std::vector<CharInfo> &info)
{
    const int n = (int) info.size();
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && same_item(info[i], info[j]))
            j++;
        Item item;
        item.offset = p.char_offset[i];
        item.length = p.char_offset[j] - p.char_offset[i];
        item.level = info[i].level;
        item.script = info[i].script;
        item.style = info[i].style;
        item.font = info[i].font.font;
        item.missing = info[i].font.missing;
        item.separator = info[i].separator;
        item.shown_ignorables = info[i].shown_ignorable;
        item.synthetic_caps = info[i].font.synthetic_caps;
        item.gravity = info[i].gravity;
        for (int k = i; k < j; k++)
            p.char_item[k] = (int) p.items.size();
        p.items.push_back(std::move(item));
        i = j;
    }
}

// No line break between two characters of spans that allow none.
static void forbid_breaks(LayoutImpl *impl, Paragraph &p, const std::vector<CharInfo> &info)
{
    for (size_t i = 1; i < info.size(); i++) {
        if (impl->styles[info[i].style].allow_breaks ||
            impl->styles[info[i - 1].style].allow_breaks || p.attrs[i].is_mandatory_break)
            continue;
        p.attrs[i].is_line_break = false;
        p.attrs[i].is_char_break = false;
    }
}

void make_unshaped_items(LayoutImpl *impl, Paragraph &p, ParagraphChars &text,
                         const std::vector<StyleSegment> &segments, size_t &seg,
                         FontChooser &fonts, std::vector<CharInfo> &info)
{
    find_breaks(impl, p, text.chars, text.sequences);
    fonts.choose(p, text, segments, seg, info);
    p.char_item.assign(text.chars.size(), 0);
    make_items(impl, p, info);
    hyphenate_paragraph(impl, p, text.chars.data());
    // Last, so that no break it adds falls where the text allows none.
    forbid_breaks(impl, p, info);
}

static void itemize_paragraph(LayoutImpl *impl, Paragraph &p,
                              const std::vector<StyleSegment> &segments, size_t &seg,
                              FontChooser &fonts)
{
    ParagraphChars text;
    decode_paragraph(impl, p, text.chars);

    while (seg + 1 < segments.size() && segments[seg].end <= p.offset)
        seg++;
    p.style_at_start = segments[seg].style;

    bidi_levels(impl, p, text.chars, text.levels);
    p.dir = (p.level & 1) ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR;
    resolve_scripts(text.chars, text.scripts);

    std::vector<CharInfo> info;
    make_unshaped_items(impl, p, text, segments, seg, fonts, info);
    // What itemizing kept per character goes before the glyphs come: a
    // long paragraph would hold both at once.
    std::vector<CharInfo>().swap(info);
    text = ParagraphChars();
    shape_items(impl, p);
}

void itemize(LayoutImpl *impl, ParagraphReuse *reuse)
{
    std::vector<StyleSegment> segments = compute_styles(impl);
    split_paragraphs(impl);
    if (reuse)
        reuse->prepare(0, impl->paragraphs.size());
    size_t seg = 0;
    FontChooser fonts(impl);
    std::vector<bool> fresh(impl->paragraphs.size(), false);
    for (size_t i = 0; i < impl->paragraphs.size(); i++) {
        if (reuse && reuse->take(i, segments))
            continue;
        Paragraph &p = impl->paragraphs[i];
        const int unknown = impl->unknown_glyphs;
        itemize_paragraph(impl, p, segments, seg, fonts);
        p.unknown_glyphs = impl->unknown_glyphs - unknown;
        fresh[i] = true;
        impl->paragraphs_shaped++;
    }
    // A paragraph kept for the next pass holds the fonts its items took
    // from sets other than its styles' (the chooser hands such a set to
    // every paragraph of the pass).
    if (!impl->held_fontsets.empty())
        for (size_t i = 0; i < impl->paragraphs.size(); i++)
            if (fresh[i])
                impl->paragraphs[i].held = impl->held_fontsets;
}

void itemize_paragraphs(LayoutImpl *impl, const std::vector<size_t> &which,
                        const std::vector<StyleSegment> &segments)
{
    if (which.empty())
        return;
    // The sets this chooser hands out go to these paragraphs alone: the
    // layout's list does not grow with every edit.
    std::vector<std::shared_ptr<FontSet>> earlier = std::move(impl->held_fontsets);
    impl->held_fontsets.clear();
    {
        FontChooser fonts(impl);
        for (size_t i : which) {
            Paragraph &p = impl->paragraphs[i];
            size_t seg = 0;
            const int unknown = impl->unknown_glyphs;
            itemize_paragraph(impl, p, segments, seg, fonts);
            p.unknown_glyphs = impl->unknown_glyphs - unknown;
            impl->unknown_glyphs = unknown;
            impl->paragraphs_shaped++;
        }
    }
    for (size_t i : which)
        impl->paragraphs[i].held = impl->held_fontsets;
    impl->held_fontsets = std::move(earlier);
}

} // namespace velto
