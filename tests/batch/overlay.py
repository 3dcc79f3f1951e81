# SPDX-License-Identifier: MIT
"""Draws the boxes of a --boxes JSON file over its PNG, for a person to
look at: logical boxes blue, ink boxes red, baselines green.

    /usr/bin/python3 tests/batch/overlay.py picture.png picture.json out.png [SCALE]
"""
import json
import sys

import cairo


def corners(box):
    if isinstance(box, dict):
        x, y, w, h = box["x"], box["y"], box["width"], box["height"]
        return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    return [tuple(p) for p in box]


def outline(cr, box, rgba):
    points = corners(box)
    cr.move_to(*points[0])
    for p in points[1:]:
        cr.line_to(*p)
    cr.close_path()
    cr.set_source_rgba(*rgba)
    cr.stroke()


def overlay(png, boxes, out, scale="1"):
    scale = float(scale)
    picture = cairo.ImageSurface.create_from_png(png)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(picture.get_width() * scale),
                                 int(picture.get_height() * scale))
    data = json.load(open(boxes, encoding="utf-8"))
    cr = cairo.Context(surface)
    cr.scale(scale, scale)
    cr.set_source_surface(picture)
    cr.get_source().set_filter(cairo.FILTER_NEAREST)
    cr.paint()
    cr.set_line_width(0.5 / scale if scale > 1 else 0.5)
    for g in data["graphemes"]:
        outline(cr, g["box"], (0, 0, 1, 0.6))
        if g["ink"]:
            outline(cr, g["ink"], (1, 0, 0, 0.8))
    for line in data["lines"]:
        b = line["baseline"]
        if isinstance(b, list):
            cr.move_to(b[0], b[1])
            cr.line_to(b[2], b[3])
        else:
            box = corners(line["box"])
            cr.move_to(box[0][0], b)
            cr.line_to(box[1][0], b)
        cr.set_source_rgba(0, 0.6, 0, 0.8)
        cr.stroke()
    surface.write_to_png(out)


if __name__ == "__main__":
    overlay(*sys.argv[1:5])
