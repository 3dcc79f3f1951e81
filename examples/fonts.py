#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The font families of a font map, and a line in each face of one family,
drawn with pycairo and VeltoCairo into a PNG.

Prints every family (marked "mono" and "variable" where it is), then draws
one line per face of FAMILY, each in that face and labelled with its
style name and the file the line really came from; under each line, its
font's ascent, descent and underline position from the font's metrics.

    /usr/bin/python3 examples/fonts.py "DejaVu Sans" fonts.png
"""

import os
import sys

import gi

gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Velto, VeltoCairo  # noqa: E402

SAMPLE = "Sphinx of black quartz, judge my vow 0123456789"
SIZE = 16            # points
MARGIN = 16


def units(value):
    return value / Velto.SCALE


def main(family_name, out_path):
    font_map = VeltoCairo.font_map_new()
    families = font_map.list_families()
    for family in families:
        marks = [m for m, on in (("mono", family.is_monospace()),
                                 ("variable", family.is_variable())) if on]
        print(family.get_name() + (" (" + ", ".join(marks) + ")" if marks else ""))
    family = next((f for f in families if f.get_name() == family_name), None)
    if family is None:
        sys.exit(f"fonts.py: no family {family_name!r}")

    context = font_map.create_context()
    rows = []
    for face in family.list_faces():
        desc = face.describe()
        desc.set_size(SIZE * Velto.SCALE)
        layout = Velto.Layout.new(context)
        layout.set_font_description(desc)
        layout.set_text(f"{face.get_face_name()}: {SAMPLE}")
        run = layout.get_iter().get_run()
        font = run.get_font()
        metrics = font.get_metrics(None)
        path, _ = font.get_file()
        note = Velto.Layout.new(context)
        note.set_font_description(Velto.FontDescription.from_string("DejaVu Sans 8"))
        note.set_text(f"{font.describe().to_string()} from {os.path.basename(path)}: "
                      f"ascent {units(metrics.get_ascent()):.1f}, "
                      f"descent {units(metrics.get_descent()):.1f}, "
                      f"underline {units(metrics.get_underline_position()):.1f}")
        rows.append((layout, note, metrics))

    height = MARGIN * 2 + sum(units(l.get_extents()[1].height + n.get_extents()[1].height) + 6
                              for l, n, _ in rows)
    width = MARGIN * 2 + max(units(l.get_extents()[1].width) for l, _, _ in rows)
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, int(width) + 1, int(height) + 1)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    y = MARGIN
    for layout, note, metrics in rows:
        baseline = y + units(metrics.get_ascent())
        # The font's own underline position, as a thin blue rule.
        cr.set_source_rgb(0.3, 0.5, 0.9)
        cr.rectangle(MARGIN, baseline - units(metrics.get_underline_position()),
                     width - 2 * MARGIN, max(units(metrics.get_underline_thickness()), 0.5))
        cr.fill()
        cr.set_source_rgb(0, 0, 0)
        cr.move_to(MARGIN, y)
        VeltoCairo.show_layout(cr, layout)
        y += units(layout.get_extents()[1].height)
        cr.set_source_rgb(0.4, 0.4, 0.4)
        cr.move_to(MARGIN, y)
        VeltoCairo.show_layout(cr, note)
        y += units(note.get_extents()[1].height) + 6
    surface.write_to_png(out_path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: fonts.py FAMILY OUT.png")
    main(sys.argv[1], sys.argv[2])
