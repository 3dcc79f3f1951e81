#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Carets, a selection and the word under a point in a paragraph of mixed
directions, drawn with pycairo and VeltoCairo into a PNG.

Every cursor position gets its strong caret (red, full height) and, where
the direction changes, its weak caret (blue, the lower half); a selection
that crosses from English into Hebrew shows as the stretches of each line
it covers; the word under the marked point is boxed.

    /usr/bin/python3 examples/caret.py caret.png
"""

import sys

import gi

gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Velto, VeltoCairo  # noqa: E402

TEXT = ("Carets in English meet עברית באמצע, 123 and 4.5 inside "
        "שלום עולם, then English again.")
FONT = "DejaVu Sans 20"
WIDTH = 460          # wrap width in device units
MARGIN = 16
SELECTION = ("meet", "באמצע")  # the selection runs from the first to the end of the second
POINT = (250, 60)    # device units from the layout's top-left


def units(value):
    return value / Velto.SCALE


def byte_offsets(text):
    """The byte offset of each character of text, and of its end."""
    offsets, at = [], 0
    for ch in text:
        offsets.append(at)
        at += len(ch.encode("utf-8"))
    offsets.append(at)
    return offsets


def line_origins(layout):
    """For each line: the layout x of its left edge, its top and its height."""
    origins = []
    it = layout.get_iter()
    while True:
        line = it.get_line_readonly()
        _, logical = it.get_line_extents()
        _, own = line.get_extents()
        origins.append((line, logical.x - own.x, logical.y, logical.height))
        if not it.next_line():
            break
    return origins


def draw_ranges(cr, origins, start, end, rgba):
    cr.set_source_rgba(*rgba)
    for line, x0, top, height in origins:
        ranges = line.get_x_ranges(start, end)
        for a, b in zip(ranges[0::2], ranges[1::2]):
            cr.rectangle(units(x0 + a), units(top), units(b - a), units(height))
    cr.fill()


def main(path):
    fontmap = VeltoCairo.font_map_new()
    context = fontmap.create_context()
    layout = Velto.Layout.new(context)
    layout.set_font_description(Velto.FontDescription.from_string(FONT))
    layout.set_width(WIDTH * Velto.SCALE)
    layout.set_text(TEXT)
    _, logical = layout.get_pixel_extents()

    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, WIDTH + 2 * MARGIN,
                                 logical.height + 2 * MARGIN)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.translate(MARGIN, MARGIN)
    VeltoCairo.update_context(cr, context)
    layout.context_changed()

    data = TEXT.encode("utf-8")
    offsets = byte_offsets(TEXT)
    attrs = layout.get_log_attrs()
    origins = line_origins(layout)

    # The selection, from an English word into the Hebrew after it.
    start = len(TEXT[:TEXT.index(SELECTION[0])].encode("utf-8"))
    end_word = TEXT.index(SELECTION[1]) + len(SELECTION[1])
    end = len(TEXT[:end_word].encode("utf-8"))
    draw_ranges(cr, origins, start, end, (0.55, 0.75, 1.0, 0.6))

    # The word under the point: from the word start at or before the
    # grapheme there to the next word end.
    px, py = POINT[0] * Velto.SCALE, POINT[1] * Velto.SCALE
    _, index, _ = layout.xy_to_index(px, py)
    char = len(data[:index].decode("utf-8"))
    first = char
    while first > 0 and not attrs[first].is_word_start:
        first -= 1
    last = char + 1
    while last < len(attrs) - 1 and not attrs[last].is_word_end:
        last += 1
    cr.set_line_width(1.5)
    cr.set_source_rgb(0.1, 0.6, 0.2)
    for line, x0, top, height in origins:
        ranges = line.get_x_ranges(offsets[first], offsets[last])
        for a, b in zip(ranges[0::2], ranges[1::2]):
            cr.rectangle(units(x0 + a) + 0.5, units(top) + 0.5, units(b - a) - 1,
                         units(height) - 1)
    cr.stroke()

    cr.set_source_rgb(0, 0, 0)
    cr.move_to(0, 0)
    VeltoCairo.show_layout(cr, layout)

    # The point, as a cross.
    cr.set_source_rgb(0.1, 0.6, 0.2)
    cr.set_line_width(2)
    cr.move_to(POINT[0] - 5, POINT[1]); cr.line_to(POINT[0] + 5, POINT[1])
    cr.move_to(POINT[0], POINT[1] - 5); cr.line_to(POINT[0], POINT[1] + 5)
    cr.stroke()

    # Every cursor position: the strong caret, and the weak one where it is
    # elsewhere.
    cr.set_line_width(1)
    for char, attr in enumerate(attrs):
        if not attr.is_cursor_position:
            continue
        strong, weak = layout.get_cursor_pos(offsets[char])
        cr.set_source_rgba(0.85, 0.1, 0.1, 0.9)
        cr.move_to(units(strong.x) + 0.5, units(strong.y))
        cr.rel_line_to(0, units(strong.height))
        cr.stroke()
        if weak.x != strong.x:
            cr.set_source_rgba(0.1, 0.2, 0.9, 0.9)
            cr.move_to(units(weak.x) + 0.5, units(weak.y + weak.height / 2))
            cr.rel_line_to(0, units(weak.height / 2))
            cr.stroke()
            cr.arc(units(weak.x) + 0.5, units(weak.y + weak.height) - 2, 2, 0, 6.3)
            cr.fill()

    surface.write_to_png(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "caret.png")
