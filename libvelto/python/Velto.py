# SPDX-License-Identifier: MIT
"""PyGObject overrides of Velto.

Every function of the C API that takes a text and its length in bytes
takes the length here as an optional argument: left out or negative it
means the whole text, and one longer than the text's UTF-8 encoding is cut
to it, so no length given from Python makes the library read past the
text's end.
"""

import ctypes

from ..importer import modules
from ..overrides import override

Velto = modules["Velto"]._introspection_module

__all__ = []


def _text_bytes(name, text, length):
    """The UTF-8 bytes of text (a str or bytes) to pass with their length:
    all of them for None or a negative length, else at most length."""
    if isinstance(text, str):
        data = text.encode("utf-8")
    elif isinstance(text, (bytes, bytearray, memoryview)):
        data = bytes(text)
    else:
        raise TypeError("argument %s: Expected str, but got %s" % (name, type(text).__name__))
    if length is not None and length >= 0:
        data = data[:length]
    return data


def _text_index(layout, name, index):
    """index, checked to be a byte index of layout's text (0 to its length)."""
    if isinstance(index, bool) or not isinstance(index, int):
        raise TypeError("argument %s: Expected int, but got %s" % (name, type(index).__name__))
    size = len(layout.get_text().encode("utf-8"))
    if index > size:
        # get_text() ends at a NUL set in the text: the last line ends where
        # the text does.
        last = layout.get_line_readonly(layout.get_line_count() - 1)
        if last is not None:
            size = max(size, last.start_index + last.length)
    if not 0 <= index <= size:
        raise ValueError("argument %s: %d is not a byte index of the text (0 to %d)"
                         % (name, index, size))
    return index


def _length(text, length):
    """The byte length to pass with text: -1 (the whole text) for None or a
    negative length, at most the length of text's UTF-8 encoding."""
    if length is None or length < 0 or not isinstance(text, str):
        return -1
    return min(length, len(text.encode("utf-8")))


class Layout(Velto.Layout):
    # A layout laid out without a context has no fonts: made from Python it
    # takes one, as Velto.Layout.new(context) does.
    def __new__(cls, context=None):
        _expect("context", context, Velto.Context)
        return Velto.Layout.new(context)

    def __init__(self, *args, **kwargs):
        pass

    def __iter__(self):
        """iter(layout): its lines, as layout.get_iter() gives them."""
        return iter(self.get_iter())

    def set_text(self, text, length=-1):
        """set_text(text, length=-1): text (str, or UTF-8 bytes, where a NUL
        is a character), or its first length bytes."""
        super().set_text(_text_bytes("text", text, length))

    def set_markup(self, markup, length=-1):
        """set_markup(markup, length=-1): bad markup lays out as empty text
        and logs a warning."""
        super().set_markup(_text_bytes("markup", markup, length))

    def set_markup_with_error(self, markup, length=-1):
        """set_markup_with_error(markup, length=-1) -> True; raises
        GLib.Error on bad markup (the layout then has empty text)."""
        return super().set_markup_with_error(_text_bytes("markup", markup, length))

    def replace_text(self, index, removed, text, length=-1):
        """replace_text(index, removed, text, length=-1): the removed bytes at
        index become text (or its first length bytes)."""
        data = _text_bytes("text", text, length)
        _text_index(self, "index", index)
        if isinstance(removed, bool) or not isinstance(removed, int):
            raise TypeError("argument removed: Expected int, but got %s" % type(removed).__name__)
        if removed < 0:
            raise ValueError("argument removed: %d is not a byte count" % removed)
        _text_index(self, "index + removed", index + removed)
        super().replace_text(index, removed, data)

    # Byte indexes of the text: 0 to its length.
    def get_cursor_pos(self, index):
        return super().get_cursor_pos(_text_index(self, "index", index))

    def index_to_pos(self, index):
        return super().index_to_pos(_text_index(self, "index", index))

    def index_to_line_x(self, index, trailing):
        return super().index_to_line_x(_text_index(self, "index", index), trailing)

    def move_cursor_visually(self, strong, old_index, old_trailing, direction):
        return super().move_cursor_visually(strong, _text_index(self, "old_index", old_index),
                                            old_trailing, direction)

    def get_log_attrs(self):
        """get_log_attrs() -> [Velto.LogAttr]: one entry per character of
        the text and one for its end."""
        return _layout_log_attrs(self)

    def get_log_attrs_readonly(self):
        """get_log_attrs_readonly() -> [Velto.LogAttr], as get_log_attrs()."""
        return _layout_log_attrs(self)

    def char_to_index(self, c):
        """char_to_index(c) -> int: the byte index of the text's character c
        (a Python string index), as the layout's index functions take it;
        c is clamped to the text (len(text) gives its end)."""
        text = self.get_text() or ""
        c = max(0, min(int(c), len(text)))
        return len(text[:c].encode("utf-8"))

    def index_to_char(self, i):
        """index_to_char(i) -> int: the Python string index of the character
        that byte index i of the layout's text falls in (the text's length
        for its end); i is clamped to the text."""
        data = (self.get_text() or "").encode("utf-8")
        i = max(0, min(int(i), len(data)))
        while 0 < i < len(data) and data[i] & 0xC0 == 0x80:
            i -= 1
        return len(data[:i].decode("utf-8"))


Layout = override(Layout)
__all__.append("Layout")


def _expect(name, value, kind):
    if not isinstance(value, kind):
        raise TypeError("argument %s: Expected Velto.%s, but got %s"
                        % (name, kind.__name__, type(value).__name__))


def _fields_repr(value, names):
    return "Velto.%s(%s)" % (type(value).__name__,
                             ", ".join("%s=%r" % (n, getattr(value, n)) for n in names))


class Context(Velto.Context):
    # Only a font map makes a context that can find fonts.
    def __new__(cls, *args, **kwargs):
        raise TypeError("Velto.Context cannot be made directly: use font_map.create_context()")


Context = override(Context)
__all__.append("Context")


class LayoutLine(Velto.LayoutLine):
    # A line belongs to its layout, which holds what it measures.
    def __new__(cls, *args, **kwargs):
        raise TypeError("Velto.LayoutLine cannot be made directly: "
                        "use layout.get_line_readonly(i) or iterate the layout")

    def __repr__(self):
        return _fields_repr(self, ("start_index", "length", "resolved_dir"))

    # A line kept from before its layout's text changed describes text that
    # is gone: asking it raises instead of answering as an empty line.
    def _current(self):
        if not self.is_current():
            raise ValueError("the line is from before its layout's text changed: "
                             "take the line from the layout again")
        return self

    def x_to_index(self, x_pos):
        return super(LayoutLine, self._current()).x_to_index(x_pos)

    def index_to_x(self, index, trailing):
        layout = self._current().layout
        return super().index_to_x(_text_index(layout, "index", index), trailing)

    def get_x_ranges(self, start_index, end_index):
        layout = self._current().layout
        return super().get_x_ranges(_text_index(layout, "start_index", start_index),
                                    _text_index(layout, "end_index", end_index))


LayoutLine = override(LayoutLine)
__all__.append("LayoutLine")


class LayoutIter(Velto.LayoutIter):
    def __iter__(self):
        """Iterating gives the lines from the one the iterator is at to the
        last, moving the iterator along."""
        line = self.get_line_readonly()
        while line is not None:
            yield line
            if not self.next_line():
                break
            line = self.get_line_readonly()


LayoutIter = override(LayoutIter)
__all__.append("LayoutIter")


class FontDescription(Velto.FontDescription):
    def __new__(cls, description=None):
        """FontDescription() is empty; FontDescription("Sans Bold 12") reads
        the description from its text."""
        if description is None:
            return Velto.FontDescription.new()
        if not isinstance(description, str):
            raise TypeError("argument description: Expected str, but got %s"
                            % type(description).__name__)
        return Velto.FontDescription.from_string(description)

    def __init__(self, description=None):
        pass

    def __repr__(self):
        return "Velto.FontDescription(%r)" % self.to_string()


FontDescription = override(FontDescription)
__all__.append("FontDescription")


class Language(Velto.Language):
    def __repr__(self):
        return "Velto.Language(%r)" % self.to_string()


Language = override(Language)
__all__.append("Language")


class Rectangle(Velto.Rectangle):
    def __repr__(self):
        return _fields_repr(self, ("x", "y", "width", "height"))

    def __eq__(self, other):
        if not isinstance(other, Velto.Rectangle):
            return NotImplemented
        return (self.x, self.y, self.width, self.height) == \
            (other.x, other.y, other.width, other.height)

    __hash__ = None


Rectangle = override(Rectangle)
__all__.append("Rectangle")


class Color(Velto.Color):
    def __repr__(self):
        return _fields_repr(self, ("red", "green", "blue"))


Color = override(Color)
__all__.append("Color")


# The typed views of an attribute's value: the library answers for the
# attribute's own kind and gives None for the others.
_VALUE_VIEWS = ("as_int", "as_float", "as_string", "as_color", "as_font_desc", "as_language")
_INDEX_END = 2 ** 32 - 1  # VELTO_ATTR_INDEX_TO_TEXT_END


def _index_field(name):
    field = getattr(Velto.Attribute, name)

    def get(self):
        return field.__get__(self)

    def set(self, index):
        if isinstance(index, bool) or not isinstance(index, int):
            raise TypeError("%s: Expected int, but got %s" % (name, type(index).__name__))
        if not 0 <= index <= _INDEX_END:
            raise ValueError("%s: %d is not a byte index (0 to %d)" % (name, index, _INDEX_END))
        field.__set__(self, index)

    return property(get, set, doc="The %s of the attribute's range, in bytes." % name)


class Attribute(Velto.Attribute):
    start_index = _index_field("start_index")
    end_index = _index_field("end_index")

    @property
    def value(self):
        """The attribute's value: an int (enumerations and booleans too), a
        float, a str, a Velto.Color, a Velto.FontDescription or a
        Velto.Language, as its type holds; None for none."""
        for name in _VALUE_VIEWS:
            view = getattr(Velto.Attribute, name)(self)
            if view is not None:
                return view.value if isinstance(view, (Velto.AttrInt, Velto.AttrFloat)) else view
        return None

    def __repr__(self):
        end = "END" if self.end_index == _INDEX_END else self.end_index
        return "Velto.Attribute(%s, %s..%s, %r)" % (self.type.value_nick, self.start_index, end,
                                                    self.value)


Attribute = override(Attribute)
__all__.append("Attribute")


def _counts(**counts):
    for name, n in counts.items():
        if isinstance(n, bool) or not isinstance(n, int):
            raise TypeError("argument %s: Expected int, but got %s" % (name, type(n).__name__))
        if not 0 <= n <= 2 ** 31 - 1:
            raise ValueError("argument %s: %d is not a byte count (0 to 2**31 - 1)" % (name, n))


class AttrList(Velto.AttrList):
    def __iter__(self):
        """Its attributes (copies) in list order."""
        return iter(self.get_attributes())

    def __len__(self):
        return len(self.get_attributes())

    def update(self, pos, removed, added):
        """update(pos, removed, added): the ranges after removed bytes at
        pos were replaced by added ones."""
        _counts(pos=pos, removed=removed, added=added)
        super().update(pos, removed, added)

    def filter(self, func, *data):
        """filter(func[, data]) -> Velto.AttrList or None: takes out the
        attributes for which func(attr[, data]) is true."""
        if not callable(func):
            raise TypeError("argument func: Expected a callable, but got %s"
                            % type(func).__name__)
        # Asked first, so that an exception of func leaves the list whole
        # and reaches the caller; the library then calls once per attribute
        # in the same order.
        chosen = iter([bool(func(a, *data)) for a in self.get_attributes()])
        return super().filter(lambda attr, *rest: next(chosen, False), None)


AttrList = override(AttrList)
__all__.append("AttrList")


class AttrIterator(Velto.AttrIterator):
    def __iter__(self):
        """Iterating gives (start, end, attributes) for the ranges from the
        one the iterator is at to the last (end 2**31 - 1: the rest of any
        text), moving the iterator along."""
        while True:
            start, end = self.range()
            yield start, end, self.get_attrs()
            if not self.next():
                break


AttrIterator = override(AttrIterator)
__all__.append("AttrIterator")


def parse_markup(markup_text, length=-1, accel_marker="\0"):
    """parse_markup(markup_text, length=-1, accel_marker="\\0") ->
    (bool, attr_list, text, accel_char); raises GLib.Error on bad markup."""
    return Velto.parse_markup(_text_bytes("markup_text", markup_text, length), accel_marker)


__all__.append("parse_markup")


# velto_get_log_attrs() fills an array of the caller's, which introspection
# cannot hand back, so the override calls it directly in the library that
# the typelib has loaded.
_LOG_ATTR_FIELDS = ("is_line_break", "is_mandatory_break", "is_char_break", "is_white",
                    "is_cursor_position", "is_word_start", "is_word_end", "is_word_boundary",
                    "is_sentence_boundary", "is_sentence_start", "is_sentence_end",
                    "backspace_deletes_character", "is_expandable_space")
_library = None


class _CLogAttr(ctypes.Structure):
    _fields_ = [(name, ctypes.c_uint8) for name in _LOG_ATTR_FIELDS]


def _velto_library():
    global _library
    if _library is None:
        Velto.version()  # loads the library the typelib names; found again by its soname
        lib = ctypes.CDLL("libvelto.so.1")
        lib.velto_get_log_attrs.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_void_p, ctypes.POINTER(_CLogAttr),
                                            ctypes.c_int]
        lib.velto_get_log_attrs.restype = None
        lib.velto_language_from_string.argtypes = [ctypes.c_char_p]
        lib.velto_language_from_string.restype = ctypes.c_void_p
        lib.velto_layout_get_log_attrs_readonly.argtypes = [ctypes.c_void_p,
                                                             ctypes.POINTER(ctypes.c_int)]
        lib.velto_layout_get_log_attrs_readonly.restype = ctypes.POINTER(_CLogAttr)
        _library = lib
    return _library


def get_log_attrs(text, length=-1, level=0, language=None):
    """get_log_attrs(text, length=-1, level=0, language=None) -> [Velto.LogAttr]

    The log attributes of text (or of its first length bytes): one entry
    per character and one for the end."""
    if not isinstance(text, str):
        raise TypeError("argument text: Expected str, but got %s" % type(text).__name__)
    if language is not None and not isinstance(language, Velto.Language):
        raise TypeError("argument language: Expected Velto.Language, but got %s"
                        % type(language).__name__)
    data = text.encode("utf-8")
    n = _length(text, length)
    if n >= 0:
        data = data[:n]
    # The library reads at most len(data) bytes; a cut character counts as one.
    count = len(data.decode("utf-8", errors="replace")) + 1
    lib = _velto_library()
    lang = lib.velto_language_from_string(language.to_string().encode("utf-8")) if language else None
    entries = (_CLogAttr * count)()
    lib.velto_get_log_attrs(data, len(data), level, lang, entries, count)
    return _log_attrs_of(entries)


# A plain struct (no GType to register an override for): the lists above
# are made of this subclass.
class LogAttr(Velto.LogAttr):
    def __repr__(self):
        return "Velto.LogAttr(%s)" % ", ".join(n for n in _LOG_ATTR_FIELDS if getattr(self, n))


LogAttr.__name__ = LogAttr.__qualname__ = "LogAttr"
__all__.append("LogAttr")


def _log_attrs_of(entries):
    attrs = []
    for entry in entries:
        attr = LogAttr()
        for name in _LOG_ATTR_FIELDS:
            setattr(attr, name, getattr(entry, name))
        attrs.append(attr)
    return attrs


def _layout_log_attrs(layout):
    """The layout's log attributes, read from the library directly for the
    reason above."""
    if not isinstance(layout, Velto.Layout):
        raise TypeError("Expected Velto.Layout, but got %s" % type(layout).__name__)
    lib = _velto_library()
    get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
    get_pointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
    get_pointer.restype = ctypes.c_void_p
    n = ctypes.c_int(0)
    entries = lib.velto_layout_get_log_attrs_readonly(get_pointer(layout.__gpointer__, None),
                                                       ctypes.byref(n))
    return _log_attrs_of(entries[:n.value] if entries else [])


__all__.append("get_log_attrs")
