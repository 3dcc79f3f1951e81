# SPDX-License-Identifier: MIT
"""Inspecting a layout from Python: its runs and their glyphs and fonts,
font metrics, the families of a font map, all without a length or an array
made by the caller; wrong arguments raise or warn and never crash."""

import subprocess
import sys
import unittest

import gi

gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Velto, VeltoCairo  # noqa: E402

FONT = "DejaVu Sans 16"
TEXT = "Velto office \u05e9\u05dc\u05d5\u05dd \u0644\u0627 123 \u4e2d\u6587 end"


def make_layout(text=TEXT, width=-1):
    context = VeltoCairo.font_map_new().create_context()
    layout = Velto.Layout.new(context)
    layout.set_font_description(Velto.FontDescription.from_string(FONT))
    layout.set_text(text)
    layout.set_width(width)
    return layout


def walk_runs(layout):
    """(run or None, logical rectangle, baseline) of every stop of next_run."""
    it = layout.get_iter()
    stops = []
    while True:
        _, logical = it.get_run_extents()
        stops.append((it.get_run(), logical, it.get_baseline()))
        if not it.next_run():
            return stops


class Runs(unittest.TestCase):
    def test_runs_cover_the_text_and_their_glyphs_fill_them(self):
        layout = make_layout()
        stops = walk_runs(layout)
        runs = [s for s in stops if s[0] is not None]
        self.assertEqual(len(stops) - len(runs), layout.get_line_count())
        self.assertIsNone(stops[-1][0], "a line ends in a stop without a run")
        covered = sorted((r.get_start_index(), r.get_length()) for r, _, _ in runs)
        end = 0
        for start, length in covered:
            self.assertEqual(start, end)
            end = start + length
        self.assertEqual(end, len(TEXT.encode("utf-8")))
        self.assertTrue(any(r.get_level() % 2 for r, _, _ in runs), "the Hebrew is right to left")
        for run, logical, _ in runs:
            glyphs = run.get_glyphs()
            self.assertIsInstance(glyphs, list)
            self.assertGreater(len(glyphs), 0)
            self.assertEqual(sum(g.width for g in glyphs), logical.width)
            start, stop = run.get_start_index(), run.get_start_index() + run.get_length()
            for g in glyphs:
                self.assertTrue(start <= g.cluster < stop, (g.cluster, start, stop))
                self.assertGreater(g.glyph, 0)

    def test_run_fonts_describe_themselves_and_name_their_files(self):
        families = set()
        for run, _, _ in walk_runs(make_layout()):
            if run is None:
                continue
            font = run.get_font()
            desc = font.describe()
            families.add(desc.get_family())
            self.assertEqual(desc.get_size(), 16 * Velto.SCALE)
            path, index = font.get_file()
            self.assertTrue(path.endswith((".ttf", ".otf", ".ttc")), path)
            self.assertEqual(index & 0xFFFF, index)
        self.assertIn("DejaVu Sans", families)
        self.assertGreaterEqual(len(families), 2, "the Han text takes another font")

    def test_clusters_and_characters(self):
        layout = make_layout("office \u05e9\u05dc\u05d5\u05dd")
        it = layout.get_iter()
        indices, x = [], None
        while it.get_run_readonly() is not None:
            _, rect = it.get_cluster_extents()
            if x is not None:
                self.assertEqual(rect.x, x, "clusters meet")
            x = rect.x + rect.width
            indices.append(it.get_index())
            it.next_cluster()
        self.assertEqual(x, layout.get_extents()[1].width)
        self.assertLess(len(indices), len("office \u05e9\u05dc\u05d5\u05dd"), "the ffi ligature")
        it = layout.get_iter()
        chars = []
        while it.get_run_readonly() is not None:
            chars.append(it.get_index())
            self.assertGreater(it.get_char_extents().width, 0)
            it.next_char()
        text = "office \u05e9\u05dc\u05d5\u05dd"
        starts = [len(text[:i].encode("utf-8")) for i in range(len(text))]
        self.assertEqual(sorted(chars), starts)

    def test_drawing_inks_only_inside_the_runs(self):
        layout = make_layout()
        _, logical = layout.get_pixel_extents()
        surface = cairo.ImageSurface(cairo.FORMAT_A8, logical.width + 20, logical.height + 20)
        cr = cairo.Context(surface)
        cr.translate(10, 10)
        VeltoCairo.show_layout(cr, layout)
        surface.flush()
        data, stride = surface.get_data(), surface.get_stride()
        inked = [x for y in range(surface.get_height()) for x in range(surface.get_width())
                 if data[y * stride + x]]
        self.assertTrue(inked)
        ink = layout.get_iter().get_layout_extents()[0]
        self.assertGreaterEqual(min(inked) - 10, ink.x // Velto.SCALE - 1)
        self.assertLessEqual(max(inked) - 10, (ink.x + ink.width) // Velto.SCALE + 1)


class Metrics(unittest.TestCase):
    def test_metrics_of_a_font_and_of_a_context(self):
        layout = make_layout("Hxg")
        run = layout.get_iter().get_run()
        font_metrics = run.get_font().get_metrics(None)
        context_metrics = layout.get_context().get_metrics(
            Velto.FontDescription.from_string(FONT), Velto.Language.from_string("en"))
        for m in (font_metrics, context_metrics):
            self.assertEqual(m.get_height(), m.get_ascent() + m.get_descent())
            self.assertEqual(m.get_height(), layout.get_extents()[1].height)
            self.assertLess(m.get_underline_position(), 0)
            self.assertGreater(m.get_underline_thickness(), 0)
            self.assertGreater(m.get_strikethrough_position(), 0)
            self.assertGreater(m.get_approximate_digit_width(), 0)
            self.assertGreater(m.get_approximate_char_width(), 0)
        self.assertEqual(font_metrics.get_ascent(), context_metrics.get_ascent())
        bigger = layout.get_context().get_metrics(Velto.FontDescription.from_string("DejaVu Sans 32"),
                                                  None)
        self.assertAlmostEqual(bigger.get_ascent() / font_metrics.get_ascent(), 2, delta=0.01)


class Families(unittest.TestCase):
    def test_families_and_faces(self):
        families = VeltoCairo.font_map_new().list_families()
        names = [f.get_name() for f in families]
        self.assertEqual(names, sorted(names, key=str.lower))
        by_name = dict(zip(names, families))
        self.assertTrue(by_name["DejaVu Sans Mono"].is_monospace())
        self.assertFalse(by_name["DejaVu Sans"].is_monospace())
        self.assertTrue(by_name["Inter"].is_variable())
        faces = by_name["DejaVu Sans"].list_faces()
        styles = {f.get_face_name() for f in faces}
        self.assertTrue({"Book", "Bold", "Oblique", "Bold Oblique"} <= styles, styles)
        for face in faces:
            self.assertEqual(face.get_family().get_name(), "DejaVu Sans")
            self.assertEqual(face.describe().get_family(), "DejaVu Sans")
        bold = next(f for f in faces if f.get_face_name() == "Bold")
        self.assertEqual(bold.describe().get_weight(), Velto.Weight.BOLD)


class Misuse(unittest.TestCase):
    """Each call raises or gives a value; the interpreter goes on to the end."""

    CALLS = [
        "Velto.Font.describe(None)",
        "Velto.Font.get_metrics(None, None)",
        "Velto.LayoutRun.get_glyphs(None)",
        "Velto.FontFamily.list_faces(None)",
        "ctx.get_metrics(None, None).get_height()",
        "layout.get_line_readonly(99)",
        "[it.next_char() for _ in range(100)]",
        "it.get_run_readonly(), it.get_index(), it.get_char_extents()",
        "it.get_cluster_extents(), it.get_run_extents()",
        "layout.set_text(None)",
        "it.next_char(); layout.set_text('x y ' * 40); layout.set_width(3000);"
        " [(it.next_char(), it.get_char_extents(), it.get_run_readonly()) for _ in range(200)]",
        "VeltoCairo.font_get_scaled_font(None)",
        "fm.list_families()[0].list_faces()[0].describe()",
    ]

    def test_wrong_arguments(self):
        for call in self.CALLS:
            with self.subTest(call=call):
                code = (
                    "import gi\n"
                    "gi.require_version('Velto', '1.0')\n"
                    "gi.require_version('VeltoCairo', '1.0')\n"
                    "from gi.repository import Velto, VeltoCairo\n"
                    "fm = VeltoCairo.font_map_new()\n"
                    "ctx = fm.create_context()\n"
                    "layout = Velto.Layout.new(ctx)\n"
                    "layout.set_text('ab')\n"
                    "it = layout.get_iter()\n"
                    "try:\n"
                    f"    {call}\n"
                    "except (TypeError, ValueError) as e:\n"
                    "    print('raised')\n"
                    "print('end')\n")
                run = subprocess.run([sys.executable, "-c", code], capture_output=True,
                                     text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertTrue(run.stdout.endswith("end\n"), run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
