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
