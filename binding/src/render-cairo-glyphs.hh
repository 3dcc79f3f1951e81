// Glyphs drawn into cairo image surfaces through masks of our own.
//
// cairo's image backend composites every glyph of every font under one
// process-wide lock (its glyph cache), so threads drawing text take turns.
// Here each scaled font keeps the coverage masks cairo rendered for its
// glyphs; a run is drawn by adding its glyphs' masks into one mask (as
// cairo's own glyph compositing does) and masking the source with it, an
// operation that needs no global lock.  The pictures are cairo's own.
// Huge glyphs of outline fonts are filled as paths.
#pragma once

#include "lru-cache.hh"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velto {

// A glyph's coverage, cairo's rendering of it: the glyph origin lies at
// column left and row top of the mask.
struct GlyphMask {
    int left = 0, top = 0;
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;   // width * rows, top row first
};

// The masks of one scaled font, shared by every thread that draws it.
class GlyphMasks {
public:
    // font is borrowed and outlives the masks; outlines: its glyphs are
    // one-colour outlines (then huge glyphs are filled as paths).
    GlyphMasks(cairo_scaled_font_t *font, bool outlines) : font_(font), outlines_(outlines) {}

    // Draws n glyphs at their user-space positions in cr's current source
    // (the current path is lost).  False, drawing nothing, when the target
    // or the font cannot be drawn this way (a vector or X target, a device
    // scale, subpixel or colour glyphs, huge bitmaps): the caller draws
    // with cairo_show_glyphs.
    bool show(cairo_t *cr, const cairo_glyph_t *glyphs, int n);

private:
    std::shared_ptr<const GlyphMask> mask(uint32_t glyph);
    std::shared_ptr<const GlyphMask> render(uint32_t glyph);

    cairo_scaled_font_t *font_;
    const bool outlines_;
    std::mutex mutex_;   // guards what follows
    bool plain_ = true;  // every glyph so far is plain coverage
    LruCache<uint32_t, std::shared_ptr<const GlyphMask>> masks_{1024};
};

}  // namespace velto
