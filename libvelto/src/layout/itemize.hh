// SPDX-License-Identifier: MIT
// Itemizing (itemize.cc): the first half of the pipeline.
#pragma once

#include "layout/layout-internal.hh"
#include "layout/styles.hh"

#include <vector>

namespace velto {

class FontChooser;
class ParagraphReuse;
struct CharInfo;
struct StyleSegment;

// Fills impl->styles and impl->paragraphs from the text (the paragraphs
// with their characters, log attributes and shaped items), taking from
// reuse, when given, the paragraphs of the last pass that did not change.
void itemize(LayoutImpl *impl, ParagraphReuse *reuse = nullptr);
// Itemizes the paragraphs of impl->paragraphs numbered in `which`, cut
// and not yet itemized, under segments (restyle_stretch's, which cover
// them).
void itemize_paragraphs(LayoutImpl *impl, const std::vector<size_t> &which,
                        const std::vector<StyleSegment> &segments);
// The middle of itemizing a paragraph: from its characters, levels and
// scripts (text), its log attributes, emoji sequences, fonts (info, one
// entry per character), items (not shaped) and hyphen points.  seg is as
// FontChooser::choose takes it.
void make_unshaped_items(LayoutImpl *impl, Paragraph &p, ParagraphChars &text,
                         const std::vector<StyleSegment> &segments, size_t &seg,
                         FontChooser &fonts, std::vector<CharInfo> &info);

} // namespace velto
