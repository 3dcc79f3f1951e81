# SPDX-License-Identifier: MIT
"""OpenType features, variants and font variations through velto-view:
reference pictures, and the figures that show each effect (widths of
tabular digits, ink of weights, heights of small capitals)."""

import unittest

from cvtest import ViewTest, difference, is_dark, run_view

INTER = ["--font", "Inter 24"]

# reference name, arguments of velto-view
CASES = [
    ("features-tnum", INTER + ["--markup", "-t",
                               '1111 <span font_features="tnum">1111</span>\n'
                               'fi -&gt; <span font_features="-calt,liga=0">fi -&gt;</span>']),
    ("variant-all-small-caps", ["--font", "Noto Sans 24", "--markup", "-t",
                                'Hello <span variant="all-small-caps">Hello World</span>\n'
                                '<span font="DejaVu Sans 24" variant="all-small-caps">Made Up</span> '
                                '<span font="DejaVu Sans 24" variant="small-caps">Made Up</span>']),
    ("variations-100", ["--font", "Inter 20 @wght=100", "-t", "Hamburgefonstiv 0123"]),
    ("variations-900", ["--font", "Inter 20 @wght=900", "-t", "Hamburgefonstiv 0123"]),
]


class FontFeatures(ViewTest):
    def test_pictures_match_their_references(self):
        for name, args in CASES:
            with self.subTest(name=name):
                image = self.render(name + ".png", *args)
                self.assert_matches_ref(image, name + ".png", own_png=self.path(name + ".png"))

    def test_tabular_digits_take_one_advance(self):
        # Inter's ones are narrower than its zeros unless tnum is on.
        plain = [self.render("p%d.png" % i, *INTER, "-t", text).width
                 for i, text in enumerate(["1111", "0000"])]
        tabular = [self.render("t%d.png" % i, *INTER, "--markup", "-t",
                                '<span font_features="tnum">%s</span>' % text).width
                   for i, text in enumerate(["1111", "0000"])]
        self.assertLess(plain[0] + 10, plain[1])
        self.assertEqual(tabular[0], tabular[1])

    def test_nested_setting_of_the_same_tag_wins(self):
        off = self.render("off.png", *INTER, "--markup", "-t",
                           '<span font_features="tnum"><span font_features="tnum=0">1111</span></span>')
        plain = self.render("plain.png", *INTER, "-t", "1111")
        self.assertEqual((off.width, off.height), (plain.width, plain.height))
        self.assertEqual(difference(off, plain), 0)

    def test_bad_feature_string_is_a_markup_error(self):
        result = run_view(["-q", "-o", "bad.png", "--markup", "-t",
                           'a\n<span font_features="smcp[2:3]">b</span>'], cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertIn("line 2", result.stderr)
        self.assertIn("font_features", result.stderr)

    def test_all_small_caps_are_shorter_than_capitals(self):
        def ink_height(name, font, markup):
            image = self.render(name + ".png", "--font", font, "--markup", "-t", markup)
            x0, y0, x1, y1 = image.ink_box(is_dark)
            return y1 - y0
        for font in ["Noto Sans 40", "DejaVu Sans 40"]:  # the font's own, and synthetic ones
            with self.subTest(font=font):
                capitals = ink_height("caps", font, "HHHH")
                small = ink_height("small", font, '<span variant="all-small-caps">HHhh</span>')
                self.assertLess(small, capitals * 0.85)
                self.assertGreater(small, capitals * 0.6)

    def test_weights_of_one_variable_family(self):
        def dark(image):
            return image.count(is_dark)
        thin = self.render("w100.png", "--font", "Inter 20 @wght=100", "-t", "Hamburgefonstiv")
        black = self.render("w900.png", "--font", "Inter 20 @wght=900", "-t", "Hamburgefonstiv")
        self.assertGreater(dark(black), 3 * dark(thin))
        self.assertGreater(black.width, thin.width)
        # The same outlines as the family's own instances: it is Inter that draws.
        named = self.render("black.png", "--font", "Inter Heavy 20", "-t", "Hamburgefonstiv")
        self.assertEqual((named.width, named.height), (black.width, black.height))
        self.assertLess(difference(named, black), 0.01)
        regular = self.render("w400.png", "--font", "Inter 20 @wght=400", "-t", "Hamburgefonstiv")
        plain = self.render("inter.png", "--font", "Inter 20", "-t", "Hamburgefonstiv")
        self.assertEqual(difference(regular, plain), 0)

    def test_weight_word_drives_the_weight_axis(self):
        word = self.render("word.png", "--font", "Inter Weight=650 20", "-t", "Hamburgefonstiv")
        axis = self.render("axis.png", "--font", "Inter 20 @wght=650", "-t", "Hamburgefonstiv")
        self.assertEqual((word.width, word.height), (axis.width, axis.height))
        self.assertLess(difference(word, axis), 0.01)


if __name__ == "__main__":
    unittest.main()
