# SPDX-License-Identifier: MIT
"""The cairo backend's files: PNG through the image provider, the vector
formats it claims, backgrounds, hinting, annotation levels and the
errors of writing."""

import os
import re
import shutil
import subprocess
import unittest
from xml.etree import ElementTree

from cvtest import (VIEW, ViewTest, difference, is_dark, is_not_white, on_white, png_size,
                    rasterise, read_png, run_view)

FONT = ["--font", "DejaVu Sans 20"]
TEXT = ["-t", "Velto cairo"]
MULTILINE = ["-t", "One line\nsecond line\nthird"]


class VectorFiles(ViewTest):
    def test_each_format_is_written_by_cairo(self):
        # name, what the file starts with
        cases = [
            ("out.svg", b"<?xml"),
            ("out.pdf", b"%PDF-"),
            ("out.ps", b"%!PS-Adobe-3.0\n"),
            ("out.eps", b"%!PS-Adobe-3.0 EPSF-3.0"),
            ("page.PDF", b"%PDF-"),
            ("page.Svg", b"<?xml"),
            ("a.svg.png", b"\x89PNG"),
            ("outpng", b"\x89PNG"),
            ("dir.pdf/out", b"\x89PNG"),  # the extension would be "pdf/out"
        ]
        for name, head in cases:
            with self.subTest(name=name):
                top = name.split("/")[0]
                if top != name:
                    os.mkdir(self.path(top))
                self.view_ok("-q", "-o", name, *FONT, *TEXT)
                with open(self.path(name), "rb") as f:
                    self.assertTrue(f.read().startswith(head), name)
                # Only the one file: no convert output, no leftovers.
                self.assertEqual(os.listdir(self.dir), [top])
                if top != name:
                    shutil.rmtree(self.path(top))
                else:
                    os.remove(self.path(name))

    def test_ps_is_not_eps(self):
        self.view_ok("-q", "-o", "x.ps", *FONT, *TEXT)
        with open(self.path("x.ps"), "rb") as f:
            self.assertNotIn(b"EPSF", f.readline())

    def test_vector_output_forces_72_dpi(self):
        # At 72 dpi a width of 200 points is 200 device units, so the page
        # is 220 points wide with the two margins, whatever --dpi says.
        self.view_ok("-q", "-o", "w.pdf", "--dpi", "300", "--width", "200", *FONT, *TEXT)
        info = subprocess.run(["pdfinfo", self.path("w.pdf")], capture_output=True,
                              text=True, check=True).stdout
        size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
        self.assertEqual(float(size.group(1)), 220.0)
        self.view_ok("-q", "-o", "h.pdf", "--header", "--dpi", "300", *FONT, *TEXT)
        words = subprocess.run(["pdftotext", self.path("h.pdf"), "-"], capture_output=True,
                               text=True, check=True).stdout
        self.assertIn("VeltoCairo: DejaVu Sans 20 (72 dpi)", words)

    def test_vector_output_shown_through_display(self):
        # No window for a vector file: the picture goes to ImageMagick
        # display as PNG, titled with the forced 72 dpi.
        bin_dir = self.path("bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "display"), "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > %s/args\ncat > %s/shown.png\n'
                    % (self.dir, self.dir))
        os.chmod(os.path.join(bin_dir, "display"), 0o755)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        result = subprocess.run([VIEW, "-o", "v.pdf", "--dpi", "200", *FONT, *TEXT],
                                cwd=self.dir, env=env, capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("args")) as f:
            self.assertEqual(f.read().splitlines(),
                             ["-title", "VeltoCairo: DejaVu Sans 20 (72 dpi)", "-"])
        # Vector surfaces lay glyphs out unhinted: the same text, not the same pixels.
        shown = read_png(self.path("shown.png"))
        png = self.render("a.png", "--dpi", "72", *FONT, *TEXT)
        self.assertEqual((shown.width, shown.height), (png.width, png.height))
        for a, b in zip(shown.ink_box(is_dark), png.ink_box(is_dark)):
            self.assertLessEqual(abs(a - b), 1)

    def test_svg_page_is_the_pixel_size(self):
        self.view_ok("-q", "-o", "a.png", "--dpi", "72", *FONT, *TEXT)
        width, height = png_size(self.path("a.png"))
        self.view_ok("-q", "-o", "a.svg", *FONT, *TEXT)
        with open(self.path("a.svg")) as f:
            svg = f.read()
        self.assertRegex(svg, r'width="%dpt?"' % width)
        self.assertRegex(svg, r'height="%dpt?"' % height)
        self.assertIn("<path", svg)

    def test_rasterised_vector_pages_match_the_png(self):
        png = self.render("a.png", "--dpi", "72", *FONT, *MULTILINE)
        for name in ("a.pdf", "a.ps"):
            with self.subTest(name=name):
                self.view_ok("-q", "-o", name, *FONT, *MULTILINE)
                page = rasterise(self.path(name), self.path(name + ".png"))
                self.assertEqual((page.width, page.height), (png.width, png.height))
                self.assertLess(difference(page, png, threshold=96), 0.02)
                self.assertEqual(page.ink_box(is_dark), png.ink_box(is_dark))

    def test_eps_bounding_box_is_the_ink(self):
        png = self.render("a.png", "--dpi", "72", *FONT, *MULTILINE)
        x0, y0, x1, y1 = png.ink_box(is_not_white)
        self.view_ok("-q", "-o", "a.eps", *FONT, *MULTILINE)
        page = rasterise(self.path("a.eps"), self.path("eps.png"))
        self.assertLessEqual(abs(page.width - (x1 - x0)), 2)
        self.assertLessEqual(abs(page.height - (y1 - y0)), 2)
        dark_png, dark_eps = png.count(is_dark), page.count(is_dark)
        self.assertLess(abs(dark_png - dark_eps), 0.1 * dark_png)


EMOJI = ("Emoji: \U0001F600\U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7"
         "\U0001F468\u200d\U0001F469\u200d\U0001F467 \u2764\ufe0f text")


def is_emoji_yellow(rgba):
    r, g, b = rgba[:3]
    return r > 200 and g > 150 and b < 80


class VectorText(ViewTest):
    """PDF output keeps the text; every vector format draws emoji in colour."""

    # Lines of text in each script, with a font that has it.
    SCRIPTS = [
        ("Latin with ligatures", ["--font", "DejaVu Sans 20"], "office \ufb01 affluent"),
        ("Arabic", ["--font", "Noto Sans Arabic 20"], "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
        ("Hebrew", ["--font", "DejaVu Sans 20"], "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"),
        ("Devanagari", ["--font", "Noto Sans 20"], "\u0928\u092e\u0938\u094d\u0924\u0947 \u0939\u093f\u0928\u094d\u0926\u0940"),
        ("Thai", ["--font", "Noto Sans Thai 20"], "\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22"),
        ("Han", ["--font", "WenQuanYi Micro Hei 20"], "\u6c49\u5b57\u6587\u672c"),
        ("emoji", ["--font", "Sans 20"], EMOJI),
        # An emoji first on its line, or alone, has no plain glyph before it.
        ("emoji alone", ["--font", "Sans 20"], "\U0001F600"),
        ("emoji first", ["--font", "Sans 20"], "\u2764\ufe0f a \U0001F600\U0001F600"),
        ("emoji after Hebrew", ["--font", "DejaVu Sans 20"], "\u05e9\u05dc\u05d5\u05dd \U0001F600"),
        ("mixed", ["--font", "Noto Sans 20"], "office \ufb01 \u0647\u0630\u0627 \u0928\u092e\u0938\u094d\u0924\u0947"),
    ]

    def test_pdftotext_gives_the_input_text(self):
        for name, font, text in self.SCRIPTS:
            with self.subTest(name=name):
                self.view_ok("-q", "-o", "t.pdf", *font, "-t", text)
                out = subprocess.run(["pdftotext", self.path("t.pdf"), "-"], capture_output=True,
                                     check=True).stdout.decode("utf-8")
                # pdftotext wraps right-to-left stretches in embedding marks
                # and moves the space at a change of direction into them.
                out = re.sub("[\u202a-\u202e\f]", "", out).strip()
                if name == "mixed":
                    out, text = out.replace(" ", ""), text.replace(" ", "")
                self.assertEqual(out, text)

    def test_colours_inside_ligatures_keep_the_text_once(self):
        # Each ligature here is drawn in parts of two or three colours;
        # its text must come out once, as without the colours.
        cases = [
            ("Latin", "DejaVu Serif 20",
             "o<span foreground='red'>f</span>f<span foreground='blue'>ice</span> "
             "<span foreground='red'>f</span>i", "office fi"),
            ("lam-alef", "DejaVu Sans 20",
             "\u0644<span foreground='red'>\u0627</span>\u0645", "\u0644\u0627\u0645"),
        ]
        for name, font, markup, plain in cases:
            with self.subTest(name=name):
                texts = []
                for args in (["--markup", "-t", markup], ["-t", plain]):
                    self.view_ok("-q", "-o", "t.pdf", "--font", font, *args)
                    texts.append(subprocess.run(["pdftotext", self.path("t.pdf"), "-"],
                                                capture_output=True, check=True).stdout)
                self.assertEqual(texts[0], texts[1])
                if name == "Latin":
                    self.assertEqual(texts[0].decode("utf-8").strip(), plain)

    def test_pdf_title_and_creator(self):
        self.view_ok("-q", "-o", "t.pdf", *FONT, *TEXT)
        info = subprocess.run(["pdfinfo", self.path("t.pdf")], capture_output=True,
                              check=True).stdout.decode("utf-8")
        self.assertRegex(info, r"(?m)^Title: +VeltoCairo: DejaVu Sans 20 \(72 dpi\)$")
        self.assertRegex(info, r"(?m)^Creator: +velto-view 1\.30\.0$")

    def test_emoji_in_colour_at_the_size_in_every_format(self):
        png = self.render("e.png", "--dpi", "72", "--font", "Sans 24", "-t", EMOJI)
        self.assertGreater(png.count(is_emoji_yellow), 100)
        for name in ("e.pdf", "e.ps", "e.eps"):
            with self.subTest(name=name):
                self.view_ok("-q", "-o", name, "--font", "Sans 24", "-t", EMOJI)
                page = rasterise(self.path(name), self.path(name + ".png"))
                self.assertGreater(page.count(is_emoji_yellow), 100)
                x0, y0, x1, y1 = page.ink_box(is_not_white)
                self.assertLess(y1 - y0, 40)   # not the strike's 109 pixels
                if name == "e.pdf":
                    self.assertLess(difference(page, png, threshold=96), 0.03)
        self.view_ok("-q", "-o", "e.svg", "--font", "Sans 24", "-t", EMOJI)
        with open(self.path("e.svg")) as f:
            svg = f.read()
        # Colour glyphs are pictures of about the font's size.
        sizes = [(int(w), int(h)) for w, h in
                 re.findall(r'<image[^>]* width="(\d+)" height="(\d+)"', svg)]
        self.assertEqual(len(sizes), 5)
        for w, h in sizes:
            self.assertLess(abs(h - 29), 6)

    def test_translucent_emoji_keep_every_picture(self):
        # Faded colour glyphs are drawn through a group, where cairo's PDF
        # and PostScript surfaces once kept only the last picture of a run.
        args = ["--foreground", "#00000080", "--font", "Sans 24", "-t", "\U0001F600" * 3]
        png = self.render("f.png", "--dpi", "72", *args)
        x0, _, x1, _ = png.ink_box(is_not_white)
        for name in ("f.pdf", "f.ps", "f.eps"):
            with self.subTest(name=name):
                self.view_ok("-q", "-o", name, *args)
                page = rasterise(self.path(name), self.path(name + ".png"))
                px0, _, px1, _ = page.ink_box(is_not_white)
                self.assertLessEqual(abs((px1 - px0) - (x1 - x0)), 2)


# Emoji texts, each with its number of emoji presentation sequences, for
# text fonts named alone and with the emoji font after them.
EMOJI_TEXTS = [
    ("keycaps", "1\ufe0f\u20e3 2 #\ufe0f\u20e3 3 *\ufe0f\u20e3 4", 3),
    ("flag and modifier", "x \U0001F1EB\U0001F1F7 5 \U0001F44D\U0001F3FD, 6", 2),
    ("joiner and tags", "\U0001F469\U0001F3FD\u200d\U0001F4BB 7 "
     "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F 8", 2),
    ("presentation", "\u2764\ufe0f 9 \U0001F600 (10)", 2),
]
TEXT_FAMILIES = ["DejaVu Sans", "Noto Sans", "Inter"]


def is_colourful(rgba):
    r, g, b, a = on_white(rgba)
    return max(r, g, b) - min(r, g, b) > 60


def ink_stretches(image):
    """The horizontal stretches of ink, blank columns between them, as
    (x0, x1, colourful pixels)."""
    out = []
    start = None
    colourful = 0
    for x in range(image.width + 1):
        column = [image.at(x, y) for y in range(image.height)] if x < image.width else []
        if any(is_not_white(px) for px in column):
            if start is None:
                start, colourful = x, 0
            colourful += sum(1 for px in column if is_colourful(px))
        elif start is not None:
            out.append((start, x, colourful))
            start = None
    return out


class EmojiFontLists(ViewTest):
    """Naming the emoji font after a text font changes nothing but where
    emoji come from: each sequence is one colour glyph, the text between
    keeps the text font, in every output."""

    def check_colour_glyphs(self, image, sequences, size):
        # One colourful stretch per sequence, no wider than a glyph; the
        # digits, the letters and the punctuation are not colourful (a
        # keycap drawn as a text digit and a box would be).
        stretches = ink_stretches(image)
        colour = [(x0, x1) for x0, x1, n in stretches if n > 0.2 * size * size]
        self.assertEqual(len(colour), sequences, stretches)
        for x0, x1 in colour:
            self.assertLessEqual(x1 - x0, 1.4 * size)

    def test_same_pictures_and_text_with_or_without_the_emoji_font(self):
        for family in TEXT_FAMILIES:
            for name, text, sequences in EMOJI_TEXTS:
                with self.subTest(family=family, text=name):
                    alone = ["--font", family + " 24", "-t", text]
                    listed = ["--font", family + ", Noto Color Emoji 24", "-t", text]
                    png = self.render("a.png", "--dpi", "72", *alone)
                    self.check_colour_glyphs(png, sequences, 24)
                    same = self.render("l.png", "--dpi", "72", *listed).pixels == png.pixels
                    self.assertTrue(same, "naming the emoji font changes the picture")
                    for args, tag in ((alone, "a"), (listed, "l")):
                        self.view_ok("-q", "-o", tag + ".pdf", *args)
                        out = subprocess.run(["pdftotext", self.path(tag + ".pdf"), "-"],
                                             capture_output=True, check=True).stdout
                        self.assertEqual(out.decode("utf-8").strip("\f\n"), text)
                        page = rasterise(self.path(tag + ".pdf"), self.path(tag + "-pdf.png"))
                        self.check_colour_glyphs(page, sequences, 24)
                        self.assertLess(difference(page, png, threshold=96), 0.03)
                        self.view_ok("-q", "-o", tag + ".svg", *args)
                        with open(self.path(tag + ".svg")) as f:
                            svg = f.read()
                        # Colour glyphs are pictures, one per sequence.
                        self.assertEqual(len(re.findall(r"<image\b", svg)), sequences)


    def test_same_pictures_with_the_machines_own_fonts(self):
        # The machine's fontconfig rules sort a named emoji font ahead of
        # the text font it follows: the spaces, digits and punctuation
        # between sequences must still keep the text font.
        env = dict(os.environ)
        env.pop("FONTCONFIG_FILE", None)
        texts = EMOJI_TEXTS + [("smiley", "\U0001F600 x", 1), ("digits", "1 2, 3.", 0)]
        for family in TEXT_FAMILIES:
            for name, text, sequences in texts:
                with self.subTest(family=family, text=name):
                    pictures = []
                    for tag, font in (("a", family + " 24"),
                                      ("l", family + ", Noto Color Emoji 24")):
                        subprocess.run([VIEW, "-q", "-o", tag + ".png", "--dpi", "72",
                                        "--font", font, "-t", text],
                                       cwd=self.dir, env=env, check=True, timeout=60)
                        pictures.append(read_png(self.path(tag + ".png")))
                    alone, listed = pictures
                    self.assertEqual((listed.width, listed.height), (alone.width, alone.height))
                    self.assertTrue(listed.pixels == alone.pixels,
                                    "naming the emoji font changes the picture")
                    self.check_colour_glyphs(alone, sequences, 24)


class Backgrounds(ViewTest):
    """The image and vector providers (the X one is tested on Xvfb)."""

    def test_image_provider(self):
        # background, corner pixel of the PNG (R, G, B, A)
        cases = [
            (None, (255, 255, 255, 255)),
            ("#ff000080", (255, 0, 0, 128)),
            ("transparent", (0, 0, 0, 0)),
        ]
        for background, corner in cases:
            with self.subTest(background=background):
                args = ["--background", background] if background else []
                image = self.render("bg.png", *args, *FONT, *TEXT)
                r, g, b, a = image.at(0, 0)
                self.assertEqual(a, corner[3])
                if a:
                    self.assertEqual((r, g, b), corner[:3])
                self.assertIsNotNone(image.ink_box(is_dark), "text drawn over it")

    def test_vector_provider_paints_only_a_given_background(self):
        # background, alpha of the page's corner once rasterised
        cases = [(None, 0), ("#0000ff80", 128), ("transparent", 0), ("#0000ff", 255)]
        for background, alpha in cases:
            with self.subTest(background=background):
                args = ["--background", background] if background else []
                self.view_ok("-q", "-o", "bg.pdf", *args, *FONT, *TEXT)
                page = rasterise(self.path("bg.pdf"), self.path("bg.png"), transparent=True)
                r, g, b, a = page.at(0, 0)
                self.assertLessEqual(abs(a - alpha), 1)
                if a:
                    self.assertEqual((r, g, b), (0, 0, 255))


class Drawing(ViewTest):
    def test_translucent_foreground(self):
        image = self.render("fg.png", "--foreground", "#0000ff80", "--font", "DejaVu Sans 40",
                            "-t", "IIII")
        # Inside a stem the text covers the pixel: half blue over white.
        reddest = min(image.at(x, y)[0] for x in range(image.width) for y in range(image.height))
        self.assertLessEqual(abs(reddest - 127), 3)
        self.assertEqual(max(image.at(x, y)[2] for x in range(image.width)
                             for y in range(image.height)), 255)

    def test_runs_repaint_the_whole_picture(self):
        # Translucent text would darken if a run drew over the one before.
        args = ["--foreground", "#00000040", *FONT, *TEXT]

        def picture(name):
            if name.endswith(".png"):
                return read_png(self.path(name)).pixels
            if name.endswith(".svg"):
                with open(self.path(name)) as f:
                    return f.read()
            return rasterise(self.path(name), self.path(name + ".png")).pixels

        for ext in ("png", "svg", "pdf"):
            with self.subTest(ext=ext):
                self.view_ok("-q", "-o", "once." + ext, *args)
                self.view_ok("-q", "-o", "thrice." + ext, "--runs", "3", *args)
                self.assertEqual(picture("thrice." + ext), picture("once." + ext))

    def test_resolution_scales_the_picture(self):
        w72, h72 = png_size(self._size("a72.png", "72"))
        w144, h144 = png_size(self._size("a144.png", "144"))
        # The margins stay 10 pixels at every resolution.
        self.assertAlmostEqual((w144 - 20) / (w72 - 20), 2.0, delta=0.1)
        self.assertAlmostEqual((h144 - 20) / (h72 - 20), 2.0, delta=0.1)

    def _size(self, name, dpi):
        self.view_ok("-q", "-o", name, "--dpi", dpi, *FONT, *TEXT)
        return self.path(name)

    def test_hinting_styles(self):
        images = {}
        for hinting in ("none", "full", "auto"):
            with self.subTest(hinting=hinting):
                images[hinting] = self.render(hinting + ".png", "--hinting", hinting,
                                              "--font", "DejaVu Sans 9", *MULTILINE)
                self.assertIsNotNone(images[hinting].ink_box(is_dark))
        default = self.render("default.png", "--font", "DejaVu Sans 9", *MULTILINE)
        # auto leaves cairo's default alone; none and full reach the fonts.
        self.assertEqual(images["auto"].pixels, default.pixels)
        self.assertNotEqual(images["none"].pixels, images["full"].pixels)

    def test_rotation_turns_clockwise(self):
        image = self.render("r.png", "--rotate", "30", "--font", "DejaVu Sans 30",
                            "-t", "HHHHHHHHHH")
        left = image.dark_centroid(0, image.width // 3)
        right = image.dark_centroid(2 * image.width // 3, image.width)
        self.assertIsNotNone(left, "text at the left of the picture")
        self.assertIsNotNone(right, "text at the right of the picture")
        # On the y-down page a positive angle runs the line downwards.
        self.assertGreater(right - left, 20)
        self.assertAlmostEqual(image.width / image.height, 1.6, delta=0.4)


class AnnotationLevels(ViewTest):
    def test_levels_repeat_every_three(self):
        def picture(level):
            args = ["--annotate", str(level)] if level is not None else []
            return self.render("a%s.png" % level, *args, *FONT, *MULTILINE).pixels

        plain, one, two = picture(None), picture(1), picture(2)
        self.assertNotEqual(plain, one)
        self.assertNotEqual(one, two)
        # --annotate value, the picture it must equal
        cases = [(0, plain), (3, plain), (-3, plain), (4, one), (-1, one), (-2, one), (5, two)]
        for level, expected in cases:
            with self.subTest(level=level):
                self.assertEqual(picture(level), expected)

    def test_baseline_arrows(self):
        def orange(p):
            # half-transparent orange over white
            r, g, b, a = p
            return r > 245 and abs(g - 191) < 16 and abs(b - 127) < 16

        def heights(image, columns):
            return max(sum(1 for y in range(image.height) if orange(image.at(x, y)))
                       for x in columns)

        # text, baselines expected, the end that carries the arrow's head
        cases = [
            (["-t", "Left to right"], 1, "right"),
            (["-t", "שלום עולם"], 1, "left"),
            (["--rtl", "-t", "שלום עולם"], 1, "left"),
            (MULTILINE, 3, "right"),
        ]
        for text, lines, head in cases:
            with self.subTest(text=text):
                image = self.render("b.png", "--annotate", "1", *FONT, *text)
                x0, y0, x1, y1 = image.ink_box(orange)
                rows = [y for y in range(image.height)
                        if any(orange(image.at(x, y)) for x in range(image.width))]
                bands = 1 + sum(1 for a, b in zip(rows, rows[1:]) if b - a > 2)
                self.assertEqual(bands, lines)
                # The head, 3 line widths high, takes the last tenth of the width.
                end = (x1 - x0) // 6
                left = heights(image, range(x0, x0 + end))
                right = heights(image, range(x1 - end, x1))
                if head == "right":
                    self.assertGreater(right, 2 * left)
                else:
                    self.assertGreater(left, 2 * right)

    def test_huge_level_does_not_overflow(self):
        self.view_ok("-q", "-o", "big.png", "--annotate", "2147483647", *TEXT)

    def test_marks_of_each_level(self):
        def reddish(p):
            r, g, b, a = p
            return r > 200 and g < 180 and b < 180

        def bluish(p):
            r, g, b, a = p
            return b > r + 8 and b > g + 8

        # level, logical box drawn, gravity mark drawn
        for level, boxes, gravity in [(1, True, False), (2, True, True), (-2, True, False)]:
            with self.subTest(level=level):
                image = self.render("m.png", "--annotate", str(level), *FONT, *MULTILINE)
                self.assertEqual(image.count(reddish) > 100, boxes)
                self.assertEqual(image.count(bluish) > 20, gravity)

    def test_empty_layout_at_level_two(self):
        for source in (["-t", ""], ["--markup", "-t", "<b></b>"]):
            with self.subTest(source=source):
                image = self.render("e.png", "--annotate", "2", *source)
                self.assertGreater(image.count(is_not_white), 0, "boxes still drawn")
                # Without the gravity mark and arrow it is the picture of level 1.
                self.assertEqual(image.pixels,
                                 self.render("e1.png", "--annotate", "1", *source).pixels)

    def test_bad_level_is_an_option_error(self):
        result = run_view(["-q", "--annotate", "two", "-t", "x"], cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.startswith("velto-view: "), result.stderr)
        self.assertIn("--annotate", result.stderr)

    def test_help_shows_the_cairo_group(self):
        result = run_view(["--help-cairo"])
        self.assertEqual(result.returncode, 0)
        self.assertIn("Cairo backend options:", result.stdout)
        self.assertRegex(result.stdout, r"--annotate=1 or 2\s+Annotate the output")


class WriteErrors(ViewTest):
    def test_unwritable_files_end_with_status_1(self):
        missing = self.path("no/such/dir/out.pdf")
        # output, what standard error must say
        cases = [
            (missing, "Cannot open output file %s: No such file or directory" % missing),
        ]
        for ext in ("png", "pdf", "svg", "ps", "eps"):
            cases.append((self.full(ext), "Cannot write output file %s: No space left on device"
                          % self.full(ext)))
        for output, message in cases:
            with self.subTest(output=output):
                result = run_view(["-q", "-o", output, *TEXT], cwd=self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "velto-view: %s\n" % message)

    def full(self, ext):
        """A file name of the extension on a full disk."""
        name = self.path("full." + ext)
        if not os.path.lexists(name):
            os.symlink("/dev/full", name)
        return name

    def test_image_sizes_out_of_range_are_refused(self):
        for margin in ("20000", "-100"):
            with self.subTest(margin=margin):
                result = run_view(["-q", "-o", "odd.png", "--margin=" + margin, "-t", "x"],
                                  cwd=self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertRegex(result.stderr, r"^velto-view: Cannot create an image of "
                                 r"-?\d+ x -?\d+ pixels \(each side must be 1 to 32767\)\n$")
                self.assertFalse(os.path.exists(self.path("odd.png")))

class EmptyPictures(ViewTest):
    """An empty text without margins is a picture of no width: made where
    nothing needs pixels, refused where an image or a page cannot hold it."""

    def test_a_side_of_zero(self):
        empty = ["--margin", "0", "-t", ""]

        def image_refused(width, height):
            return ("velto-view: Cannot create an image of %d x %d pixels "
                    "(each side must be 1 to 32767)\n" % (width, height))

        def page_refused(width, height):
            return ("velto-view: Cannot create a page of %d x %d points "
                    "(each side must be 1 to 32767)\n" % (width, height))

        # A fake ImageMagick display: a page shown on screen is a PNG.
        bin_dir = self.path("bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "display"), "w") as f:
            f.write("#!/bin/sh\ncat > /dev/null\n")
        os.chmod(os.path.join(bin_dir, "display"), 0o755)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])

        # The height of the empty line: in pixels at 96 dpi, in points on a page.
        self.view_ok("-q", "-o", "h.png", "--margin", "0 1", "-t", "")
        self.view_ok("-q", "-o", "h.svg", "--margin", "0 1", "-t", "")
        pixels = png_size(self.path("h.png"))[1]
        points = int(ElementTree.parse(self.path("h.svg")).getroot().get("height").rstrip("pt"))

        # args, file, status, standard error
        rows = [
            (["-q"], None, 0, ""),
            (["-q", "--runs", "3", "--annotate", "2"], None, 0, ""),
            (["-q", "-o", "e0.svg"], "e0.svg", 0, ""),
            (["-q", "-o", "e0.svg", "--annotate", "2"], "e0.svg", 0, ""),
            (["-q", "-o", "e0.eps"], "e0.eps", 0, ""),
            # Readers refuse a PDF or PostScript page of no width.
            (["-q", "-o", "e0.pdf"], "e0.pdf", 1, page_refused(0, points)),
            (["-q", "-o", "e0.ps"], "e0.ps", 1, page_refused(0, points)),
            (["-q", "-o", "e0.png"], "e0.png", 1, image_refused(0, pixels)),
            (["-q", "-o", "e0.jpg"], "e0.jpg", 1, image_refused(0, pixels)),
            # Shown on screen, the page is a PNG too.
            (["-o", "e0.svg"], "e0.svg", 1, image_refused(0, points)),
        ]
        for number, (args, name, rc, stderr) in enumerate(rows):
            with self.subTest(args=args):
                work = self.path("row%d" % number)
                os.mkdir(work)
                result = subprocess.run([VIEW, *args, *empty], cwd=work, env=env,
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual((result.returncode, result.stderr), (rc, stderr))
                self.assertEqual(result.stdout, "")
                # A failure leaves nothing behind, not even the sizing pass's page.
                self.assertEqual(os.listdir(work), [name] if rc == 0 and name else [])
                if name and name.endswith(".svg") and rc == 0:
                    self.check_svg(os.path.join(work, name), points)
                elif name and rc == 0:
                    self.check_eps(os.path.join(work, name))

    def check_svg(self, path, height):
        root = ElementTree.parse(path).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("width"), "0pt")
        self.assertEqual(root.get("height"), "%dpt" % height)
        self.assertEqual(root.get("viewBox"), "0 0 0 %d" % height)

    def check_eps(self, path):
        with open(path, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"%!PS-Adobe-3.0 EPSF-3.0"))
        self.assertTrue(data.rstrip().endswith(b"%%EOF"))
        # No ink: a bounding box of no width.
        box = re.search(rb"^%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)$", data, re.M)
        x0, y0, x1, y1 = map(int, box.groups())
        self.assertEqual(x0, x1)
        # Interpreted without error (a crop to that box would be a page of no width).
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage",
                        path], check=True, capture_output=True)


if __name__ == "__main__":
    unittest.main()
