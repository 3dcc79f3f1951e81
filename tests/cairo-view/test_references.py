# SPDX-License-Identifier: MIT
"""Pictures of the cairo backend compared with the reference images in
ref/ (made once, checked by eye, kept small).  Set VELTO_MAKE_REFS=1 to
write a missing reference."""

import unittest

from cvtest import ViewTest

FONT = ["--font", "DejaVu Sans 14"]
TWO_LINES = ["--width", "220", "-t", "Short\nA somewhat longer line"]
PARAGRAPH = ("The quick brown fox jumps over the lazy dog, and then it runs "
             "far away into the woods.")
MIXED = "Hello שלום world\nمرحبا بالعالم\nabc אבג 123"
MARKUP = ('<span foreground="#ff0000" alpha="50%">half red</span> '
          '<span background="#00ff00" bgalpha="50%">green under</span> '
          '<span foreground="blue"><b>blue</b></span>')
SOFT_HYPHENS = "Donau\u00addampf\u00adschiff\u00adfahrts\u00adgesellschaft\u00adkapit\u00e4n"
TYPOGRAPHY = ('<span overline="single" overline_color="red">Over</span> '
              'x<span baseline_shift="superscript" font_scale="superscript">2</span> '
              'H<span baseline_shift="subscript" font_scale="subscript">2</span>O '
              '<span text_transform="uppercase">stra\u00dfe</span> '
              '<span font_scale="small-caps">SMALL</span> '
              '<span show="spaces|ignorables">a b\u200dc</span> '
              '<span foreground="#0000ff80" size="150%">big</span>')

EMOJI = "Emoji: \U0001F600\U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7\U0001F468\u200d\U0001F469\u200d\U0001F467 \u2764\ufe0f text"

# reference name, arguments of velto-view
CASES = [
    ("plain", FONT + ["-t", "Hello, world!"]),
    ("align-left", FONT + ["--align", "left"] + TWO_LINES),
    ("align-center", FONT + ["--align", "center"] + TWO_LINES),
    ("align-right", FONT + ["--align", "right"] + TWO_LINES),
    ("wrapped", FONT + ["--width", "200", "-t", PARAGRAPH]),
    ("rtl", FONT + ["--rtl", "-t", "שלום עולם"]),
    ("mixed", FONT + ["-t", MIXED]),
    ("markup-alpha", FONT + ["--markup", "-t", MARKUP]),
    ("annotate-1", FONT + ["--annotate", "1", "-t", MIXED]),
    ("annotate-2", FONT + ["--annotate", "2", "-t", MIXED]),
    ("annotate-2-east", FONT + ["--annotate", "2", "--rotate", "90", "--gravity", "east",
                                "-t", "Sideways"]),
    ("cjk", ["--font", "WenQuanYi Micro Hei 16", "-t", "汉字文本 and Latin"]),
    ("rotate-30", FONT + ["--rotate", "30", "-t", "Turned thirty degrees"]),
    ("rotate-90", FONT + ["--rotate", "90", "-t", "Turned ninety"]),
    ("emoji", ["--font", "Sans 24", "-t", EMOJI]),
    ("emoji-annotate", ["--font", "Sans 24", "--annotate", "2", "-t", EMOJI]),
    ("soft-hyphens-120", FONT + ["--width", "120", "-t", SOFT_HYPHENS]),
    ("soft-hyphens", FONT + ["-t", SOFT_HYPHENS]),
    ("word-char-hyphens", FONT + ["--width", "90", "--wrap", "word-char", "-t",
                                  "Internationalisation \u0438\u043d\u0442\u0435\u0440\u043d\u0430\u0446\u0438\u043e\u043d\u0430\u043b\u0438\u0437\u0430\u0446\u0438\u044f"]),
    ("typography", FONT + ["--markup", "-t", TYPOGRAPHY]),
    ("waterfall-header", ["--font", "DejaVu Serif", "--waterfall", "--header", "-t", "Aa Bb"]),
]


class References(ViewTest):
    def test_pictures_match_their_references(self):
        for name, args in CASES:
            with self.subTest(name=name):
                png = self.path(name + ".png")
                image = self.render(name + ".png", *args)
                self.assert_matches_ref(image, name + ".png", own_png=png)


if __name__ == "__main__":
    unittest.main()
