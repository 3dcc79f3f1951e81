# SPDX-License-Identifier: MIT
"""Markup attributes, hyphens and line spacing as velto-view draws them:
each case renders a markup example and measures its effect in the
picture (ink boxes, colours, sizes), next to the same text without it."""

import math
import unittest

from cvtest import ViewTest, is_dark, is_not_white, read_png

FONT = ["--font", "DejaVu Sans 20"]
SOFT = "Donau\u00addampf\u00adschiff\u00adfahrts\u00adgesellschaft\u00adkapit\u00e4n"


def is_red(rgba):
    r, g, b, a = rgba
    return r > 200 and g < 80 and b < 80


def ink_width(image):
    box = image.ink_box(is_not_white)
    return box[2] - box[0]


def ink_height(image):
    box = image.ink_box(is_not_white)
    return box[3] - box[1]


def ink_groups(a, b):
    """The bands of rows where pictures a and b (of one size) differ, as
    (y0, y1, x0, x1) boxes of the differing pixels, top to bottom."""
    rows = {}
    for y in range(a.height):
        xs = [x for x in range(a.width) if is_dark(a.at(x, y)) != is_dark(b.at(x, y))]
        if xs:
            rows[y] = (min(xs), max(xs) + 1)
    groups = []
    for y in sorted(rows):
        x0, x1 = rows[y]
        if groups and y <= groups[-1][1] + 1:
            g = groups[-1]
            groups[-1] = (g[0], y + 1, min(g[2], x0), max(g[3], x1))
        else:
            groups.append((y, y + 1, x0, x1))
    return groups


class Typography(ViewTest):
    def pair(self, name, markup, plain, *extra):
        """The picture of the markup and of the plain text."""
        a = self.render(name + ".png", *FONT, *extra, "--markup", "-t", markup)
        b = self.render(name + "-plain.png", *FONT, *extra, "--markup", "-t", plain)
        return a, b

    def test_colours_with_alpha_and_fgalpha_blend(self):
        for markup in ['<span foreground="#ff000080">\u2588\u2588</span>',
                       '<span foreground="#f008">\u2588\u2588</span>',
                       '<span foreground="red" fgalpha="50%">\u2588\u2588</span>',
                       '<span foreground="#ffff00000000" alpha="50%">\u2588\u2588</span>']:
            with self.subTest(markup=markup):
                image = self.render("alpha.png", *FONT, "--markup", "-t", markup)
                box = image.ink_box(is_not_white)
                r, g, b, _ = image.at((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
                self.assertGreater(r, 245)
                self.assertTrue(110 < g < 145 and 110 < b < 145, (r, g, b))

    def test_background_alpha_digits(self):
        image = self.render("bg.png", *FONT, "--markup", "-t",
                            '<span background="#0000ff80">\u00a0\u00a0\u00a0</span>')
        box = image.ink_box(is_not_white)
        r, g, b, _ = image.at((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        self.assertTrue(110 < r < 145 and 110 < g < 145 and b > 245, (r, g, b))

    def test_percent_size_scales_the_enclosing_size(self):
        big, plain = self.pair("size", '<span size="150%">Hxy</span>', "Hxy")
        self.assertAlmostEqual(ink_width(big) / ink_width(plain), 1.5, delta=0.1)
        nested, _ = self.pair("nested", '<span size="30pt"><span size="50%">Hxy</span></span>',
                              "Hxy")
        self.assertAlmostEqual(ink_width(nested) / ink_width(plain), 0.75, delta=0.08)

    def test_overline_is_drawn_above_the_text(self):
        over, plain = self.pair("over", '<span overline="single" overline_color="red">Over</span>',
                                "Over")
        red = over.ink_box(is_red)
        text = plain.ink_box(is_dark)
        self.assertIsNotNone(red)
        self.assertLess(red[3], text[1] + 2)          # above the capitals
        self.assertLessEqual(red[3] - red[1], 3)      # a thin line
        self.assertGreaterEqual(red[2] - red[0], text[2] - text[0])

    def test_overline_in_the_ft2_backend(self):
        out = self.path("over.pgm")
        self.view_ok("-q", "--backend", "ft2", *FONT, "--markup", "-t",
                     '<span overline="single">Over</span>', "-o", out)
        with open(out, "rb") as f:
            data = f.read()
        parts = data.split(maxsplit=4)
        width, height = int(parts[1]), int(parts[2])
        pixels = parts[4]
        dark = [(x, y) for y in range(height) for x in range(width) if pixels[y * width + x] < 128]
        ink = max(x for x, _ in dark) - min(x for x, _ in dark)
        dark_rows = [y for y in range(height)
                     if sum(1 for x in range(width) if pixels[y * width + x] < 128) > 0.8 * ink]
        # The overline is the only row dark across most of the text.
        self.assertTrue(dark_rows)
        self.assertLess(max(dark_rows) - min(dark_rows), 3)

    def test_line_height_and_baseline_shift_and_font_scale(self):
        tall, plain = self.pair("lh", 'one\n<span line_height="2">two</span>\nthree',
                                "one\ntwo\nthree")
        self.assertGreater(tall.height, plain.height + 20)
        points, _ = self.pair("lhpt", 'one\n<span line_height="60pt">two</span>\nthree',
                              "one\ntwo\nthree")
        self.assertGreater(points.height, plain.height + 20)

        # A shifted "2" makes the ink of "x2" taller: above the x for
        # superscripts (more for two), below its baseline for subscripts.
        sup, base = self.pair("sup", 'x<span baseline_shift="superscript">2</span>', "x2")
        self.assertGreater(ink_height(sup), ink_height(base) + 3)
        sub, capital = self.pair("sub", 'H<span baseline_shift="subscript">2</span>', "H2")
        self.assertGreater(ink_height(sub), ink_height(capital) + 2)
        twice, _ = self.pair("sup2", 'x<span baseline_shift="superscript">'
                             '<span baseline_shift="superscript">2</span></span>', "x2")
        self.assertGreater(ink_height(twice), ink_height(sup) + 3)
        pts, _ = self.pair("shift", 'x<span baseline_shift="8pt">2</span>', "x2")
        # Points in markup lengths are 1024 layout units, as rise and
        # letter_spacing count them: 8 pixels here.
        self.assertAlmostEqual(ink_height(pts) - ink_height(base), 8, delta=1)

        small, digits = self.pair("scale", '<span font_scale="superscript">2222</span>', "2222")
        self.assertLess(ink_width(small), 0.8 * ink_width(digits))
        caps, capitals = self.pair("caps", '<span font_scale="small-caps">HHHH</span>', "HHHH")
        self.assertLess(ink_height(caps), 0.85 * ink_height(capitals))

    def test_text_transform(self):
        upper, caps = self.pair("upper", '<span text_transform="uppercase">stra\u00dfe</span>',
                                "STRASSE")
        self.assertEqual(upper.pixels, caps.pixels)
        lower, small = self.pair("lower", '<span text_transform="lowercase">HELLO</span>', "hello")
        self.assertEqual(lower.pixels, small.pixels)
        title, titled = self.pair("title", '<span text_transform="capitalize">hello world</span>',
                                  "Hello World")
        self.assertEqual(title.pixels, titled.pixels)

    def test_allow_breaks_keeps_the_span_on_one_line(self):
        kept, plain = self.pair("breaks", 'one <span allow_breaks="false">two three four</span>',
                                "one two three four", "--width", "60")
        self.assertLess(kept.height, plain.height)

    def test_show(self):
        dots, plain = self.pair("spaces", '<span show="spaces">a b c</span>', "a b c")
        self.assertEqual(dots.width, plain.width)
        self.assertGreater(dots.count(is_dark), plain.count(is_dark))
        boxes, hidden = self.pair("ignorables", '<span show="ignorables">a\u200db\u00adc</span>',
                                  "a\u200db\u00adc")
        self.assertGreater(boxes.width, hidden.width + 20)
        marks, _ = self.pair("breaks", '<span show="line-breaks">a\nb</span>', "a\nb")
        self.assertGreater(marks.width, hidden.width - 100)
        self.assertGreater(marks.count(is_dark), self.render(
            "ab.png", *FONT, "-t", "a\nb").count(is_dark))

    def test_soft_hyphens_show_only_at_line_ends(self):
        image = self.render("soft.png", "--font", "DejaVu Sans 14", "--width", "120", "-t", SOFT)
        off = self.render("soft-off.png", "--font", "DejaVu Sans 14", "--width", "120",
                          "--markup", "-t", '<span insert_hyphens="false">%s</span>' % SOFT)
        # The same four lines; only the hyphens at the ends of the first three differ.
        self.assertEqual((image.width, image.height), (off.width, off.height))
        hyphens = ink_groups(image, off)
        self.assertEqual(len(hyphens), 3, hyphens)
        line_height = image.height // 5
        for i, (y0, y1, x0, x1) in enumerate(hyphens):
            self.assertLessEqual(y1 - y0, 3)            # a short bar
            self.assertLessEqual(x1 - x0, 8)
            self.assertLess(abs((y0 - 10) // line_height - i), 1)  # one per line
        whole = self.render("whole.png", "--font", "DejaVu Sans 14", "-t", SOFT)
        plain = self.render("plain.png", "--font", "DejaVu Sans 14", "-t", SOFT.replace("\u00ad", ""))
        self.assertEqual(whole.pixels, plain.pixels)

    def test_justified_paragraph_is_exactly_the_width(self):
        text = ("The quick brown fox jumps over the lazy dog and keeps running far away "
                "into the dark forest where nobody sees it.")
        for width in ("300", "200"):
            image = self.render("just.png", "--width", width, "--justify", "-t", text)
            # Points at 96 dpi, plus the default margins of 10 pixels.
            self.assertEqual(image.width, math.ceil(int(width) * 96 / 72) + 20)


if __name__ == "__main__":
    unittest.main()
