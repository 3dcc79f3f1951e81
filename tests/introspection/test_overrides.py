# SPDX-License-Identifier: MIT
"""The library as Python code uses it through the overrides: layouts made
and walked with for loops, font descriptions from text, attribute values
read as Python values, attribute lists edited and walked, a drawing that
shows the edited attributes, and misuse that raises instead of crashing."""

import unittest

import gi

gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Velto, VeltoCairo  # noqa: E402

FONT = "DejaVu Sans 14"
END = 2 ** 32 - 1    # an attribute range that goes to the end of the text
REST = 2 ** 31 - 1   # an iterator range that goes to the end of any text
TEXT = "Lines of words wrapped at a narrow width, walked one by one."


def new_layout(text=TEXT, width_px=None):
    layout = Velto.Layout(VeltoCairo.font_map_new().create_context())
    layout.set_font_description(Velto.FontDescription(FONT))
    layout.set_text(text)
    if width_px:
        layout.set_width(width_px * Velto.SCALE)
    return layout


def attr(make, start, end, *args):
    a = make(*args)
    a.start_index, a.end_index = start, end
    return a


def spans(attr_list):
    """The list as (type nick, start, end, value) in list order."""
    return [(a.type.value_nick, a.start_index, a.end_index, a.value) for a in attr_list]


class Layouts(unittest.TestCase):
    def test_lines_by_for_loops(self):
        layout = new_layout(width_px=120)
        count = layout.get_line_count()
        self.assertGreaterEqual(count, 3)
        by_index = [(l.start_index, l.length) for l in map(layout.get_line_readonly, range(count))]
        self.assertEqual([(l.start_index, l.length) for l in layout], by_index)
        self.assertEqual([(l.start_index, l.length) for l in layout.get_iter()], by_index)
        # The lines tile the text.
        self.assertEqual(by_index[0][0], 0)
        self.assertEqual(sum(n for _, n in by_index), len(TEXT.encode()))
        # An iterator already moved on gives the rest, and is used up after.
        it = layout.get_iter()
        it.next_line()
        self.assertEqual([l.start_index for l in it], [s for s, _ in by_index[1:]])
        self.assertTrue(it.at_last_line())
        self.assertEqual(len(list(new_layout(""))), 1)  # an empty text has one line

    def test_font_descriptions_from_text(self):
        desc = Velto.FontDescription("Serif Bold Italic 12")
        self.assertIsInstance(desc, Velto.FontDescription)
        self.assertEqual(desc.get_family(), "Serif")
        self.assertEqual(desc.get_weight(), Velto.Weight.BOLD)
        self.assertEqual(desc.get_size(), 12 * Velto.SCALE)
        self.assertTrue(desc.equal(Velto.FontDescription.from_string("Serif Bold Italic 12")))
        self.assertEqual(repr(desc), "Velto.FontDescription('Serif Italic Bold 12')")
        empty = Velto.FontDescription()
        self.assertEqual((empty.get_set_fields(), empty.to_string()), (0, ""))
        empty.set_family("Monospace")
        self.assertEqual(empty.to_string(), "Monospace")

    def test_values_print_their_fields(self):
        layout = new_layout("ab")
        pos = layout.index_to_pos(1)
        self.assertRegex(repr(pos), r"^Velto\.Rectangle\(x=[1-9]\d*, y=0, width=[1-9]\d*, "
                         r"height=[1-9]\d*\)$")
        self.assertEqual(pos, layout.index_to_pos(1))
        self.assertNotEqual(pos, layout.index_to_pos(0))
        self.assertEqual(repr(Velto.color_parse("#102030")[1]),
                         "Velto.Color(red=4112, green=8224, blue=12336)")
        self.assertEqual(repr(layout.get_line_readonly(0)),
                         "Velto.LayoutLine(start_index=0, length=2, resolved_dir=0)")
        self.assertEqual(repr(Velto.Language.from_string("pt_BR")), "Velto.Language('pt-br')")
        self.assertEqual([repr(a) for a in Velto.get_log_attrs("a b")][:2], [
            "Velto.LogAttr(is_cursor_position, is_word_start, is_word_boundary, "
            "is_sentence_boundary, is_sentence_start)",
            "Velto.LogAttr(is_char_break, is_white, is_cursor_position, is_word_end, "
            "is_word_boundary, backspace_deletes_character, is_expandable_space)"])


class AttributeValues(unittest.TestCase):
    def test_values_of_every_kind_from_markup(self):
        ok, attrs, text, _ = Velto.parse_markup(
            "<span weight='bold' underline='double' foreground='#ff8000' font_family='Serif'"
            " font='Sans 9' lang='de' line_height='1.5' font_features='smcp'>x</span>")
        self.assertTrue(ok)
        got = {a.type.value_nick: a.value for a in attrs}
        self.assertEqual(got.pop("weight"), Velto.Weight.BOLD)
        self.assertEqual(got.pop("underline"), Velto.Underline.DOUBLE)
        color = got.pop("foreground")
        self.assertEqual((color.red, color.green, color.blue), (0xffff, 0x8080, 0))
        self.assertEqual(got.pop("family"), "Serif")
        self.assertEqual(got.pop("font_features"), "smcp")
        self.assertTrue(got.pop("font_desc").equal(Velto.FontDescription("Sans 9")))
        self.assertEqual(got.pop("language").to_string(), "de")
        self.assertEqual(got.pop("line_height"), 1.5)
        self.assertEqual(got, {})

    def test_the_typed_views_answer_for_their_kind_only(self):
        a = Velto.attr_scale_new(1.25)
        self.assertEqual(a.as_float().value, 1.25)
        self.assertEqual([a.as_int(), a.as_string(), a.as_color(), a.as_font_desc(),
                          a.as_language()], [None] * 5)
        self.assertEqual(repr(attr(Velto.attr_rise_new, 2, END, -300)),
                         "Velto.Attribute(rise, 2..END, -300)")


class AttributeLists(unittest.TestCase):
    def test_change_update_and_filter(self):
        attrs = Velto.AttrList()
        attrs.insert(attr(Velto.attr_weight_new, 0, 5, Velto.Weight.BOLD))
        attrs.insert(attr(Velto.attr_underline_new, 3, 9, Velto.Underline.SINGLE))
        # Joins the bold range it touches; then cuts a light one out of it.
        attrs.change(attr(Velto.attr_weight_new, 5, 8, Velto.Weight.BOLD))
        attrs.change(attr(Velto.attr_weight_new, 2, 4, Velto.Weight.LIGHT))
        self.assertEqual(spans(attrs), [("weight", 0, 2, 700), ("weight", 2, 4, 300),
                                        ("underline", 3, 9, 1), ("weight", 4, 8, 700)])
        # Three bytes typed inside the underline, then two deleted before it.
        attrs.update(6, 0, 3)
        attrs.update(0, 2, 0)
        self.assertEqual(spans(attrs), [("weight", 0, 2, 300), ("underline", 1, 10, 1),
                                        ("weight", 2, 9, 700)])
        self.assertEqual(len(attrs), 3)

        weights = attrs.filter(lambda a: a.type == Velto.AttrType.WEIGHT)
        self.assertEqual(spans(weights), [("weight", 0, 2, 300), ("weight", 2, 9, 700)])
        self.assertEqual(spans(attrs), [("underline", 1, 10, 1)])
        seen = []
        self.assertIsNone(attrs.filter(lambda a, tag: seen.append(tag), "data"))
        self.assertEqual(seen, ["data"])

    def test_iterator_over_overlapping_ranges(self):
        attrs = Velto.AttrList()
        attrs.insert(attr(Velto.attr_weight_new, 0, 6, Velto.Weight.BOLD))
        attrs.insert(attr(Velto.attr_family_new, 3, END, "Serif"))
        attrs.insert(attr(Velto.attr_weight_new, 4, 5, Velto.Weight.LIGHT))
        it = attrs.get_iterator()
        walked = [(start, end, [(a.type.value_nick, a.value) for a in in_force])
                  for start, end, in_force in it]
        self.assertEqual(walked, [
            (0, 3, [("weight", 700)]),
            (3, 4, [("weight", 700), ("family", "Serif")]),
            (4, 5, [("weight", 700), ("family", "Serif"), ("weight", 300)]),
            (5, 6, [("weight", 700), ("family", "Serif")]),
            (6, REST, [("family", "Serif")]),
        ])
        self.assertFalse(it.next())
        again = attrs.get_iterator()
        again.next()
        again.next()
        self.assertEqual(again.get(Velto.AttrType.WEIGHT).value, Velto.Weight.LIGHT)
        self.assertIsNone(again.get(Velto.AttrType.STYLE))
        self.assertEqual(tuple(again.range()), (4, 5))


def draw(layout):
    ink, logical = layout.get_pixel_extents()
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, logical.width + 20, logical.height + 20)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.set_source_rgb(0, 0, 0)
    cr.translate(10, 10)
    VeltoCairo.update_context(cr, layout.get_context())
    layout.context_changed()
    VeltoCairo.show_layout(cr, layout)
    surface.flush()
    return surface


def ink_columns(surface, wanted):
    """The x of every column holding a pixel for which wanted(r, g, b)."""
    data, stride = bytes(surface.get_data()), surface.get_stride()
    columns = set()
    for y in range(surface.get_height()):
        for x in range(surface.get_width()):
            b, g, r = data[y * stride + 4 * x:y * stride + 4 * x + 3]
            if wanted(r, g, b):
                columns.add(x)
    return columns


class Drawing(unittest.TestCase):
    def test_edited_attributes_show_where_they_apply(self):
        # "plain RED plain": red over the middle word, set by change() on a
        # list made for "plain RED", then moved by update() as " plain" is
        # typed at its end.
        layout = new_layout("plain RED")
        attrs = Velto.AttrList()
        attrs.change(attr(Velto.attr_foreground_new, 6, 9, 0xffff, 0, 0))
        attrs.change(attr(Velto.attr_weight_new, 0, END, Velto.Weight.BOLD))
        attrs.update(9, 0, len(" plain"))
        # Text typed at the end of a range joins it: trim it back.
        attrs.change(attr(Velto.attr_foreground_new, 9, END, 0, 0, 0))
        layout.set_text("plain RED plain")
        layout.set_attributes(attrs)
        surface = draw(layout)

        def pixel_span(start, end):
            first, last = layout.index_to_pos(start), layout.index_to_pos(end - 1)
            return (10 + first.x // Velto.SCALE, 10 + (last.x + last.width) // Velto.SCALE)

        red = ink_columns(surface, lambda r, g, b: r > 160 and g < 90 and b < 90)
        dark = ink_columns(surface, lambda r, g, b: r < 90 and g < 90 and b < 90)
        lo, hi = pixel_span(6, 9)
        self.assertGreater(len(red), 10, "no red text")
        self.assertTrue(all(lo - 1 <= x <= hi + 1 for x in red), (sorted(red), lo, hi))
        left, right = pixel_span(0, 5), pixel_span(10, 15)
        self.assertTrue(any(left[0] <= x < left[1] for x in dark), "no dark text before")
        self.assertTrue(any(right[0] <= x < right[1] for x in dark), "no dark text after")
        self.assertFalse(any(lo + 1 < x < hi - 1 for x in dark), "dark text in the red word")


def _set(obj, name, value):
    setattr(obj, name, value)


def _raising_filter(a):
    raise RuntimeError("a filter that fails")


def _edited_line():
    layout = new_layout("abc def")
    line = layout.get_line_readonly(0)
    layout.replace_text(0, 3, "xyz")
    return line


# Misuse: (what, call, expected exception or None, check of the result).
# A byte index outside the text (negative or past its end) raises
# ValueError; a line kept from before its layout's text changed raises too.
def _misuse_cases():
    layout = new_layout("abc")
    line = layout.get_line_readonly(0)
    stale_layout = new_layout("abcdefg\nabc")
    stale = stale_layout.get_line_readonly(1)
    stale_layout.set_text("x")
    nul_layout = new_layout("")
    nul_layout.set_text(b"a\0bc")
    attrs = Velto.AttrList()
    attrs.insert(attr(Velto.attr_weight_new, 0, 2, Velto.Weight.BOLD))
    weight = Velto.attr_weight_new(Velto.Weight.BOLD)
    return [
        ("set_text(None)", lambda: layout.set_text(None), TypeError, None),
        ("set_markup(None)", lambda: layout.set_markup(None), TypeError, None),
        ("FontDescription(12)", lambda: Velto.FontDescription(12), TypeError, None),
        ("a layout without a context", lambda: Velto.Layout(), TypeError, None),
        ("a layout of a string", lambda: Velto.Layout("ctx"), TypeError, None),
        ("a context without a font map", lambda: Velto.Context(), TypeError, None),
        ("a line without a layout", lambda: Velto.LayoutLine(), TypeError, None),
        ("an iterator without a list", lambda: Velto.AttrIterator(), TypeError, None),
        ("a negative start index", lambda: _set(weight, "start_index", -1), ValueError, None),
        ("an end index past 32 bits", lambda: _set(weight, "end_index", 2 ** 32), ValueError,
         None),
        ("a start index of text", lambda: _set(weight, "start_index", "3"), TypeError, None),
        ("update at a negative index", lambda: attrs.update(-1, 0, 0), ValueError, None),
        ("update removing a negative count", lambda: attrs.update(0, -3, 0), ValueError, None),
        ("update with a float", lambda: attrs.update(0.5, 0, 0), TypeError, None),
        ("filter(None)", lambda: attrs.filter(None), TypeError, None),
        ("change(None)", lambda: attrs.change(None), TypeError, None),
        ("insert(None)", lambda: attrs.insert(None), TypeError, None),
        ("get_log_attrs(None)", lambda: Velto.get_log_attrs(None), TypeError, None),
        ("a filter that raises", lambda: attrs.filter(_raising_filter), RuntimeError, None),
        ("and took nothing", lambda: len(attrs), None, lambda r: r == 1),
        ("a line past the end", lambda: layout.get_line_readonly(3), None, lambda r: r is None),
        ("a negative line", lambda: layout.get_line_readonly(-1), None, lambda r: r is None),
        ("a position past the end", lambda: layout.index_to_pos(10 ** 6), ValueError, None),
        ("a negative position", lambda: layout.index_to_pos(-1), ValueError, None),
        ("a caret past the end", lambda: layout.get_cursor_pos(10 ** 6), ValueError, None),
        ("a negative caret", lambda: layout.get_cursor_pos(-5), ValueError, None),
        ("a caret at a text's end", lambda: layout.get_cursor_pos(3), None,
         lambda r: r[0].x == layout.get_size()[0]),
        ("a caret after a NUL", lambda: nul_layout.get_cursor_pos(4), None,
         lambda r: r[0].x == nul_layout.get_size()[0]),
        ("a caret past a NUL text", lambda: nul_layout.get_cursor_pos(5), ValueError, None),
        ("a caret index of text", lambda: layout.get_cursor_pos("1"), TypeError, None),
        ("a move from a negative index",
         lambda: layout.move_cursor_visually(True, -1, 0, 1), ValueError, None),
        ("a move from the end", lambda: layout.move_cursor_visually(True, 3, 0, 1), None,
         lambda r: r[0] == 2 ** 31 - 1),
        ("a line x past the end", lambda: layout.index_to_line_x(4, 0), ValueError, None),
        ("an x past the end of a line", lambda: line.index_to_x(10 ** 6, 0), ValueError, None),
        ("an x at the end of a line", lambda: line.index_to_x(3, 0), None,
         lambda r: r == layout.get_size()[0]),
        ("a selection from a negative index", lambda: line.get_x_ranges(-4, 3), ValueError,
         None),
        ("a selection past the line", lambda: line.get_x_ranges(0, 10 ** 6), ValueError, None),
        ("a selection of the line", lambda: line.get_x_ranges(0, 3), None,
         lambda r: r == [0, layout.get_size()[0]]),
        ("a stale line, x_to_index", lambda: stale.x_to_index(10), ValueError, None),
        ("a stale line, index_to_x", lambda: stale.index_to_x(0, 0), ValueError, None),
        ("a stale line, get_x_ranges", lambda: stale.get_x_ranges(0, 1), ValueError, None),
        ("a stale line, is_current", lambda: stale.is_current(), None, lambda r: r is False),
        ("its layout's new line", lambda: stale_layout.get_line_readonly(0).x_to_index(10 ** 6),
         None, lambda r: (r[0], r.index, r.trailing) == (False, 0, 1)),
        ("set_markup_with_error(None)", lambda: layout.set_markup_with_error(None), TypeError,
         None),
        ("set_text(12)", lambda: layout.set_text(12), TypeError, None),
        ("an edit at a negative index", lambda: layout.replace_text(-1, 0, "x"), ValueError,
         None),
        ("an edit removing past the end", lambda: layout.replace_text(1, 5, "x"), ValueError,
         None),
        ("an edit removing a negative count", lambda: layout.replace_text(0, -1, "x"),
         ValueError, None),
        ("an edit of None", lambda: layout.replace_text(0, 0, None), TypeError, None),
        ("and left the text", lambda: layout.get_text(), None, lambda r: r == "abc"),
        ("a line from before an edit", lambda: _edited_line().x_to_index(0), ValueError, None),
        ("a point far outside", lambda: layout.xy_to_index(-10 ** 6, 10 ** 9), None,
         lambda r: r[0] is False),
        ("the value of no attribute", lambda: Velto.Attribute().value, None,
         lambda r: r is None),
        ("log attrs of a cut length", lambda: Velto.get_log_attrs("ab cd", 10 ** 6), None,
         lambda r: [a.is_word_start for a in r] == [1, 0, 0, 1, 0, 0]),
    ]


class Misuse(unittest.TestCase):
    def test_misuse_raises_or_answers(self):
        for what, call, error, check in _misuse_cases():
            with self.subTest(what):
                if error:
                    with self.assertRaises(error):
                        call()
                else:
                    result = call()
                    self.assertTrue(check(result), repr(result))


if __name__ == "__main__":
    unittest.main(verbosity=2)
