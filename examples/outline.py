#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws text as outlines with Velto from Python: the layout's glyphs go
into cairo's path (VeltoCairo.layout_path), which is filled with a
gradient and stroked, into a PNG file.

    GI_TYPELIB_PATH=<prefix>/lib/girepository-1.0 python3 examples/outline.py out.png

(the GI_TYPELIB_PATH is needed only when Velto is installed outside /usr).
"""

import sys

import gi

gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Velto, VeltoCairo  # noqa: E402

MARKUP = "<b>Outlined</b> <i>text</i>\n<u>underlined</u> \u05e9\u05dc\u05d5\u05dd"


def main(out):
    fontmap = VeltoCairo.font_map_new()
    context = fontmap.create_context()
    layout = Velto.Layout.new(context)
    layout.set_font_description(Velto.FontDescription.from_string("Serif 40"))
    layout.set_markup(MARKUP, -1)
    layout.set_alignment(Velto.Alignment.CENTER)

    _, logical = layout.get_pixel_extents()
    margin = 16
    width, height = logical.width + 2 * margin, logical.height + 2 * margin
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    VeltoCairo.update_context(cr, context)
    layout.context_changed()

    # The glyph outlines as one path: filled with a gradient first, the
    # same path stroked over it in a dark line.
    cr.move_to(margin - logical.x, margin - logical.y)
    VeltoCairo.layout_path(cr, layout)
    gradient = cairo.LinearGradient(0, margin, 0, height - margin)
    gradient.add_color_stop_rgb(0, 1.0, 0.8, 0.2)
    gradient.add_color_stop_rgb(1, 0.9, 0.3, 0.1)
    cr.set_source(gradient)
    cr.fill_preserve()
    cr.set_source_rgb(0.15, 0.1, 0.3)
    cr.set_line_width(1.5)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.stroke()

    surface.write_to_png(out)
    print(f"{out}: {layout.get_line_count()} lines outlined, {width} x {height} pixels")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} OUTPUT.png")
    main(sys.argv[1])
