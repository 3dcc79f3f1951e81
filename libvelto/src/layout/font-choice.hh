// SPDX-License-Identifier: MIT
// The font choice stage (font-choice.cc): a font for every character.
#pragma once

#include "layout/layout-internal.hh"
#include "layout/styles.hh"

#include <memory>
#include <vector>

namespace velto {

struct CharFont {
    Font *font = nullptr;
    bool missing = false;
    bool synthetic_caps = false; // a capital of font stands in for the character
};

// What itemizing knows of one character once its font is chosen.
struct CharInfo {
    int level;
    VeltoScript script;
    int style;
    VeltoGravity gravity;
    CharFont font;
    bool separator;
    bool shown_ignorable;
};

// The font set of a style under a gravity (loaded on first use, then held
// by impl->fontsets).
FontSet *style_fontset(LayoutImpl *impl, int style, VeltoGravity gravity);

// Chooses the fonts of one itemizing pass, keeping the answers of the font
// map's coverage questions from paragraph to paragraph.
class FontChooser {
public:
    explicit FontChooser(LayoutImpl *impl);
    ~FontChooser();
    FontChooser(const FontChooser &) = delete;
    FontChooser &operator=(const FontChooser &) = delete;

    // Fills info with one entry per character of p, whose characters,
    // levels, scripts and emoji sequences text holds.  seg is the index of
    // the segment that holds p's first byte and moves along with the
    // characters.
    void choose(const Paragraph &p, const ParagraphChars &text,
                const std::vector<StyleSegment> &segments, size_t &seg,
                std::vector<CharInfo> &info);

private:
    struct Caches;
    LayoutImpl *impl_;
    std::unique_ptr<Caches> caches_;
};

} // namespace velto
