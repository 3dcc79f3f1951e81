# SPDX-License-Identifier: MIT
"""velto-view for people who test fonts, run as a user would with the cairo
and FreeType backends: font files that are not installed, faces of a
collection, OpenType features over the whole text, line spacing, and the
warning for a family that no font has."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewtest import VIEW  # noqa: E402

SUITE_CONF = os.environ["FONTCONFIG_FILE"]
DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu"
DEJAVU = os.path.join(DEJAVU_DIR, "DejaVuSans.ttf")
WQY_DIR = "/usr/share/fonts/truetype/wqy"
COLLECTION = os.path.join(WQY_DIR, "wqy-microhei.ttc")  # faces: Micro Hei, Micro Hei Mono
# The native formats of the backends that write files.
BACKENDS = [("cairo", "png"), ("ft2", "pgm")]


def config_without(directory, dest):
    """The suite's fontconfig file without one of its font directories."""
    with open(SUITE_CONF) as f:
        conf = f.read()
    line = "<dir>%s</dir>" % directory
    assert line in conf, line
    with open(dest, "w") as f:
        f.write(conf.replace(line, ""))
    return dest


def image_size(path):
    with open(path, "rb") as f:
        data = f.read(64)
    if data.startswith(b"\x89PNG"):
        return struct.unpack(">II", data[16:24])
    width, height = data.split(b"\n")[1].split()
    return int(width), int(height)


class FontTestingTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velto-fonts-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.no_dejavu = config_without(DEJAVU_DIR, self.path("no-dejavu.conf"))
        self.no_wqy = config_without(WQY_DIR, self.path("no-wqy.conf"))
        # Suite fonts under other names, where fontconfig does not look.
        self.dejavu_copy = self.path("MyFont-Regular.ttf")
        shutil.copy(DEJAVU, self.dejavu_copy)
        self.collection_copy = self.path("faces.ttc")
        shutil.copy(COLLECTION, self.collection_copy)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_view(self, args, conf=None):
        env = dict(os.environ, FONTCONFIG_FILE=conf or SUITE_CONF)
        return subprocess.run([VIEW, "-q"] + list(args), env=env, capture_output=True,
                              cwd=self.dir, timeout=60)

    def render(self, name, args, conf=None, backend="cairo", stderr=b""):
        """The file velto-view writes for args; its standard error must be
        stderr (None: anything)."""
        suffix = dict(BACKENDS)[backend]
        out = self.path("%s.%s" % (name, suffix))
        r = self.run_view(["--backend", backend, "-o", out] + list(args), conf)
        self.assertEqual((r.returncode, r.stdout), (0, b""), args)
        if stderr is not None:
            self.assertEqual(r.stderr, stderr, args)
        with open(out, "rb") as f:
            return f.read()

    def test_a_font_file_outside_fontconfigs_directories_is_drawn(self):
        text = ["-t", "Hamburgefonstiv 0123"]
        for backend, _ in BACKENDS:
            with self.subTest(backend=backend):
                installed = self.render("installed", ["--font", "DejaVu Sans 20"] + text,
                                        backend=backend)
                # Without the file the family is missing and another font draws.
                other = self.render("other", ["--font", "DejaVu Sans 20"] + text, self.no_dejavu,
                                    backend, stderr=None)
                self.assertNotEqual(other, installed)
                cases = [
                    ["--font", "DejaVu Sans 20"],
                    ["--font", "20"],  # the file's family goes first
                    ["--font", "Serif 20"],
                ]
                for font in cases:
                    drawn = self.render("file", ["--font-file", self.dejavu_copy] + font + text,
                                        self.no_dejavu, backend)
                    self.assertEqual(drawn, installed, font)
                # A name holding a colon and a number is a file when one has that name.
                odd = self.path("odd:1")
                shutil.copy(DEJAVU, odd)
                drawn = self.render("odd", ["--font-file", odd, "--font", "20"] + text,
                                    self.no_dejavu, backend)
                self.assertEqual(drawn, installed)

    def test_the_file_comes_first_and_other_fonts_fill_in(self):
        # DejaVu Sans has no Han characters: the collection's fonts draw them.
        text = ["-t", "Hamburg 中文"]
        installed = self.render("installed", ["--font", "DejaVu Sans 20"] + text)
        drawn = self.render("file", ["--font-file", self.dejavu_copy, "--font", "20"] + text,
                            self.no_dejavu)
        self.assertEqual(drawn, installed)

    def test_an_index_picks_a_face_of_a_collection(self):
        text = ["--font", "20", "-t", "Mono 1il 中文"]
        faces = {}
        for index, family in [(0, "WenQuanYi Micro Hei"), (1, "WenQuanYi Micro Hei Mono")]:
            with self.subTest(index=index):
                installed = self.render("installed%d" % index,
                                        ["--font", family + " 20", "-t", "Mono 1il 中文"])
                drawn = self.render("face%d" % index, ["--font-file", "%s:%d" % (
                    self.collection_copy, index)] + text, self.no_wqy)
                self.assertEqual(drawn, installed)
                faces[index] = drawn
        self.assertNotEqual(faces[0], faces[1])
        # No index: the first face.
        self.assertEqual(self.render("first", ["--font-file", self.collection_copy] + text,
                                     self.no_wqy), faces[0])

    def test_a_file_that_cannot_be_used_is_an_error_naming_it(self):
        missing = self.path("missing.ttf")
        not_a_font = self.path("notes.ttf")
        with open(not_a_font, "w") as f:
            f.write("not a font\n")
        # A FIFO no one writes to: opening it to read would wait for ever.
        fifo = self.path("fifo.ttf")
        os.mkfifo(fifo)
        cases = [
            (missing, "Cannot read font file %s: No such file or directory" % missing),
            (missing + ":1", "Cannot read font file %s: No such file or directory" % missing),
            (self.dir, "Cannot read font file %s: Is a directory" % self.dir),
            (not_a_font, "Cannot read font file %s: not a font file" % not_a_font),
            (fifo, "Cannot read font file %s: not a regular file" % fifo),
            ("/dev/zero", "Cannot read font file /dev/zero: not a regular file"),
            (self.collection_copy + ":2",
             "Font file %s has no face 2 (it has 2, from 0)" % self.collection_copy),
            (self.dejavu_copy + ":x",
             "Cannot read font file %s:x: No such file or directory" % self.dejavu_copy),
        ]
        if os.geteuid() != 0:  # root reads every file
            unreadable = self.path("locked.ttf")
            shutil.copy(DEJAVU, unreadable)
            os.chmod(unreadable, 0)
            cases.append((unreadable, "Cannot read font file %s: Permission denied" % unreadable))
        for value, message in cases:
            with self.subTest(value=value):
                out = self.path("out.png")
                # A good file before the bad one changes nothing.
                r = self.run_view(["--font-file", self.dejavu_copy, "--font-file", value,
                                   "-o", out, "-t", "x"])
                self.assertEqual((r.returncode, r.stdout, r.stderr.decode()),
                                 (1, b"", "velto-view: %s\n" % message))
                self.assertFalse(os.path.exists(out))

    def test_features_apply_to_the_whole_text(self):
        dejavu = ["--font", "DejaVu Sans 40"]
        ligature = self.render("liga", dejavu + ["-t", "ffi"])
        self.assertEqual(self.render("liga-on", dejavu + ["--features", "liga", "-t", "ffi"]),
                         ligature)
        split = self.render("no-liga", dejavu + ["--features", "-liga", "-t", "ffi"])
        self.assertNotEqual(split, ligature)
        # The same as the setting in markup around all of the text.
        spanned = self.render("spanned", dejavu + ["--markup", "-t",
                                                   '<span font_features="-liga">ffi</span>'])
        self.assertEqual(split, spanned)
        self.assertEqual(self.render("no-liga=0", dejavu + ["--features", "liga=0", "-t", "ffi"]),
                         split)

        inter = ["--font", "Inter 24"]

        def width(name, features, digits):
            extra = ["--features", features] if features else []
            self.render(name, inter + extra + ["-t", digits])
            return image_size(self.path(name + ".png"))[0]
        self.assertLess(width("p1", None, "1111") + 10, width("p0", None, "0000"))
        self.assertEqual(width("t1", "tnum", "1111"), width("t0", "tnum", "0000"))
        self.assertEqual(width("s1", "kern,tnum", "1111"), width("s0", "kern, tnum", "0000"))
        # A span's own setting of a tag wins over the whole text's.
        mixed = ["--markup", "-t", '<span font_features="tnum=0">1111</span>']
        self.render("span", inter + ["--features", "tnum"] + mixed)
        self.assertEqual(image_size(self.path("span.png"))[0], width("p1b", None, "1111"))

    def test_line_spacing_and_spacing_move_the_lines_apart(self):
        font = ["--font", "DejaVu Sans 20"]

        def height(name, *args):
            self.render(name, font + list(args))
            return image_size(self.path(name + ".png"))[1]
        one = height("one", "-t", "Ag")
        two = height("two", "-t", "Ag\nAg")
        line = two - one
        self.assertGreater(line, 20)
        self.assertEqual(height("one-spaced", "--line-spacing", "2", "-t", "Ag"), one)
        self.assertAlmostEqual(height("ls2", "--line-spacing", "2", "-t", "Ag\nAg"), two + line,
                               delta=1)
        self.assertAlmostEqual(height("ls15", "--line-spacing", "1.5", "-t", "Ag\nAg\nAg"),
                               one + 3 * line, delta=1)
        self.assertEqual(height("ls0", "--line-spacing", "0", "-t", "Ag\nAg"), two)
        # 10 points at 96 dpi are 13.3 pixels; at 72 dpi, 10.
        self.assertAlmostEqual(height("sp10", "--spacing", "10", "-t", "Ag\nAg"), two + 13,
                               delta=1)
        self.assertAlmostEqual(height("sp-5", "--spacing", "-5", "-t", "Ag\nAg"), two - 7,
                               delta=1)
        r = self.run_view(["--line-spacing", "-1", "-t", "x"])
        self.assertEqual((r.returncode, r.stderr),
                         (1, b"velto-view: Argument for --line-spacing must be a factor of 0 "
                             b"or more\n"))

    def test_the_warning_names_a_missing_family_and_the_one_used(self):
        file = ["--font-file", self.dejavu_copy]
        cases = [
            # families, style and size, other arguments, fontconfig file, families missing
            ("DejaVu Sans", "20", [], None, []),
            ("dejavu  sans", "20", [], None, []),
            ("WenQuanYi Micro Hei Mono", "20", [], None, []),
            ("Sans", "20", [], None, []),
            ("serif", "Bold 20", [], None, []),
            ("Monospace", "20", [], None, []),
            ("sans-serif,cursive,fantasy,system-ui,emoji,math,mono", "20", [], None, []),
            ("", "20", [], None, []),
            ("", "", [], None, []),
            ("DejaVu Snas", "20", [], None, ["DejaVu Snas"]),
            ("Nonexistent", "Bold 20", [], None, ["Nonexistent"]),
            ("Nonexistent,Other One,DejaVu Serif", "20", [], None, ["Nonexistent", "Other One"]),
            ("DejaVu Sans", "20", [], self.no_dejavu, ["DejaVu Sans"]),
            ("DejaVu Sans", "20", file, self.no_dejavu, []),
            ("Nonexistent", "20", file, self.no_dejavu, ["Nonexistent"]),
        ]
        for families, rest, args, conf, missing in cases:
            font = ("%s %s" % (families, rest)).strip()
            with self.subTest(font=font, args=args, conf=conf):
                out = self.path("w.png")
                r = self.run_view(["-o", out, "--font", font] + args + ["-t", "Ag"], conf)
                self.assertEqual((r.returncode, r.stdout), (0, b""))
                lines = r.stderr.decode().splitlines(True)
                self.assertEqual(len(lines), len(missing), r.stderr)
                used = set()
                for line, family in zip(lines, missing):
                    m = re.fullmatch(r'velto-view: warning: no font family "(.*)"; '
                                     r'using "(.+)"\n', line)
                    self.assertIsNotNone(m, line)
                    self.assertEqual(m.group(1), family)
                    used.add(m.group(2))
                if not missing:
                    continue
                self.assertEqual(len(used), 1)
                used = used.pop()
                if args == file:
                    self.assertEqual(used, "DejaVu Sans")
                elif "DejaVu Serif" in families:
                    self.assertEqual(used, "DejaVu Serif")
                # The family named is the one that draws.
                with open(out, "rb") as f:
                    drawn = f.read()
                named = self.render("named", ["--font", "%s %s" % (used, rest)] + args
                                    + ["-t", "Ag"], conf)
                self.assertEqual(drawn, named)

    def test_markup_fonts_warn_of_missing_families_once(self):
        cases = [
            # markup, --font, (missing family, family used) in order
            ("<span font='Nosuchfamily 20'>Ag</span>", "Sans 12",
             [("Nosuchfamily", None)]),
            ("<span font_family='Nosuchfamily,DejaVu Serif'>Ag</span>", "Sans 12",
             [("Nosuchfamily", "DejaVu Serif")]),
            ("<span face='Nosuchfamily'>A</span><span font='Nosuchfamily Bold'>g</span>",
             "Sans 12", [("Nosuchfamily", None)]),
            ("<span font='Nosuchfamily 20'>A</span>g", "Nosuchfamily 12",
             [("Nosuchfamily", None)]),
            ("<span font='Other Gone'>A</span><span face='Nosuchfamily'>g</span>", "Sans 12",
             [("Other Gone", None), ("Nosuchfamily", None)]),
            ("<span font='DejaVu Sans 20'>A</span><span font='Bold 30'>g</span>", "Sans 12", []),
            ("<b>Ag</b>", "Sans 12", []),
        ]
        for markup, font, missing in cases:
            with self.subTest(markup=markup, font=font):
                r = self.run_view(["-o", self.path("m.png"), "--font", font, "--markup",
                                   "-t", markup])
                self.assertEqual((r.returncode, r.stdout), (0, b""))
                lines = r.stderr.decode().splitlines(True)
                self.assertEqual(len(lines), len(missing), r.stderr)
                for line, (family, used) in zip(lines, missing):
                    m = re.fullmatch(r'velto-view: warning: no font family "(.*)"; '
                                     r'using "(.+)"\n', line)
                    self.assertIsNotNone(m, line)
                    self.assertEqual(m.group(1), family)
                    if used:
                        self.assertEqual(m.group(2), used)
        # Markup that does not parse gets its own error, not a warning.
        r = self.run_view(["--markup", "-t", "<span font='Nosuchfamily'>Ag"])
        self.assertEqual(r.returncode, 1)
        self.assertNotIn(b"warning", r.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
