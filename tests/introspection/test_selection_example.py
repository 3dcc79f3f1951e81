# SPDX-License-Identifier: MIT
"""examples/selection.py draws the picture the documentation shows
(docs/selection.png): the same pixels within a small tolerance, and each
of its selection colours on the page."""

import os
import runpy
import sys
import tempfile
import unittest

import cairo

SOURCE = os.environ.get("VELTO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLE = os.path.join(SOURCE, "examples", "selection.py")
REFERENCE = os.path.join(SOURCE, "docs", "selection.png")


def pixels(surface):
    data = bytes(surface.get_data())
    stride, w, h = surface.get_stride(), surface.get_width(), surface.get_height()
    return [[tuple(data[y * stride + 4 * x:y * stride + 4 * x + 4]) for x in range(w)]
            for y in range(h)]


class SelectionExample(unittest.TestCase):
    def test_picture(self):
        example = runpy.run_path(EXAMPLE)
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "selection.png")
            example["main"](out)
            got = cairo.ImageSurface.create_from_png(out)
        want = cairo.ImageSurface.create_from_png(REFERENCE)
        self.assertEqual((got.get_width(), got.get_height()),
                         (want.get_width(), want.get_height()))
        a, b = pixels(got), pixels(want)
        differing = sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb)
                        if max(abs(x - y) for x, y in zip(pa, pb)) > 48)
        self.assertLess(differing, got.get_width() * got.get_height() // 200)

        # Each selection colour (cairo's BGRA bytes of the colour over white).
        def present(rgba):
            r, g, bl, alpha = rgba
            want_px = tuple(round(255 * (alpha * c + 1 - alpha)) for c in (bl, g, r))
            return any(max(abs(p[i] - want_px[i]) for i in range(3)) <= 3
                       for row in a for p in row)
        for _, _, rgba in example["SELECTIONS"]:
            self.assertTrue(present(rgba), rgba)
        self.assertTrue(present(example["WORD_COLOUR"]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
