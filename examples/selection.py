#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Selections as a text editor draws them: the rectangles of
Layout.get_selection_rects() filled under the text, over wrapped lines of
mixed directions, drawn with pycairo and VeltoCairo into a PNG.

Two paragraphs: English with Hebrew and Arabic inside it, and Hebrew with
English inside it (right to left, right aligned).  Three selections, each
in its own colour: one from an English word into the Hebrew after it
(the line with both directions shows it as several stretches), one over
whole lines of the right-to-left paragraph, and the word a double click at
a point would select (Layout.get_word_boundary()).  Each line's own box
is outlined in grey from Layout.get_line_metrics().

    /usr/bin/python3 examples/selection.py selection.png
"""

import sys

import gi

gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Velto, VeltoCairo  # noqa: E402

TEXT = ("Selections cross עברית ועוד מילים and عربي جميل in one line, then wrap.\n"
        "שורה בעברית עם English words בתוכה, ועוד מילים שנשברות לשורות.")
FONT = "DejaVu Sans 18"
WIDTH = 420          # wrap width in device units
MARGIN = 16
SELECTIONS = [
    # (from the start of this text, to the end of this one, colour)
    ("cross", "ועוד", (0.55, 0.75, 1.0, 0.7)),
    ("English", "שנשברות", (1.0, 0.8, 0.4, 0.7)),
]
DOUBLE_CLICK = (105, 45)     # device units from the layout's top-left
WORD_COLOUR = (0.6, 0.9, 0.6, 0.8)


def units(value):
    return value / Velto.SCALE


def fill_selection(cr, layout, start, end, rgba):
    cr.set_source_rgba(*rgba)
    for r in layout.get_selection_rects(start, end):
        cr.rectangle(units(r.x), units(r.y), units(r.width), units(r.height))
    cr.fill()


def make_layout(context):
    layout = Velto.Layout.new(context)
    layout.set_font_description(Velto.FontDescription.from_string(FONT))
    layout.set_width(WIDTH * Velto.SCALE)
    layout.set_auto_dir(True)
    layout.set_text(TEXT)
    return layout


def main(path):
    fontmap = VeltoCairo.font_map_new()
    context = fontmap.create_context()
    layout = make_layout(context)
    _, logical = layout.get_pixel_extents()

    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, WIDTH + 2 * MARGIN,
                                 logical.height + 2 * MARGIN)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.translate(MARGIN, MARGIN)
    VeltoCairo.update_context(cr, context)
    layout.context_changed()

    for first, last, rgba in SELECTIONS:
        start = layout.char_to_index(TEXT.index(first))
        end = layout.char_to_index(TEXT.index(last) + len(last))
        fill_selection(cr, layout, start, end, rgba)

    x, y = (v * Velto.SCALE for v in DOUBLE_CLICK)
    _, index, _ = layout.xy_to_index(x, y)
    word_start, word_end = layout.get_word_boundary(index)
    fill_selection(cr, layout, word_start, word_end, WORD_COLOUR)

    cr.set_source_rgba(0.5, 0.5, 0.5, 0.8)
    cr.set_line_width(1)
    for m in layout.get_line_metrics():
        cr.rectangle(units(m.x) + 0.5, units(m.top) + 0.5, units(m.width) - 1,
                     units(m.height) - 1)
    cr.stroke()

    cr.set_source_rgb(0, 0, 0)
    cr.move_to(0, 0)
    VeltoCairo.show_layout(cr, layout)

    surface.write_to_png(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "selection.png")
