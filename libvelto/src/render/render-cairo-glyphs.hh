// SPDX-License-Identifier: MIT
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

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velto {

// cairo 1.16 keeps the glyphs of every scaled font in one process-wide
// cache, and two threads that look glyphs up at once can wait on each
// other inside cairo: one holds a font's lock and waits for the cache's,
// the other holds the cache's and evicts that font's glyphs.  Every call
// of the binding that looks glyphs up in cairo (their extents, drawing
// them, their paths) is made under this lock; drawing from masks already
// made takes it not.  It is taken with none of ours held, and the scaled
// fonts it is used with are made before it; under it only the FreeType
// library's leaf lock may follow, should cairo free a face inside.
std::mutex &cairo_glyph_lock();

// A glyph's coverage, cairo's rendering of it: the glyph origin lies at
// column left and row top of the mask.  Rows are pitch bytes apart, pitch
// a multiple of kMaskBlock; the bytes past width are zero, so whole blocks
// of a row can be added at once.
struct GlyphMask {
    static constexpr int kMaskBlock = 16;
    uint32_t glyph = 0;
    int left = 0, top = 0;
    int width = 0, rows = 0;
    int pitch = 0;
    std::vector<uint8_t> coverage; // pitch * rows, top row first
};

// The coverage of n glyphs as cairo draws them (in white on a clear ARGB
// surface, each origin on a whole pixel), each cut to its ink, into masks
// (masks[i] for glyphs[i]).  The glyphs are drawn side by side, in as few
// calls into cairo as their sizes allow.  False when a glyph is not plain
// coverage (colour or subpixel glyphs) or 4096 pixels wide or high.
bool render_glyph_masks(cairo_scaled_font_t *font, const uint32_t *glyphs, size_t n,
                        std::vector<std::unique_ptr<GlyphMask>> &masks);

// Glyphs placed on the target: a mask and the target pixel of its top-left
// corner.
struct PlacedMask {
    const GlyphMask *mask;
    int x, y;
};

// Runs gathered to be composited through one mask.  Each composite makes
// a cairo surface and a pattern, and cairo takes both from process-wide
// counters and free lists that every drawing thread updates; the runs of
// a layout in one source whose ink boxes do not overlap give the same
// pixels composited at once (under OVER a pixel outside a run's ink is
// left as it was).  Used by one thread, for one target, within one draw;
// the masks it gathers must outlive its flush.
class MaskBatch {
public:
    MaskBatch() = default;
    MaskBatch(const MaskBatch &) = delete;
    MaskBatch &operator=(const MaskBatch &) = delete;
    ~MaskBatch();

    // Composites what was gathered, in the source it was gathered in.
    void flush(cairo_t *cr);

private:
    friend class GlyphMasks;
    // Takes a run in cr's current source; flushes first what it cannot join.
    void add(cairo_t *cr, std::vector<PlacedMask> &placed,
             std::vector<std::unique_ptr<GlyphMask>> &transient, int x0, int y0, int x1, int y1);

    std::vector<PlacedMask> placed_;
    std::vector<std::unique_ptr<GlyphMask>> transient_;
    std::vector<int> boxes_; // x0, y0, x1, y1 of each run
    cairo_pattern_t *source_ = nullptr;
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

// The masks of one scaled font, shared by every thread that draws it.
// Threads find cached masks without a lock (many threads draw the same
// few fonts); a cached mask lives as long as the GlyphMasks, which goes
// with its scaled font from the font's least-recently-used cache.  At most
// kMaxCached masks are kept; glyphs beyond them are rendered per draw.
class GlyphMasks {
public:
    // font is borrowed and outlives the masks; outlines: its glyphs are
    // one-colour outlines (then huge glyphs are filled as paths).
    GlyphMasks(cairo_scaled_font_t *font, bool outlines);
    GlyphMasks(const GlyphMasks &) = delete;
    GlyphMasks &operator=(const GlyphMasks &) = delete;

    // Draws n glyphs at their user-space positions in cr's current source
    // (the current path is lost).  False, drawing nothing, when the target
    // or the font cannot be drawn this way (a vector or X target, a device
    // scale, subpixel or colour glyphs, huge bitmaps): the caller draws
    // with cairo_show_glyphs.  With a batch, the run joins it, and the
    // caller keeps these masks (their scaled font) alive until it is
    // flushed; huge glyphs (on any image, scaled or not) are filled at
    // once, after the batch is flushed.
    bool show(cairo_t *cr, const cairo_glyph_t *glyphs, int n, MaskBatch *batch = nullptr);

private:
    static constexpr size_t kSlots = 2048; // a power of two
    static constexpr size_t kMaxCached = 1024;
    static constexpr size_t kProbes = 16;

    const GlyphMask *find(uint32_t glyph) const;
    bool render(const std::vector<uint32_t> &glyphs,
                std::vector<std::unique_ptr<GlyphMask>> &transient,
                std::vector<const GlyphMask *> &made);

    cairo_scaled_font_t *font_;
    const bool outlines_;
    std::atomic<bool> plain_{true}; // every glyph so far is plain coverage
    // Open addressing by glyph id; a slot, once set, never changes.
    std::unique_ptr<std::atomic<const GlyphMask *>[]> slots_;
    std::mutex mutex_; // guards storing masks (not rendering them) and what follows
    std::vector<std::unique_ptr<GlyphMask>> owned_;
};

} // namespace velto
