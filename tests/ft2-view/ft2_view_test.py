#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""velto-view --backend ft2, run as a user would: PGM output, runs, colour
settings, the convert and display hand-offs."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

BIN = os.path.join(os.environ["VELTO_BIN"], "velto-view")
DATA = os.path.join(os.environ["VELTO_TEST_DATA"], "ft2-view")
FONT = "DejaVu Sans 18"
TEXT = "Hamburgefonstiv"

# A stand-in for an ImageMagick command: records its arguments and its
# standard input next to itself.  Asked for its formats, as velto-view asks
# convert, it writes PNG.
RECORDER = """#!/bin/sh
if [ "$1" = -list ] && [ "$2" = format ]; then
  printf '   Format  Module    Mode  Description\\n      PNG* PNG       rw-   PNG\\n'
  exit 0
fi
printf '%s\\n' "$@" > "$(dirname "$0")/$(basename "$0").args"
cat > "$(dirname "$0")/$(basename "$0").stdin"
"""


def parse_pgm(data):
    """(width, height, pixels) of a binary PGM with the header velto-view writes."""
    magic, size, maxval, rest = data.split(b"\n", 3)
    assert magic == b"P5" and maxval == b"255", data[:20]
    width, height = map(int, size.split())
    assert len(rest) == width * height, (len(rest), width, height)
    return width, height, rest


def run(*args, env=None, **kwargs):
    return subprocess.run([BIN, "--backend", "ft2", *args], capture_output=True,
                          env=env, timeout=60, **kwargs)


class Ft2View(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def render(self, *args):
        out = os.path.join(self.dir, "out.pgm")
        result = run("-q", "--font", FONT, "-t", TEXT, "-o", out, *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"")
        with open(out, "rb") as f:
            return f.read()

    def stand_in(self, name):
        bindir = os.path.join(self.dir, "bin")
        os.makedirs(bindir, exist_ok=True)
        path = os.path.join(bindir, name)
        with open(path, "w") as f:
            f.write(RECORDER)
        os.chmod(path, stat.S_IRWXU)
        env = dict(os.environ, PATH=bindir + os.pathsep + os.environ["PATH"])
        return path, env

    def test_text_matches_reference_image(self):
        width, height, pixels = parse_pgm(self.render())
        with open(os.path.join(DATA, "hamburgefonstiv.pgm"), "rb") as f:
            ref_width, ref_height, ref_pixels = parse_pgm(f.read())
        self.assertEqual((width, height), (ref_width, ref_height))
        # Rasterizer details may move a few edge pixels by a few levels.
        differing = sum(1 for a, b in zip(pixels, ref_pixels) if abs(a - b) > 24)
        self.assertLessEqual(differing, len(pixels) // 200)
        self.assertLess(min(pixels), 64, "no dark ink at all")
        # The 10-pixel margin stays white.
        for y in range(height):
            row = pixels[y * width:(y + 1) * width]
            self.assertEqual(row[:10], b"\xff" * 10)
            self.assertEqual(row[-10:], b"\xff" * 10)
        self.assertEqual(pixels[:10 * width], b"\xff" * (10 * width))

    def test_emoji_silhouettes_match_reference_image(self):
        # Colour emoji in grey: their alpha, at the font's size.
        emoji = "a\U0001F600\U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7 \u2764\ufe0f"
        out = os.path.join(self.dir, "emoji.pgm")
        result = run("-q", "--font", "Sans 24", "-t", emoji, "-o", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, "rb") as f:
            width, height, pixels = parse_pgm(f.read())
        ref = os.path.join(DATA, "emoji.pgm")
        if os.environ.get("VELTO_MAKE_REFS") == "1" and not os.path.exists(ref):
            shutil.copyfile(out, ref)
        with open(ref, "rb") as f:
            ref_width, ref_height, ref_pixels = parse_pgm(f.read())
        self.assertEqual((width, height), (ref_width, ref_height))
        differing = sum(1 for a, b in zip(pixels, ref_pixels) if abs(a - b) > 24)
        self.assertLessEqual(differing, len(pixels) // 200)
        # Solid silhouettes, not the strike's 109-pixel pictures.
        self.assertLess(height, 60)
        self.assertGreater(sum(1 for p in pixels if p < 16), 1500)

    def test_emoji_silhouettes_with_or_without_the_emoji_font_named(self):
        # Each text with its number of emoji presentation sequences: each
        # one solid silhouette (a keycap drawn as a text digit and a box
        # would be thin strokes), the same picture whether or not the emoji
        # font follows the text font.
        texts = [
            ("1\ufe0f\u20e3 2 #\ufe0f\u20e3 3 *\ufe0f\u20e3 4", 3),
            ("x \U0001F1EB\U0001F1F7 5 \U0001F44D\U0001F3FD, 6", 2),
            ("\U0001F469\U0001F3FD\u200d\U0001F4BB 7 \u2764\ufe0f 8", 2),
        ]
        out = os.path.join(self.dir, "e.pgm")
        for family in ("DejaVu Sans", "Noto Sans", "Inter"):
            for text, sequences in texts:
                with self.subTest(family=family, text=text):
                    pictures = []
                    for names in (family, family + ", Noto Color Emoji"):
                        result = run("-q", "--dpi", "72", "--font", names + " 24", "-t", text,
                                     "-o", out)
                        self.assertEqual(result.returncode, 0, result.stderr)
                        with open(out, "rb") as f:
                            pictures.append(f.read())
                    self.assertEqual(pictures[0], pictures[1])
                    width, height, pixels = parse_pgm(pictures[0])
                    # Stretches of ink between blank columns, by solid pixels.
                    solid, start, stretches = 0, None, []
                    for x in range(width + 1):
                        column = pixels[x::width] if x < width else b""
                        if any(p < 255 for p in column):
                            solid += sum(1 for p in column if p < 16)
                            start = x if start is None else start
                        elif start is not None:
                            stretches.append((start, x, solid))
                            solid, start = 0, None
                    silhouettes = [st for st in stretches if st[2] > 0.5 * 24 * 24]
                    self.assertEqual(len(silhouettes), sequences, stretches)
                    for x0, x1, _ in silhouettes:
                        self.assertLessEqual(x1 - x0, 1.4 * 24)

    def test_empty_ink_is_all_white(self):
        width, height, pixels = parse_pgm(self.render("--font", FONT, "-t", " "))
        self.assertGreater(width * height, 0)
        self.assertEqual(pixels, b"\xff" * (width * height))

    def test_runs_and_colours_leave_the_bytes_unchanged(self):
        plain = self.render()
        cases = [
            ("--runs", "3"),
            ("--foreground", "red"),
            ("--foreground", "#0000ff80"),
            ("--background", "black"),
            ("--background", "transparent"),
            ("--foreground", "white", "--background", "#00ff00", "--runs", "2"),
        ]
        for args in cases:
            with self.subTest(args=args):
                self.assertEqual(self.render(*args), plain)

    def test_every_hard_break_ends_the_line_and_is_not_drawn(self):
        # Each breaks "ab" from "cd" as a line separator does, drawing
        # nothing of its own: the same picture as with LS.
        separated = self.render("-t", "ab\u2028cd")
        one_line = parse_pgm(self.render("-t", "abcd"))
        self.assertGreater(parse_pgm(separated)[1], one_line[1] * 3 // 2)
        cases = [("VT", "\v"), ("FF", "\f"), ("NEL", "\u0085"), ("LF", "\n"), ("CR", "\r"),
                 ("CR LF", "\r\n"), ("PS", "\u2029")]
        for name, separator in cases:
            with self.subTest(separator=name):
                self.assertEqual(self.render("-t", "ab" + separator + "cd"), separated)

    def test_rotation_is_drawn(self):
        upright = parse_pgm(self.render())
        turned = parse_pgm(self.render("--rotate", "90"))
        self.assertGreater(upright[0], upright[1])
        self.assertGreater(turned[1], turned[0])

    def test_variable_font_is_drawn_at_its_weight(self):
        def ink(pgm):
            return sum(255 - v for v in pgm[2])
        thin = parse_pgm(self.render("--font", "Inter 20 @wght=100"))
        black = parse_pgm(self.render("--font", "Inter 20 @wght=900"))
        self.assertGreater(black[0], thin[0])
        self.assertGreater(ink(black), 3 * ink(thin))

    def test_other_formats_go_through_convert(self):
        native = self.render()
        convert, env = self.stand_in("convert")
        target = os.path.join(self.dir, "x.png")
        result = run("-q", "--font", FONT, "-t", TEXT, "-o", target, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(convert + ".args") as f:
            self.assertEqual(f.read().splitlines(), ["-", target])
        with open(convert + ".stdin", "rb") as f:
            self.assertEqual(f.read(), native)

    def test_real_convert_writes_the_same_picture(self):
        native = self.render()
        target = os.path.join(self.dir, "x.png")
        result = run("-q", "--font", FONT, "-t", TEXT, "-o", target)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(target, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        back = subprocess.run(["convert", target, "-depth", "8", "pgm:-"], capture_output=True,
                              check=True).stdout
        self.assertEqual(parse_pgm(back), parse_pgm(native))

    def test_display_shows_the_pgm_with_the_options_as_title(self):
        native = self.render()
        display, env = self.stand_in("display")
        result = run("--font", FONT, "-t", TEXT, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(display + ".args") as f:
            args = f.read().splitlines()
        self.assertEqual(len(args), 3, args)
        self.assertEqual(args[0], "-title")
        self.assertRegex(args[1], r"^VeltoFT2: .*DejaVu Sans.* \(96 dpi\)$")
        self.assertEqual(args[2], "-")
        with open(display + ".stdin", "rb") as f:
            self.assertEqual(f.read(), native)

    def test_output_and_display_both_happen(self):
        display, env = self.stand_in("display")
        out = os.path.join(self.dir, "both.pgm")
        result = run("--font", FONT, "-t", TEXT, "-o", out, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, "rb") as f, open(display + ".stdin", "rb") as g:
            self.assertEqual(f.read(), g.read())

    def test_no_display_shows_nothing(self):
        display, env = self.stand_in("display")
        result = run("-q", "-t", TEXT, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(display + ".args"))


if __name__ == "__main__":
    unittest.main()
