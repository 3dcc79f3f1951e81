# SPDX-License-Identifier: MIT
"""velto-view's output driver, seen through the recording backend: the
callback schedule, positions, sizes, header, waterfall, rotation, the
cannot-transform mark, margins and the conversion of points to units.

Expected sizes are computed from the extents the backend logs, so they
hold whatever fonts the library picks."""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import viewtest  # noqa: E402

IDENTITY = [1.0, 0.0, 0.0, 1.0, 0.0, 0.0]
ZERO = [0.0] * 6


def pixels(units):
    return (units + 512) >> 10


def body_size(draw):
    """The size output_body gives one pass of a layout."""
    return (max(draw.int("lx") + draw.int("lw"), pixels(draw.int("layout_width"))),
            max(draw.int("ly") + draw.int("lh"), pixels(draw.int("layout_height"))))


def translated(x, y):
    return [1.0, 0.0, 0.0, 1.0, float(x), float(y)]


class DriverTestCase(viewtest.ViewTestCase):
    def render(self, args, env=None, runs=1):
        """The operations of the last render call."""
        r = self.view(["-q", "--font", "DejaVu Sans 12"] + args, env=env)
        self.assertEqual(r.rc, 0, r.stderr)
        renders = r.renders()
        self.assertEqual(len(renders), 1 + runs)
        self.result = r
        return renders[-1]

    def assertSchedule(self, ops, expected):
        self.assertEqual([op.name for op in ops[1:-1]], expected)


class ScheduleTest(DriverTestCase):
    def test_defaults(self):
        ops = self.render(["-t", "Hello"])
        self.assertSchedule(ops, ["transform", "transform", "transform", "draw"])
        t1, t2, t3, draw, done = ops[1:]
        self.assertEqual([t1.matrix(), t2.matrix(), t3.matrix()],
                         [None, IDENTITY, translated(10, 10)])
        self.assertEqual((t1.matrix("context"), t3.matrix("context")), (None, translated(10, 10)))
        self.assertEqual((draw.int("x"), draw.int("y"), draw["text"]), (0, 0, "Hello"))
        self.assertEqual(draw.matrix(), translated(10, 10))
        self.assertEqual((draw["font"], draw["state"], draw["surface"]), ("DejaVu Sans 12", "0", "2"))
        width, height = body_size(draw)
        self.assertGreater(width, 0)
        self.assertEqual((done.int("width"), done.int("height")), (width + 20, height + 20))
        self.assertEqual(done.matrix("context"), None, "the context's own matrix is restored")

    def test_the_sizing_pass_gives_the_same_size(self):
        self.render(["-t", "Hello"])
        sizing, run = self.result.of("rendered")
        self.assertEqual((sizing["width"], sizing["height"]), (run["width"], run["height"]))

    def test_layout_width_and_height_count_when_larger(self):
        ops = self.render(["--width", "400", "--height", "100", "-t", "Hi"])
        draw, done = ops[4], ops[5]
        self.assertEqual((draw.int("layout_width"), draw.int("layout_height")), (546133, 136533))
        self.assertEqual((done.int("width"), done.int("height")), (533 + 20, 133 + 20))

    def test_header(self):
        ops = self.render(["--header", "-t", "Body"])
        self.assertSchedule(ops, ["transform", "draw", "transform", "transform", "draw"])
        t1, header, t2, t3, body, done = ops[1:]
        self.assertEqual(t1.matrix(), None)
        self.assertEqual((header.int("x"), header.int("y")), (10, 10))
        self.assertEqual(header["text"], "VeltoTest: DejaVu Sans 12 (96 dpi)")
        self.assertEqual(header["font"], "DejaVu Sans 10")
        self.assertEqual(header.matrix(), None, "the header is drawn untransformed")
        header_height = int(t3.matrix()[5]) - 10
        self.assertLessEqual(abs(header_height - header.int("lh")), 1)
        self.assertEqual(t3.matrix(), translated(10, 10 + header_height))
        self.assertEqual((body.int("x"), body.int("y"), body["text"]), (0, 0, "Body"))
        width, height = body_size(body)
        self.assertLessEqual(abs(done.int("width") - 20 - max(width, header.int("lw"))), 1)
        self.assertEqual(done.int("height"), header_height + height + 20)

    def test_waterfall(self):
        ops = self.render(["--waterfall", "--header", "-t", "Aa"])
        header, draws, done = ops[2], ops[5:-1], ops[-1]
        self.assertEqual(header["text"], "VeltoTest: DejaVu Sans (96 dpi)")
        self.assertEqual(header["font"], "DejaVu Sans 10")
        self.assertEqual([d["font"] for d in draws],
                         ["DejaVu Sans %d" % size for size in range(8, 49, 4)])
        y = 0
        for draw in draws:
            self.assertEqual((draw.int("x"), draw.int("y")), (0, y))
            y += body_size(draw)[1]
        heights = [d.int("lh") for d in draws]
        self.assertEqual(heights, sorted(heights))
        self.assertLess(heights[0], heights[-1])
        header_height = int(ops[4].matrix()[5]) - 10
        self.assertEqual(done.int("height"), header_height + y + 20)
        body_width = max(body_size(d)[0] for d in draws)
        self.assertLessEqual(abs(done.int("width") - 20 - max(body_width, header.int("lw"))), 1)


class RotationTest(DriverTestCase):
    def test_rotated_body_starts_at_the_margins(self):
        for degrees in (90, 30, -45, 180):
            with self.subTest(degrees=degrees):
                ops = self.render(["--rotate", str(degrees), "-t", "Rotated text"])
                self.assertSchedule(ops, ["transform", "transform", "transform", "draw"])
                t2, t3, draw, done = ops[2:]
                rotation = t2.matrix()
                angle = math.radians(degrees)
                self.assertAlmostEqual(rotation[0], math.cos(angle))
                self.assertAlmostEqual(abs(rotation[1]), abs(math.sin(angle)))
                self.assertEqual(rotation[4:], [0.0, 0.0])
                self.assertEqual(t3.matrix()[:4], rotation[:4])
                self.assertEqual((draw.int("x"), draw.int("y")), (0, 0))
                width, height = body_size(draw)
                xx, yx, xy, yy, x0, y0 = (t3.matrix()[i] for i in (0, 2, 1, 3, 4, 5))
                corners = [(xx * x + xy * y + x0, yx * x + yy * y + y0)
                           for x, y in ((0, 0), (width, 0), (0, height), (width, height))]
                left = min(c[0] for c in corners)
                top = min(c[1] for c in corners)
                right = max(c[0] for c in corners)
                bottom = max(c[1] for c in corners)
                # The box is rounded out to whole pixels, so the body starts at
                # the margin or less than a pixel inside it.
                self.assertTrue(9.999999 <= left < 11 and 9.999999 <= top < 11, (left, top))
                self.assertLessEqual(abs(done.int("width") - 10 - right), 1)
                self.assertLessEqual(abs(done.int("height") - 10 - bottom), 1)
                if degrees == 90:
                    self.assertEqual((done.int("width"), done.int("height")),
                                     (height + 20, width + 20))


class CannotTransformTest(DriverTestCase):
    ZERO_ENV = {"VELTO_TEST_ZERO_MATRIX": "1"}

    def test_offsets_come_through_the_draw_position(self):
        ops = self.render(["--header", "-t", "Body"], env=self.ZERO_ENV)
        t1, header, t2, t3, body, done = ops[1:]
        self.assertEqual([t1.matrix(), t2.matrix()], [None, IDENTITY])
        header_height = int(t3.matrix()[5]) - 10
        self.assertEqual(t3.matrix(), translated(10, 10 + header_height))
        self.assertEqual((header.int("x"), header.int("y")), (10, 10))
        self.assertEqual((body.int("x"), body.int("y")), (10, 10 + header_height))
        self.assertEqual(body.matrix(), IDENTITY, "the body is drawn under the identity")
        self.assertEqual(done.matrix("context"), ZERO, "the mark is restored")
        self.assertEqual(done.int("height"), header_height + body_size(body)[1] + 20)

    def test_waterfall_offsets(self):
        ops = self.render(["--waterfall", "--margin", "3 7", "-t", "Aa"], env=self.ZERO_ENV)
        y = 3
        for draw in ops[4:-1]:
            self.assertEqual((draw.int("x"), draw.int("y")), (7, y))
            y += body_size(draw)[1]

    def test_rotation_is_refused_once_per_call(self):
        for runs in (1, 3):
            with self.subTest(runs=runs):
                ops = self.render(["--rotate", "90", "-n", str(runs), "-t", "Body"],
                                  env=self.ZERO_ENV, runs=runs)
                self.assertEqual(self.result.stderr.decode(),
                                 "The backend does not support rotated text\n" * (runs + 1))
                t2, t3, draw, done = ops[2:]
                self.assertEqual((t2.matrix(), t3.matrix()), (IDENTITY, translated(10, 10)))
                width, height = body_size(draw)
                self.assertEqual((draw.int("x"), draw.int("y")), (10, 10))
                self.assertEqual((done.int("width"), done.int("height")),
                                 (width + 20, height + 20))


class MarginTest(DriverTestCase):
    def test_one_to_four_values(self):
        cases = [
            ("5", (5, 5, 5, 5)),
            ("5 8", (5, 8, 5, 8)),
            ("1 2 3", (1, 2, 3, 2)),
            ("1 2 3 4", (1, 2, 3, 4)),
            ("0", (0, 0, 0, 0)),
            ("6 trailing words", (6, 6, 6, 6)),
        ]
        for value, (top, right, bottom, left) in cases:
            with self.subTest(value=value):
                ops = self.render(["--margin", value, "-t", "Hello"])
                t3, draw, done = ops[3:]
                self.assertEqual(t3.matrix(), translated(left, top))
                width, height = body_size(draw)
                self.assertEqual((done.int("width"), done.int("height")),
                                 (width + left + right, height + top + bottom))

    def test_sizes_that_do_not_fit_are_refused(self):
        r = self.view(["-q", "--margin", "2147483000", "-t", "x"])
        self.assertFails(r, "velto-view: The output is too large\n")


class LayoutSettingsTest(DriverTestCase):
    def test_points_become_layout_units(self):
        cases = [
            ([], (-1, -1, 0)),
            (["--width", "400"], (546133, -1, 0)),
            (["--width", "1"], (1365, -1, 0)),
            (["--pixels", "--width", "100"], (102400, -1, 0)),
            (["--dpi", "300", "--pixels", "--width", "100"], (102400, -1, 0)),
            (["--width", "0", "--height", "0"], (-1, 0, 0)),
            (["--height", "-3"], (-1, -3, 0)),
            (["--height", "10"], (-1, 13653, 0)),
            (["--indent", "-10"], (-1, -1, -13652)),
            (["--indent", "10"], (-1, -1, 13653)),
            (["--width", "21845"], (29825707, -1, 0)),
            # Any value whose units fit an int converts: the product is
            # taken in 64 bits before the division by 72.
            (["--width", "30000"], (40960000, -1, 0)),
            (["--height", "30000"], (-1, 40960000, 0)),
            (["--indent", "-30000"], (-1, -1, -40959999)),
            (["--width", "1572863"], (2147482283, -1, 0)),
            (["--indent", "-1572864"], (-1, -1, -2147483647)),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                draw = self.render(args + ["-t", "Hi"])[4]
                self.assertEqual((draw.int("layout_width"), draw.int("layout_height"),
                                  draw.int("indent")), expected)

    def test_points_that_overflow_are_refused(self):
        for option in ("--width", "--height", "--indent"):
            for value, extra, message in (
                    ("1572864", [], "too large: at most 1572863 points at 96 dpi"),
                    ("2097152", ["--pixels"], "too large: at most 2097151 points at 72 dpi"),
                    ("-1572865", [], "too small: at least -1572864 points at 96 dpi")):
                if option != "--indent" and value.startswith("-"):
                    continue
                with self.subTest(option=option, value=value, extra=extra):
                    r = self.view(["-q", option, value, "-t", "x"] + extra)
                    self.assertFails(r, "velto-view: %s value is %s\n" % (option, message))

    def test_settings_reach_the_layout(self):
        cases = [
            ([], {"align": "0", "wrap": "2", "ellipsize": "0", "justify": "0",
                  "auto_dir": "1", "single_par": "0", "hyphens": "1", "wrap_strategy": "0"}),
            (["--align", "center"], {"align": "1"}),
            (["--align", "RIGHT"], {"align": "2"}),
            (["--align", "2"], {"align": "2"}),
            (["--rtl"], {"align": "2"}),
            (["--rtl", "--align", "right"], {"align": "0"}),
            (["--rtl", "--align", "center"], {"align": "1"}),
            (["--wrap", "char"], {"wrap": "1"}),
            (["--ellipsize", "end", "--width", "50"], {"ellipsize": "3"}),
            (["--justify"], {"justify": "1"}),
            (["--no-auto-dir"], {"auto_dir": "0"}),
            (["--single-par"], {"single_par": "1"}),
            (["--hyphens", "auto"], {"hyphens": "2"}),
            (["--hyphens", "none"], {"hyphens": "0"}),
            (["--wrap-strategy", "optimal"], {"wrap_strategy": "1"}),
            (["--wrap-strategy", "balanced", "--hyphens", "manual"],
             {"wrap_strategy": "2", "hyphens": "1"}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                draw = self.render(args + ["-t", "Hi"])[4]
                self.assertEqual({k: draw[k] for k in expected}, expected)

    def test_size_without_a_font_size(self):
        draw = self.render(["--font", "Serif", "--header", "-t", "x"])[2]
        self.assertEqual(draw["font"], "Serif 10")


if __name__ == "__main__":
    viewtest.main()
