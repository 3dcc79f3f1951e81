# SPDX-License-Identifier: MIT
"""The library from Python through GObject introspection: a layout made and
inspected there, and drawn with VeltoCairo, gives the picture velto-view
draws for the same settings."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Velto, VeltoCairo  # noqa: E402

VIEW = os.path.join(os.environ.get("VELTO_BIN", ""), "velto-view")
MARGIN = 10
DPI = 96
FONT = "DejaVu Sans 14"
WIDTH_PT = 150
MARKUP = ("Velto lays out <b>bold</b>, <i>italic</i> and "
          "<span foreground='#c00000'>red</span> words, wrapped at a width and centred.")


def points_to_units(points):
    """velto-view's conversion of a length in points at DPI to layout units."""
    return (points * DPI * Velto.SCALE + 36) // 72


def units_to_pixels(units):
    return (units + 512) >> 10


def make_layout(context, markup):
    layout = Velto.Layout.new(context)
    layout.set_markup(markup, -1)
    layout.set_font_description(Velto.FontDescription.from_string(FONT))
    layout.set_width(points_to_units(WIDTH_PT))
    layout.set_wrap(Velto.WrapMode.WORD)
    layout.set_alignment(Velto.Alignment.CENTER)
    return layout


def draw(layout):
    """An ARGB32 surface with layout drawn as velto-view's cairo backend does it."""
    ink, logical = layout.get_pixel_extents()
    width = max(logical.x + logical.width, units_to_pixels(layout.get_width())) + 2 * MARGIN
    height = max(logical.y + logical.height, 0) + 2 * MARGIN
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.set_source_rgb(0, 0, 0)
    cr.translate(MARGIN, MARGIN)
    VeltoCairo.update_context(cr, layout.get_context())
    layout.context_changed()
    cr.move_to(0, 0)
    VeltoCairo.show_layout(cr, layout)
    surface.flush()
    return surface


def pixels(surface):
    """Rows of (b, g, r, a) byte quadruples, without the stride's padding."""
    data = bytes(surface.get_data())
    stride, w = surface.get_stride(), surface.get_width()
    return [data[y * stride:y * stride + 4 * w] for y in range(surface.get_height())]


class LayoutFromPython(unittest.TestCase):
    def setUp(self):
        self.fontmap = VeltoCairo.font_map_new()
        self.assertEqual(VeltoCairo.font_map_get_resolution(self.fontmap), DPI)
        self.context = self.fontmap.create_context()
        self.layout = make_layout(self.context, MARKUP)

    def test_lines_extents_and_positions(self):
        layout = self.layout
        self.assertEqual(layout.get_text(), "Velto lays out bold, italic and red words, "
                         "wrapped at a width and centred.")
        count = layout.get_line_count()
        self.assertGreaterEqual(count, 3)
        self.assertTrue(layout.is_wrapped())
        self.assertFalse(layout.is_ellipsized())
        self.assertEqual(layout.get_unknown_glyphs_count(), 0)

        ink, logical = layout.get_extents()
        self.assertLessEqual(logical.width, layout.get_width())
        self.assertGreater(ink.width, 0)
        self.assertEqual((logical.width, logical.height), tuple(layout.get_size()))

        # The lines cover the text in order, and each is centred in the width.
        lines = [layout.get_line_readonly(i) for i in range(count)]
        self.assertIsNone(layout.get_line_readonly(count))
        self.assertEqual(lines[0].start_index, 0)
        for a, b in zip(lines, lines[1:]):
            self.assertEqual(a.start_index + a.length, b.start_index)
        it = layout.get_iter()
        for i, line in enumerate(lines):
            _, line_logical = line.get_extents()
            ink_in_layout, in_layout = it.get_line_extents()
            self.assertEqual(line_logical.width, in_layout.width)
            centre = ink_in_layout.x + ink_in_layout.width // 2
            self.assertLessEqual(abs(2 * centre - layout.get_width()), 4 * Velto.SCALE,
                                 f"line {i} is not centred")
            self.assertEqual(it.next_line(), i + 1 < count)

        # Index positions: the second line's first character is where its
        # line starts; a point inside it maps back to the same index.
        second = lines[1]
        pos = layout.index_to_pos(second.start_index)
        _, first_logical = lines[0].get_extents()
        self.assertEqual(pos.y, first_logical.height)
        inside, index, trailing = layout.xy_to_index(pos.x + 1, pos.y + 1)
        self.assertTrue(inside)
        self.assertEqual((index, trailing), (second.start_index, 0))

    def test_editing_functions(self):
        # "abc שלום": the caret after "abc " is at the space's end (strong)
        # and at the Hebrew word's right end (weak).
        layout = Velto.Layout.new(self.context)
        layout.set_font_description(Velto.FontDescription.from_string(FONT))
        layout.set_text("abc שלום")
        strong, weak = layout.get_cursor_pos(4)
        self.assertEqual(strong.x, layout.index_to_pos(3).x + layout.index_to_pos(3).width)
        self.assertEqual(weak.x, layout.get_size()[0])
        walk, index = [0], 0
        while 0 <= index < 2**31 - 1:
            index, trailing = layout.move_cursor_visually(True, index, 0, 1)
            walk.append(index)
        self.assertEqual(walk, [0, 1, 2, 3, 4, 10, 8, 6, 12, 2**31 - 1])
        attrs = layout.get_log_attrs()
        self.assertEqual(len(attrs), 9)
        self.assertEqual([a.is_word_start for a in attrs], [1, 0, 0, 0, 1, 0, 0, 0, 0])
        self.assertEqual(len(layout.get_log_attrs_readonly()), 9)
        in_range = layout.get_log_attrs_range(4, 12)
        self.assertEqual([(a.is_word_start, a.is_word_end) for a in in_range],
                         [(a.is_word_start, a.is_word_end) for a in attrs[4:]])
        line_no, x = layout.index_to_line_x(4, 0)
        self.assertEqual((line_no, x), (0, weak.x))
        line = layout.get_line_readonly(0)
        self.assertEqual(line.index_to_x(4, 0), weak.x)
        inside, index, trailing = line.x_to_index(1)
        self.assertEqual((inside, index, trailing), (True, 0, 0))
        ranges = line.get_x_ranges(2, 6)
        self.assertEqual(len(ranges), 4)
        self.assertEqual(ranges, sorted(ranges))

    def test_toolkit_queries(self):
        # "héllo שלום. Next one." wrapped: selections, words, sentences,
        # line metrics, the line at a height and vertical motion, with
        # Python string indices turned into byte indices and back.
        layout = Velto.Layout.new(self.context)
        layout.set_font_description(Velto.FontDescription.from_string(FONT))
        text = "h\u00e9llo \u05e9\u05dc\u05d5\u05dd. Next one."
        layout.set_text(text)
        layout.set_width(90 * Velto.SCALE)
        self.assertGreaterEqual(layout.get_line_count(), 2)
        for c in range(len(text) + 1):
            self.assertEqual(layout.index_to_char(layout.char_to_index(c)), c)
        self.assertEqual(layout.char_to_index(2), 3)
        self.assertEqual(layout.index_to_char(2), 1)   # inside é
        self.assertEqual(layout.char_to_index(10 ** 6), len(text.encode("utf-8")))

        start, end = layout.get_word_boundary(layout.char_to_index(2))
        self.assertEqual(text[layout.index_to_char(start):layout.index_to_char(end)], "h\u00e9llo")
        start, end = layout.get_word_boundary(layout.char_to_index(6))
        self.assertEqual(text[layout.index_to_char(start):layout.index_to_char(end)],
                         "\u05e9\u05dc\u05d5\u05dd")
        start, end = layout.get_sentence_boundary(layout.char_to_index(14))
        self.assertEqual(text[layout.index_to_char(start):layout.index_to_char(end)], "Next one.")

        metrics = layout.get_line_metrics()
        self.assertEqual(len(metrics), layout.get_line_count())
        self.assertTrue(metrics[0].is_paragraph_start)
        self.assertFalse(metrics[1].is_paragraph_start)
        for m in metrics:
            self.assertEqual(m.baseline, m.top + m.ascent)
            self.assertEqual(m.height, m.ascent + m.descent)
        line_no, inside = layout.get_line_at_y(metrics[1].top + 1)
        self.assertEqual((line_no, inside), (1, True))
        self.assertEqual(layout.get_line_at_y(-5 * Velto.SCALE), (0, False))

        rects = layout.get_selection_rects(0, len(text.encode("utf-8")))
        self.assertGreaterEqual(len(rects), len(metrics))
        self.assertEqual(rects[0].y, 0)
        self.assertEqual(rects[-1].y + rects[-1].height, metrics[-1].top + metrics[-1].height)

        goal, index, trailing = layout.move_cursor_vertically(True, 1, 0, 1, -1)
        self.assertGreaterEqual(goal, 0)
        self.assertGreaterEqual(index, metrics[1].start_index)
        goal2, back, trailing = layout.move_cursor_vertically(True, index, 0, -1, goal)
        self.assertEqual((goal2, back), (goal, 1))

    def test_copied_line_outlives_a_new_text(self):
        line = self.layout.get_line_readonly(1)
        ink, logical = line.get_extents()
        self.layout.set_text("x", -1)
        self.assertEqual(self.layout.get_line_count(), 1)
        again_ink, again_logical = line.get_extents()
        self.assertEqual((logical.width, logical.height), (again_logical.width, again_logical.height))
        self.assertEqual((ink.x, ink.width), (again_ink.x, again_ink.width))

    def test_font_files_and_families(self):
        self.assertEqual(self.fontmap.add_font_file(
            "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 1), (True, "WenQuanYi Micro Hei Mono"))
        with self.assertRaises(gi.repository.GLib.Error) as caught:
            self.fontmap.add_font_file("/nonexistent/font.ttf", 0)
        self.assertEqual(caught.exception.domain, "g-file-error-quark")
        self.assertIn("/nonexistent/font.ttf", caught.exception.message)
        self.assertTrue(self.fontmap.has_family("DejaVu Sans"))
        self.assertFalse(self.fontmap.has_family("DejaVu Snas"))
        desc = Velto.FontDescription.from_string("DejaVu Snas,Noto Sans 12")
        self.assertEqual(self.fontmap.match_family(desc, None), "Noto Sans")

    def test_values(self):
        ok, attrs, text, accel = Velto.parse_markup("a<i>_b</i>", -1, "_")
        self.assertTrue(ok)
        self.assertEqual((text, accel), ("ab", "b"))
        types = [a.type for a in attrs.get_attributes()]
        self.assertIn(Velto.AttrType.STYLE, types)
        with self.assertRaises(gi.repository.GLib.Error):
            Velto.parse_markup("<x>", -1, "\0")
        self.assertEqual(Velto.parse_enum(Velto.WrapMode.__gtype__, "WORD-char", False)[:2],
                         (True, 2))
        ok, _, possible = Velto.parse_enum(Velto.Alignment.__gtype__, "middle", False)
        self.assertEqual((ok, possible), (False, "left/center/right"))
        ok, color = Velto.color_parse("#ff8000")
        self.assertEqual((ok, color.red, color.green, color.blue), (True, 0xffff, 0x8080, 0))
        desc = Velto.FontDescription.from_string("Serif Bold Italic 12")
        self.assertEqual(desc.get_weight(), Velto.Weight.BOLD)
        self.assertEqual(desc.to_string(), "Serif Italic Bold 12")
        self.assertEqual(Velto.Language.from_string("pt_BR").to_string(), "pt-br")
        self.assertEqual(Velto.split_file_list("/a::/b"), ["/a", "/b"])
        matrix = Velto.Matrix()
        matrix.xx = matrix.yy = 1.0
        matrix.translate(5, 7)
        self.assertEqual(tuple(matrix.transform_point(1, 2)), (6.0, 9.0))
        attr_list = Velto.AttrList.new()
        attr_list.insert(Velto.attr_weight_new(Velto.Weight.BOLD))
        self.assertEqual(len(attr_list.get_attributes()), 1)
        self.assertEqual(Velto.version(), 13000)

    def test_same_picture_as_velto_view(self):
        mine = draw(self.layout)
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "view.png")
            run = subprocess.run(
                [VIEW, "-q", "--markup", "--font", FONT, "--width", str(WIDTH_PT),
                 "--wrap", "word", "--align", "center", "-o", out, "--text", MARKUP],
                capture_output=True, text=True, timeout=60)
            self.assertEqual(run.returncode, 0, run.stderr)
            theirs = cairo.ImageSurface.create_from_png(out)
            if os.environ.get("VELTO_KEEP_PICTURES"):
                mine.write_to_png(os.path.join(os.environ["VELTO_KEEP_PICTURES"], "python.png"))
                theirs.write_to_png(os.path.join(os.environ["VELTO_KEEP_PICTURES"], "view.png"))
        self.assertEqual((mine.get_width(), mine.get_height()),
                         (theirs.get_width(), theirs.get_height()))
        a, b = pixels(mine), pixels(theirs)
        differing = worst = dark = 0
        for row_a, row_b in zip(a, b):
            for i in range(0, len(row_a), 4):
                # Colour channels only: the view's PNG may carry no alpha.
                d = max(abs(row_a[i + c] - row_b[i + c]) for c in range(3))
                worst = max(worst, d)
                differing += d > 8
                dark += row_a[i + 1] < 128
        total = mine.get_width() * mine.get_height()
        self.assertGreater(dark, total // 50, "the picture has too little ink")
        self.assertLessEqual(differing, total // 1000,
                             f"{differing} of {total} pixels differ (worst {worst})")


# Every function that takes a text and its length in bytes, through the
# overrides: each row calls it with text and length and returns what it
# read back as a text (and for log attributes, the entry count).
TEXT = "na\u00efve \u05e9\u05dc\u05d5\u05dd"   # two-byte characters: the bytes outnumber them


def _layout_text(method, length):
    layout = Velto.Layout.new(VeltoCairo.font_map_new().create_context())
    if length is None:
        getattr(layout, method)(TEXT)
    else:
        getattr(layout, method)(TEXT, length)
    return layout.get_text()


def _parse_markup(length):
    ok, _, text, _ = (Velto.parse_markup(TEXT) if length is None else
                      Velto.parse_markup(TEXT, length))
    return text


def _log_attrs(length):
    attrs = Velto.get_log_attrs(TEXT) if length is None else Velto.get_log_attrs(TEXT, length)
    return len(attrs) - 1


def _replace_text(length):
    layout = Velto.Layout.new(VeltoCairo.font_map_new().create_context())
    layout.set_text("<>")
    if length is None:
        layout.replace_text(1, 0, TEXT)
    else:
        layout.replace_text(1, 0, TEXT, length)
    return layout.get_text()[1:-1]


TEXT_LENGTH_FUNCTIONS = [
    ("Layout.replace_text", _replace_text, str),
    ("Layout.set_text", lambda n: _layout_text("set_text", n), str),
    ("Layout.set_markup", lambda n: _layout_text("set_markup", n), str),
    ("Layout.set_markup_with_error", lambda n: _layout_text("set_markup_with_error", n), str),
    ("parse_markup", _parse_markup, str),
    ("get_log_attrs", _log_attrs, len),
]


class TextLengths(unittest.TestCase):
    """A length from Python never makes the library read past the text:
    left out or negative it means the whole text, and a longer one stops at
    the end of the text's UTF-8 encoding."""

    def test_every_text_and_length_function(self):
        size = len(TEXT.encode("utf-8"))
        prefix = TEXT.encode("utf-8")[:6].decode("utf-8")
        cases = [(None, TEXT), (-1, TEXT), (0, ""), (size, TEXT), (6, prefix),
                 (size + 57, TEXT), (1000000, TEXT), (2 ** 31 - 1, TEXT)]
        for name, function, kind in TEXT_LENGTH_FUNCTIONS:
            for length, expected in cases:
                with self.subTest(function=name, length=length):
                    got = function(length)
                    self.assertEqual(got, expected if kind is str else len(expected))

    def test_log_attrs_values(self):
        attrs = Velto.get_log_attrs("a b", 1000000, 0, Velto.Language.from_string("en"))
        self.assertEqual([a.is_white for a in attrs], [0, 1, 0, 0])
        self.assertEqual([a.is_line_break for a in attrs], [0, 0, 1, 1])
        self.assertEqual([a.is_word_start for a in attrs], [1, 0, 1, 0])
        self.assertTrue(all(a.is_cursor_position for a in attrs))


class WrongArguments(unittest.TestCase):
    """A cairo call with a wrong second argument raises TypeError, and the
    interpreter still ends cleanly (cairo would abort at exit on a context
    released one time too many)."""

    def test_none_after_a_cairo_context(self):
        for call in ("VeltoCairo.show_layout(cr, None)", "VeltoCairo.update_context(cr, None)",
                     "VeltoCairo.show_layout(cr, 'text')"):
            with self.subTest(call=call):
                code = (
                    "import gi\n"
                    "gi.require_version('Velto', '1.0')\n"
                    "gi.require_version('VeltoCairo', '1.0')\n"
                    "import cairo\n"
                    "from gi.repository import VeltoCairo\n"
                    "cr = cairo.Context(cairo.ImageSurface(cairo.FORMAT_ARGB32, 8, 8))\n"
                    "try:\n"
                    f"    {call}\n"
                    "except TypeError as e:\n"
                    "    print('TypeError')\n"
                    "cr.paint()\n")
                run = subprocess.run([sys.executable, "-c", code], capture_output=True,
                                     text=True, timeout=60)
                self.assertEqual((run.returncode, run.stdout), (0, "TypeError\n"), run.stderr)


class RawTextCalls(unittest.TestCase):
    """The introspected functions themselves, past the overrides, take the
    text as bytes with their own length: a length of the caller's cannot
    make them read past the text, and the process survives every row."""

    def test_raw_calls_never_read_past_the_text(self):
        setup = ("import gi\n"
                 "gi.require_version('Velto', '1.0')\n"
                 "gi.require_version('VeltoCairo', '1.0')\n"
                 "from gi.repository import Velto, VeltoCairo\n"
                 "layout = Velto.Layout.new(VeltoCairo.font_map_new().create_context())\n"
                 "raw = gi.module.get_introspection_module('Velto')\n")
        rows = [
            # call, what it prints
            ("raw.Layout.set_text(layout, 'abc', 1000000)", "TypeError"),
            ("raw.Layout.set_markup(layout, '<b>abc</b>', 1000000)", "TypeError"),
            ("raw.Layout.set_markup_with_error(layout, 'abc', 1000000)", "TypeError"),
            ("raw.parse_markup('<b>abc</b>', 1000000, 0)", "TypeError"),
            ("raw.Layout.set_text(layout, b'abc'); print(repr(layout.get_text()))", "'abc'"),
            ("raw.Layout.set_text(layout, b'a\\0b'); print(layout.get_line_readonly(0).length)",
             "3"),
            ("raw.Layout.set_markup(layout, b'<b>ab</b>'); print(layout.get_text())", "ab"),
        ]
        for call, printed in rows:
            with self.subTest(call=call):
                code = setup + ("try:\n    %s\nexcept TypeError:\n    print('TypeError')\n"
                                % call)
                run = subprocess.run([sys.executable, "-c", code], capture_output=True,
                                     text=True, timeout=60)
                self.assertEqual((run.returncode, run.stdout), (0, printed + "\n"), run.stderr)


# Read through introspection alone, without the overrides (which read the
# entries with ctypes): every field of every entry, as a picture per field
# ('|' set, '.' clear) of "Go, é!\n" and a flag.
PLAIN_LOG_ATTRS = r"""
import json
import gi
gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
from gi.repository import Velto, VeltoCairo
assert Velto.Layout.__module__ == "gi.repository.Velto", "overrides loaded"
layout = Velto.Layout.new(VeltoCairo.font_map_new().create_context())
text = "Go, e\u0301!\n\U0001F1EB\U0001F1F7"
layout.set_text(text.encode())  # the raw call takes the bytes, with their length
names = [f.get_name() for f in Velto.LogAttr.__info__.get_fields()]
print(json.dumps([{n: "".join("|" if getattr(a, n) else "." for a in attrs) for n in names}
                  for attrs in (layout.get_log_attrs(), layout.get_log_attrs_readonly())]))
"""


class PlainIntrospection(unittest.TestCase):
    def test_every_log_attr_field_reads_as_the_library_sets_it(self):
        #           G o ,   e ́ ! \n flag end
        expected = {
            "is_line_break":               "....|...|.|",
            "is_mandatory_break":          "........|..",
            "is_char_break":               ".||||.|||.|",
            "is_white":                    "...|...|...",
            "is_cursor_position":          "|||||.|||.|",
            "is_word_start":               "|...|......",
            "is_word_end":                 "..|...|....",
            "is_word_boundary":            "|.|||.|||.|",
            "is_sentence_boundary":        "|.......|.|",
            "is_sentence_start":           "|.......|..",
            "is_sentence_end":             ".......|..|",
            "backspace_deletes_character": ".||||.|||..",
            "is_expandable_space":         "...|.......",
        }
        env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        run = subprocess.run([sys.executable, "-c", PLAIN_LOG_ATTRS], capture_output=True,
                             text=True, timeout=60, env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        copied, lent = json.loads(run.stdout)
        self.assertEqual(list(copied), list(expected))  # every field, in the header's order
        self.assertEqual(copied, expected)
        self.assertEqual(lent, expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
