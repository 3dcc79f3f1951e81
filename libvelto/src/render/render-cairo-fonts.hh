// SPDX-License-Identifier: MIT
// The cairo binding's scaled fonts (render-cairo-fonts.cc), for its drawing.
#pragma once

#include "render/render-cairo-glyphs.hh"
#include "velto-internal.hh"

#include <cairo.h>

#include <memory>

namespace velto {

// Destroys options (may be NULL) and sets it to NULL.
void destroy_options(cairo_font_options_t *&options);
// Whether two option sets (either may be NULL) are the same.
bool options_equal(const cairo_font_options_t *a, const cairo_font_options_t *b);

struct ScaledFont {
    cairo_font_options_t *options = nullptr; // the merged options it was made with
    cairo_scaled_font_t *font = nullptr;
    std::unique_ptr<GlyphMasks> masks; // NULL for a font made for one draw

    ~ScaledFont()
    {
        masks.reset();
        if (font)
            cairo_scaled_font_destroy(font);
        if (options)
            cairo_font_options_destroy(options);
    }
};

// The scaled font for run under the target's matrix (its linear part) and
// the context's options (may be NULL): from the drawing thread's recent
// ones, else the font's cache, else made now.  The caller's reference
// keeps it alive.
std::shared_ptr<ScaledFont> scaled_font_for(const GlyphRun &run, const cairo_matrix_t &target,
                                            const cairo_font_options_t *context_options);

} // namespace velto
