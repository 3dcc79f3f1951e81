#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Lays out a paragraph of markup with Velto from Python and draws it into
a PNG file with cairo.

    GI_TYPELIB_PATH=<prefix>/lib/girepository-1.0 python3 examples/layout.py out.png

(the GI_TYPELIB_PATH is needed only when Velto is installed outside /usr).
"""

import sys

import gi

gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Velto, VeltoCairo  # noqa: E402

MARKUP = ("<b>Velto</b> from Python: <i>markup</i>, a width to wrap at, "
          "<span foreground='#1060c0'>colour</span> and justified lines, "
          "with the ink and logical boxes of every line.")


def main(out):
    fontmap = VeltoCairo.font_map_new()
    context = fontmap.create_context()
    layout = Velto.Layout.new(context)
    layout.set_font_description(Velto.FontDescription.from_string("Serif 13"))
    layout.set_markup(MARKUP, -1)
    layout.set_width(260 * Velto.SCALE)
    layout.set_wrap(Velto.WrapMode.WORD)
    layout.set_justify(True)

    _, logical = layout.get_pixel_extents()
    margin = 12
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 260 + 2 * margin,
                                 logical.height + 2 * margin)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.translate(margin, margin)
    VeltoCairo.update_context(cr, context)
    layout.context_changed()

    # Each line's logical box in light grey, its baseline in orange.
    it = layout.get_iter()
    while True:
        _, box = it.get_line_extents()
        cr.rectangle(box.x / Velto.SCALE, box.y / Velto.SCALE,
                     box.width / Velto.SCALE, box.height / Velto.SCALE)
        cr.set_source_rgb(0.9, 0.9, 0.9)
        cr.fill()
        cr.set_source_rgb(1.0, 0.6, 0.0)
        baseline = it.get_baseline() / Velto.SCALE
        cr.rectangle(box.x / Velto.SCALE, baseline, box.width / Velto.SCALE, 1)
        cr.fill()
        if not it.next_line():
            break

    cr.set_source_rgb(0, 0, 0)
    cr.move_to(0, 0)
    VeltoCairo.show_layout(cr, layout)
    surface.write_to_png(out)
    print(f"{out}: {layout.get_line_count()} lines, "
          f"{logical.width} x {logical.height} pixels")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} OUTPUT.png")
    main(sys.argv[1])
