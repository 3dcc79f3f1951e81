#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""velto-view, the real program, on bad input: every row must end with its
exit status and message, cleanly (see robust.py), and leave a complete
output file exactly when it succeeds."""
import os
import re
import resource
import subprocess

import robust

V = "velto-view: "


def image_refused(width=r"-?\d+", height=r"-?\d+"):
    return re.compile(r"^velto-view: Cannot create an image of %s x %s pixels "
                      r"\(each side must be 1 to 32767\)\n$" % (width, height))


def page_refused(width, height, min_side):
    return re.compile(r"^velto-view: Cannot create a page of %s x %s points "
                      r"\(each side must be %d to 32767\)\n$" % (width, height, min_side))


def ft2_refused():
    return re.compile(r"^velto-view: Image size \d+ x \d+ is too large\n$")


class Row:
    """One command line: args may name the files INPUT (from `data`) and
    OUT (out.<kind>, checked after the run)."""

    def __init__(self, note, args, rc, stderr, kind=None, data=None, env=None):
        self.note, self.args, self.rc, self.stderr = note, args, rc, stderr
        self.kind, self.data, self.env = kind, data, env


def run_rows(case, rows):
    for row in rows:
        with case.subTest(row.note):
            out = case.path("out." + (row.kind or "none"))
            if os.path.isfile(out):
                os.unlink(out)
            args = []
            for arg in row.args:
                if arg == "INPUT":
                    arg = case.file("input.txt", row.data)
                elif arg == "OUT":
                    arg = out
                arg = arg.replace("DIR", case.dir)
                args.append(arg)
            r = case.run_program([robust.VIEW, "-q"] + args, env=row.env)
            stderr = row.stderr
            if isinstance(stderr, str):
                stderr = stderr.replace("OUT", out).replace("DIR", case.dir)
            case.assertOutcome(r, row.rc, stderr)
            if row.kind:
                case.assertOutput(out, row.rc, row.kind)


BAD_UTF8 = b"a\xff\xfe b\xc3( \xe2\x82\n\xed\xa0\x80 \xf4\x90\x80\x80 \xc0\xaf end\n"


class InputTest(robust.RobustTestCase):
    def test_input_files(self):
        rows = [
            # Each invalid byte is laid out as U+FFFD, by every backend.
            Row("invalid UTF-8, cairo", ["-o", "OUT", "INPUT"], 0, "", "png", BAD_UTF8),
            Row("invalid UTF-8, ft2", ["--backend", "ft2", "-o", "OUT", "INPUT"], 0, "", "pgm",
                BAD_UTF8),
            Row("invalid UTF-8, wrapped and ellipsized",
                ["--width", "20", "--wrap", "char", "--ellipsize", "middle", "--height", "-2",
                 "-o", "OUT", "INPUT"], 0, "", "png", BAD_UTF8 * 20),
            Row("invalid UTF-8, vector output", ["-o", "OUT", "INPUT"], 0, "", "svg", BAD_UTF8),
            # Markup is checked before anything is drawn.
            Row("invalid UTF-8 as markup", ["--markup", "-o", "OUT", "INPUT"], 1,
                V + "Cannot parse input as markup: Error on line 1 char 2: Invalid UTF-8 text\n",
                "png", BAD_UTF8),
            # A NUL is a character like the others (see test_nul_is_laid_out).
            Row("NUL bytes", ["-o", "OUT", "INPUT"], 0, "", "png", b"a\0b\0\0c\n"),
            Row("NUL bytes, ft2", ["--backend", "ft2", "-o", "OUT", "INPUT"], 0, "", "pgm",
                b"\0\0\0"),
            Row("NUL bytes, vector output", ["-o", "OUT", "INPUT"], 0, "", "pdf", b"\0a\0"),
            # No markup holds one: the parser names it, where it stands.
            Row("NUL bytes as markup", ["--markup", "-o", "OUT", "INPUT"], 1,
                V + "Cannot parse input as markup: Error on line 2 char 9: "
                "NUL character in text\n", "png", b"\n<b>a</b>\0<unclosed"),
            # Unreadable inputs: GLib's message, then the empty line of "%s\n".
            Row("a directory as input", [os.sep + "tmp"], 1,
                V + "Error reading file \u201c/tmp\u201d: Is a directory\n\n"),
            Row("a missing file", ["DIR/missing.txt"], 1,
                V + "Failed to open file \u201cDIR/missing.txt\u201d: "
                "No such file or directory\n\n"),
            # Opens as root too, and fails on the first read.
            Row("a file that cannot be read", ["/proc/self/mem"], 1,
                V + "Error reading file \u201c/proc/self/mem\u201d: Input/output error\n\n"),
        ]
        run_rows(self, rows)

    def test_nul_is_laid_out(self):
        # Nothing after a NUL is lost, from a file or from standard input:
        # the NUL is a hex box of the size of U+0001's, and the text goes on.
        def size(backend, data, from_stdin=False):
            kind = "pgm" if backend == "ft2" else "png"
            out = self.path("nul." + kind)
            source = "-" if from_stdin else self.file("in.txt", data)
            r = self.run_program([robust.VIEW, "-q", "--backend", backend, "-o", out, source],
                                 input=data if from_stdin else None)
            self.assertOutcome(r, 0, "")
            with open(out, "rb") as f:
                image = f.read()
            return robust.pgm_size(image) if kind == "pgm" else robust.png_size(image)

        for backend in ("cairo", "ft2"):
            with self.subTest(backend):
                before = size(backend, b"ab")
                self.assertGreater(size(backend, b"ab\0" + b"W" * 50)[0], before[0] + 200)
                self.assertEqual(size(backend, b"ab\0cd"), size(backend, b"ab\1cd"))
                self.assertEqual(size(backend, b"ab\0cd", from_stdin=True),
                                 size(backend, b"ab\1cd"))

    def test_deeply_nested_markup(self):
        n = 100000
        rows = [
            # A nesting depth no parser recursion may follow.
            Row("100000 nested <b>", ["--markup", "-o", "OUT", "INPUT"], 0, "", "png",
                b"<b>" * n + b"x" + b"</b>" * n),
            Row("100000 nested spans, ft2", ["--backend", "ft2", "--markup", "-o", "OUT", "INPUT"],
                0, "", "pgm",
                b"<span foreground='red' size='larger'>" * n + b"x" + b"</span>" * n),
            Row("100000 unclosed <i>", ["--markup", "INPUT"], 1,
                V + "Cannot parse input as markup: Error on line 1 char %d: "
                "Element 'i' was not closed\n" % (3 * n + 2), None, b"<i>" * n + b"x"),
        ]
        run_rows(self, rows)


class SettingsTest(robust.RobustTestCase):
    def test_extreme_integers(self):
        rows = []
        for option in ("--width", "--height", "--indent"):
            # Points beyond what layout units hold are refused by name, with
            # the limit at the resolution in force.
            rows.append(Row(option + " 2147483647", [option, "2147483647", "-o", "OUT", "-t", "x"],
                            1, V + option + " value is too large: at most 1572863 points at 96 dpi\n",
                            "png"))
            rows.append(Row(option + " 1572864", [option, "1572864", "-o", "OUT", "-t", "x"],
                            1, V + option + " value is too large: at most 1572863 points at 96 dpi\n",
                            "png"))
            # The largest value converts; the image it asks for is another matter.
            rows.append(Row(option + " 1572863", [option, "1572863", "-o", "OUT", "-t", "x"],
                            1, image_refused(), "png"))
            rows.append(Row(option + " 2097152 --pixels",
                            [option, "2097152", "--pixels", "-o", "OUT", "-t", "x"],
                            1, V + option + " value is too large: at most 2097151 points at 72 dpi\n",
                            "png"))
        rows += [
            # Far below the old limit of 21845 points: a wide indent fits.
            Row("--indent 30000", ["--indent", "30000", "--width", "30000", "-o", "OUT",
                                   "-t", "x"], 1, image_refused(), "png"),
            Row("--width 30000 --wrap char", ["--width", "30000", "--wrap", "char", "-o", "OUT",
                                             "-t", "abc"], 1, image_refused(), "png"),
            Row("--indent -1572864", ["--indent", "-1572864", "-o", "OUT", "-t", "x"],
                0, "", "png"),
            Row("--indent -1572865", ["--indent", "-1572865", "-o", "OUT", "-t", "x"], 1,
                V + "--indent value is too small: at least -1572864 points at 96 dpi\n", "png"),
            Row("--indent -100000 --dpi 2400", ["--indent", "-100000", "--dpi", "2400",
                                                "-o", "OUT", "-t", "x"], 1,
                V + "--indent value is too small: at least -62914 points at 2400 dpi\n", "png"),
        ]
        rows += [
            # A width of zero or less means no wrapping.
            Row("--width -2147483648", ["--width", "-2147483648", "--wrap", "char",
                                        "-o", "OUT", "-t", "abc"], 0, "", "png"),
            # A negative height counts lines: more than any text has.
            Row("--height -2147483648", ["--height", "-2147483648", "--width", "50",
                                         "--ellipsize", "end", "-o", "OUT", "-t", "a b c d e"],
                0, "", "png"),
            Row("--indent -2147483648", ["--indent", "-2147483648", "-o", "OUT", "-t", "x"],
                1, V + "--indent value is too small: at least -1572864 points at 96 dpi\n", "png"),
            # Margins are pixels: their sum with the text's size must fit.
            Row("--margin 2147483647", ["--margin", "2147483647", "-o", "OUT", "-t", "x"],
                1, V + "The output is too large\n", "png"),
            Row("--margin -2147483648", ["--margin", "-2147483648", "-o", "OUT", "-t", "x"],
                1, V + "The output is too large\n", "png"),
            # A sum that fits, and is no size.
            Row("--margin with one huge side, ft2", ["--backend", "ft2", "--margin",
                                                     "0 0 0 -2147483648", "-o", "OUT", "-t", "x"],
                1, re.compile(r"^velto-view: Invalid image size -\d+ x \d+\n$"), "pgm"),
            # Negative margins that eat the text leave no image to create.
            Row("--margin -100", ["--margin", "-100", "-o", "OUT", "-t", "x"], 1,
                image_refused(), "png"),
            Row("--margin -100, ft2", ["--backend", "ft2", "--margin", "-100", "-o", "OUT",
                                       "-t", "x"],
                1, re.compile(r"^velto-view: Invalid image size -\d+ x -\d+\n$"), "pgm"),
        ]
        run_rows(self, rows)

    def test_resolution(self):
        refused = V + "Argument for --dpi must be a positive number\n"
        rows = [
            # No size can be scaled by a resolution of zero or less.
            Row("--dpi 0", ["--dpi", "0", "-o", "OUT", "-t", "x"], 1, refused, "png"),
            Row("--dpi -1, ft2", ["--backend", "ft2", "--dpi", "-1", "-o", "OUT", "-t", "x"], 1,
                refused, "pgm"),
            Row("--dpi -2147483648", ["--dpi", "-2147483648", "-t", "x"], 1, refused),
            # --pixels overrides --dpi, wherever it stands.
            Row("--dpi 0 with --pixels", ["--dpi", "0", "--pixels", "-o", "OUT", "-t", "x"], 0,
                "", "png"),
            # A resolution that makes the image too large for memory.
            Row("--dpi 2147483647, ft2", ["--backend", "ft2", "--dpi", "2147483647",
                                          "-o", "OUT", "-t", "x"], 1, ft2_refused(), "pgm"),
            # The same with cairo: the image is refused, never drawn at another
            # resolution than the one asked for.
            Row("--dpi 2147483647, cairo", ["--dpi", "2147483647", "-o", "OUT", "-t", "x"], 1,
                image_refused(), "png"),
        ]
        run_rows(self, rows)

    def test_font_sizes_and_angles(self):
        rows = [
            # Glyphs a million points tall need an image no backend can hold.
            Row("Sans 1000000, cairo", ["--font", "Sans 1000000", "-o", "OUT", "-t", "x"], 1,
                image_refused(), "png"),
            Row("Sans 1000000, ft2", ["--backend", "ft2", "--font", "Sans 1000000",
                                      "-o", "OUT", "-t", "x"], 1, ft2_refused(), "pgm"),
            # Size 0 is a size: the text takes no room and the image is the margins.
            Row("Sans 0, cairo", ["--font", "Sans 0", "-o", "OUT", "-t", "x"], 0, "", "png"),
            Row("Sans 0, ft2", ["--backend", "ft2", "--font", "Sans 0", "-o", "OUT", "-t", "x"],
                0, "", "pgm"),
            Row("Sans 0 in a waterfall", ["--font", "Sans 0", "--waterfall", "--header",
                                          "-o", "OUT", "-t", "x"], 0, "", "png"),
            # A colour emoji too small to draw is skipped, never an error.
            *[Row("emoji at Sans 0.002, " + kind, ["--font", "Sans 0.002", "-o", "OUT",
                                                   "-t", "\U0001F600"], 0, "", kind)
              for kind in ("png", "pdf", "svg")],
            *[Row("emoji of size 1 in markup, " + kind,
                  ["--markup", "-o", "OUT", "-t", "a<span size='1'>\U0001F600</span>b"],
                  0, "", kind)
              for kind in ("png", "pdf", "svg")],
            # GLib reads nan and inf as numbers; they are no angle.
            Row("--rotate nan", ["--rotate", "nan", "-o", "OUT", "-t", "x"], 1,
                V + "Argument for --rotate must be a finite number\n", "png"),
            Row("--rotate -inf, ft2", ["--backend", "ft2", "--rotate", "-inf", "-t", "x"], 1,
                V + "Argument for --rotate must be a finite number\n"),
            Row("--rotate 1e308", ["--rotate", "1e308", "-o", "OUT", "-t", "x"], 0, "", "png"),
        ]
        run_rows(self, rows)

    def test_surfaces_too_large(self):
        rows = [
            # cairo holds at most 32767 pixels a side.
            Row("cairo image", ["--margin", "20000", "-o", "OUT", "-t", "x"], 1,
                image_refused(r"400\d\d", r"400\d\d"), "png"),
            # An 8-bit bitmap of more than 2 GB.
            Row("ft2 bitmap", ["--backend", "ft2", "--margin", "30000", "-o", "OUT", "-t", "x"],
                1, ft2_refused(), "pgm"),
            # The sizing pass must not leave its document behind.  An SVG
            # page may have no width, a PDF page may not.
            Row("cairo vector file", ["--margin", "20000", "-o", "OUT", "-t", "x"], 1,
                page_refused(r"400\d\d", r"400\d\d", 0), "svg"),
            Row("cairo vector file, pdf", ["--margin", "20000", "-o", "OUT", "-t", "x"], 1,
                page_refused(r"400\d\d", r"400\d\d", 1), "pdf"),
        ]
        run_rows(self, rows)

    def test_many_runs_in_bounded_memory(self):
        # A million layouts of a short text: whatever a run keeps adds up,
        # a kilobyte a run to a gigabyte.  The sanitizers make a run fifty
        # times slower, so there a tenth of them (and a tenth of the budget).
        runs = 100000 if os.environ.get("VELTO_SANITIZED") == "1" else 1000000
        r = self.run_program([robust.VIEW, "-q", "--backend", "ft2", "--runs", str(runs),
                              "-t", "x"], timeout=1800)
        self.assertOutcome(r, 0, "")
        peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        self.assertLess(peak_kb, 1024 * 1024)


class OutputTest(robust.RobustTestCase):
    def test_unwritable_outputs(self):
        os.mkdir(self.path("adir.png"))
        os.mkdir(self.path("adir.svg"))
        os.mkdir(self.path("adir.pgm"))
        for name in ("full.png", "full.svg", "full.pdf", "full.eps", "full.pgm"):
            os.symlink("/dev/full", self.path(name))
        missing = "DIR/no-such-dir/x"
        nodir = "No such file or directory"
        rows = [
            # Native files: the message of the program flow, then an empty line.
            Row("png into a missing directory", ["-o", missing + ".png", "-t", "x"], 1,
                V + "Cannot open output file %s.png: %s\n\n" % (missing, nodir)),
            Row("pgm into a missing directory", ["--backend", "ft2", "-o", missing + ".pgm",
                                                 "-t", "x"], 1,
                V + "Cannot open output file %s.pgm: %s\n\n" % (missing, nodir)),
            # Vector files are opened by the cairo backend itself.
            Row("svg into a missing directory", ["-o", missing + ".svg", "-t", "x"], 1,
                V + "Cannot open output file %s.svg: %s\n" % (missing, nodir)),
            # As root, permissions stop nothing; sysfs still refuses new files.
            Row("svg under /sys", ["-o", "/sys/velto.svg", "-t", "x"], 1,
                V + "Cannot open output file /sys/velto.svg: Permission denied\n"),
            Row("png under /proc", ["-o", "/proc/velto.png", "-t", "x"], 1,
                V + "Cannot open output file /proc/velto.png: %s\n\n" % nodir),
            Row("a directory named .png", ["-o", "DIR/adir.png", "-t", "x"], 1,
                V + "Cannot open output file DIR/adir.png: Is a directory\n\n"),
            Row("a directory named .svg", ["-o", "DIR/adir.svg", "-t", "x"], 1,
                V + "Cannot open output file DIR/adir.svg: Is a directory\n"),
            Row("a directory named .pgm", ["--backend", "ft2", "-o", "DIR/adir.pgm", "-t", "x"],
                1, V + "Cannot open output file DIR/adir.pgm: Is a directory\n\n"),
        ]
        # A full device takes the file but not its bytes: never a success.
        for name in ("full.png", "full.svg", "full.pdf", "full.eps"):
            rows.append(Row(name, ["-o", "DIR/" + name, "-t", "x"], 1,
                            V + "Cannot write output file DIR/%s: No space left on device\n"
                            % name))
        rows.append(Row("full.pgm", ["--backend", "ft2", "-o", "DIR/full.pgm", "-t", "x"], 1,
                        V + "Cannot write output file DIR/full.pgm: No space left on device\n"))
        # An image larger than the stream's buffer fails inside the backend's write.
        rows.append(Row("large full.png", ["--margin", "2000", "-o", "DIR/full.png", "-t", "x"],
                        1, V + "Cannot write output file DIR/full.png: "
                        "No space left on device\n"))
        run_rows(self, rows)

    def test_helpers_missing_from_the_path(self):
        empty = self.path("empty-bin")
        os.mkdir(empty)
        env = {"PATH": empty}

        def missing(command):
            return (V + "When running ImageMagick '%s' command: Failed to execute child "
                    "process \u201c%s\u201d (No such file or directory)\n\n" % (command, command))

        rows = [
            # A format the backend does not write goes through convert.
            Row("convert for a jpg", ["-o", "OUT", "-t", "x"], 1, missing("convert"), "jpg",
                env=env),
            Row("convert for a png from ft2", ["--backend", "ft2", "-o", "OUT", "-t", "x"], 1,
                missing("convert"), "png", env=env),
        ]
        run_rows(self, rows)
        # ft2 has no window of its own: display shows the image.
        r = self.run_program([robust.VIEW, "--backend", "ft2", "-t", "x"], env=env)
        self.assertOutcome(r, 1, missing("display"))


class StreamTest(robust.RobustTestCase):
    TEXT = b"Hello, streams\n"

    def real_convert(self):
        """A search path that starts with ImageMagick's own convert."""
        bindir = self.path("real-bin")
        os.makedirs(bindir, exist_ok=True)
        if not os.path.exists(os.path.join(bindir, "convert")):
            os.symlink("/usr/bin/convert", os.path.join(bindir, "convert"))
        return {"PATH": bindir + os.pathsep + os.environ.get("PATH", "")}

    def file_output(self, backend, kind):
        out = self.path("file." + kind)
        r = self.run_program([robust.VIEW, "-q", "--backend", backend, "--font", "Sans 20",
                              "-o", out, self.file("input.txt", self.TEXT)])
        self.assertOutcome(r, 0, "")
        with open(out, "rb") as f:
            return f.read()

    def pixels(self, data):
        """The image decoded by ImageMagick: 8-bit RGBA, row by row."""
        proc = subprocess.run(["/usr/bin/convert", "-", "-depth", "8", "rgba:-"], input=data,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
        return proc.stdout

    def test_a_pipeline_into_and_out_of_the_program(self):
        for backend, kind in (("cairo", "png"), ("ft2", "pgm")):
            with self.subTest(backend):
                expected = self.file_output(backend, kind)
                self.assertTrue(robust.CHECKS[kind](expected))
                r = self.run_program([robust.VIEW, "-q", "--backend", backend,
                                      "--font", "Sans 20", "-o", "-", "-"], input=self.TEXT)
                self.assertOutcome(r, 0, "")
                self.assertEqual(r.stdout, expected)
                self.assertFalse(os.path.exists(self.path("-")))

    def test_convert_writes_to_standard_output(self):
        for backend, kind, name in (("cairo", "png", "png:-"), ("ft2", "pgm", "png:-")):
            with self.subTest(backend=backend, name=name):
                expected = self.file_output(backend, kind)
                r = self.run_program([robust.VIEW, "-q", "--backend", backend,
                                      "--font", "Sans 20", "-o", name, "-t", "Hello, streams"],
                                     env=self.real_convert())
                self.assertOutcome(r, 0, "")
                self.assertTrue(robust.png_is_complete(r.stdout))
                self.assertEqual(self.pixels(r.stdout), self.pixels(expected))
                self.assertFalse(os.path.exists(self.path(name)))

    def test_streams_that_cannot_be_written(self):
        full = V + "Cannot write to standard output: No space left on device\n"
        closed = V + "Cannot write to standard output: Bad file descriptor\n"
        convert_failed = V + "ImageMagick 'convert' command failed with exit status 1\n"
        rows = [
            ("png on -", ["-q", "-o", "-", "-t", "x"], full, closed),
            ("pgm on -", ["-q", "--backend", "ft2", "-o", "-", "-t", "x"], full, closed),
            # A page large enough that no buffer holds it.
            ("large png on -", ["-q", "--margin", "2000", "-o", "-", "-t", "x"], full, closed),
            # convert meets the failure and reports it by its status.
            ("png:-", ["-q", "-o", "png:-", "-t", "x"], convert_failed, convert_failed),
            ("--version", ["--version"], full, closed),
            ("--help", ["--help"], full, closed),
            ("--help-all", ["--help-all"], full, closed),
        ]
        for note, args, on_full, on_closed in rows:
            for stdout, stderr in (("/dev/full", on_full), (None, on_closed)):
                with self.subTest(note, stdout=stdout or "closed"):
                    target = open(stdout, "wb") if stdout else subprocess.DEVNULL
                    extra = {} if stdout else {"preexec_fn": lambda: os.close(1)}
                    try:
                        r = self.run_program([robust.VIEW] + args, env=self.real_convert(),
                                             stdout=target, **extra)
                    finally:
                        if stdout:
                            target.close()
                    self.assertOutcome(r, 1, stderr)


if __name__ == "__main__":
    robust.main()
