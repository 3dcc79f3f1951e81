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


def _length(text, length):
    """The byte length to pass with text: -1 (the whole text) for None or a
    negative length, at most the length of text's UTF-8 encoding."""
    if length is None or length < 0 or not isinstance(text, str):
        return -1
    return min(length, len(text.encode("utf-8")))


class Layout(Velto.Layout):
    def set_text(self, text, length=-1):
        super().set_text(text, _length(text, length))

    def set_markup(self, markup, length=-1):
        super().set_markup(markup, _length(markup, length))

    def get_log_attrs(self):
        """get_log_attrs() -> [Velto.LogAttr]: one entry per character of
        the text and one for its end."""
        return _layout_log_attrs(self)

    def get_log_attrs_readonly(self):
        """get_log_attrs_readonly() -> [Velto.LogAttr], as get_log_attrs()."""
        return _layout_log_attrs(self)


Layout = override(Layout)
__all__.append("Layout")


def parse_markup(markup_text, length=-1, accel_marker="\0"):
    """parse_markup(markup_text, length=-1, accel_marker="\\0") ->
    (bool, attr_list, text, accel_char); raises GLib.Error on bad markup."""
    return Velto.parse_markup(markup_text, _length(markup_text, length), accel_marker)


__all__.append("parse_markup")


# velto_get_log_attrs() fills an array of the caller's, which introspection
# cannot hand back (and whose bit fields it lays out one word each), so the
# override calls it directly in the library that the typelib has loaded.
_LOG_ATTR_FIELDS = ("is_line_break", "is_mandatory_break", "is_char_break", "is_white",
                    "is_cursor_position", "is_word_start", "is_word_end")
_library = None


def _velto_library():
    global _library
    if _library is None:
        Velto.version()  # loads the library the typelib names; found again by its soname
        lib = ctypes.CDLL("libvelto.so.0")
        lib.velto_get_log_attrs.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32),
                                            ctypes.c_int]
        lib.velto_get_log_attrs.restype = None
        lib.velto_language_from_string.argtypes = [ctypes.c_char_p]
        lib.velto_language_from_string.restype = ctypes.c_void_p
        lib.velto_layout_get_log_attrs_readonly.argtypes = [ctypes.c_void_p,
                                                             ctypes.POINTER(ctypes.c_int)]
        lib.velto_layout_get_log_attrs_readonly.restype = ctypes.POINTER(ctypes.c_uint32)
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
    words = (ctypes.c_uint32 * count)()
    lib.velto_get_log_attrs(data, len(data), level, lang, words, count)
    return _log_attrs_of_words(words)


def _log_attrs_of_words(words):
    attrs = []
    for word in words:
        attr = Velto.LogAttr()
        for bit, name in enumerate(_LOG_ATTR_FIELDS):
            setattr(attr, name, (word >> bit) & 1)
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
    words = lib.velto_layout_get_log_attrs_readonly(get_pointer(layout.__gpointer__, None),
                                                     ctypes.byref(n))
    return _log_attrs_of_words(words[:n.value] if words else [])


__all__.append("get_log_attrs")
