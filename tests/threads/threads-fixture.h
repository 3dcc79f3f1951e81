// SPDX-License-Identifier: MIT
// What the threaded tests share: the markup of many distinct variable-font
// descriptions, and the bytes of a drawn image.
#pragma once

#include <glib.h>

#include <cstddef>
#include <string>

namespace threads_test {

// The markup of font i: Inter at a weight of 100 + step * i (fractions make
// every font distinct), its features switched on and off, an emoji at the
// size of the text.
inline std::string many_fonts_markup(int i, double step)
{
    char *s = g_strdup_printf(
        "<span font=\"Inter %d @wght=%.1f\">Af%d <span font_features=\"%s\">ffi 1/2</span> "
        "\xf0\x9f\x98\x80</span>",
        12 + i % 7, 100 + step * i, i, i % 2 ? "smcp, frac" : "-liga, ss01, cv11");
    std::string markup(s);
    g_free(s);
    return markup;
}

#ifdef CAIRO_H // for the tests that draw with cairo (include cairo.h first)
// The pixels of an image surface, flushed, as bytes (rows of its stride).
inline std::string image_bytes(cairo_surface_t *surface)
{
    cairo_surface_flush(surface);
    return std::string(reinterpret_cast<const char *>(cairo_image_surface_get_data(surface)),
                       size_t(cairo_image_surface_get_stride(surface)) *
                           cairo_image_surface_get_height(surface));
}
#endif

} // namespace threads_test
