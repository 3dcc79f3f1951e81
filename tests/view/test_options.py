# SPDX-License-Identifier: MIT
"""velto-view's command line: help texts, the registry, option callbacks,
settings, input loading and every parse failure."""
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import viewtest  # noqa: E402
from viewtest import VIEW, VIEW_NONE, VIEW_SOLO, VIEW_TEST  # noqa: E402

# (long name, short name, argument text, help text) in table order.
OPTIONS = [
    ("no-auto-dir", None, None, "No layout direction according to contents"),
    ("backend", None, "cairo/xft/ft2/x", "Velto backend to use for rendering (default: cairo)"),
    ("background", None, "red/#rrggbb/#rrggbbaa/transparent", "Set the background color"),
    ("no-display", "q", None, "Do not display (just write to file or whatever)"),
    ("dpi", None, "number", "Set the resolution"),
    ("align", None, "left/center/right", "Text alignment"),
    ("ellipsize", None, "start/middle/end", "Ellipsization mode"),
    ("font", None, "description", "Set the font description"),
    ("foreground", None, "red/#rrggbb/#rrggbbaa", "Set the text color"),
    ("gravity", None, "south/east/north/west/auto", "Base gravity: glyph rotation"),
    ("gravity-hint", None, "natural/strong/line", "Gravity hint"),
    ("header", None, None, "Display the options in the output"),
    ("height", None, "+points/-numlines",
     "Height in points (positive) or number of lines (negative) for ellipsizing"),
    ("hinting", None, "none/auto/full", "Hinting style"),
    ("indent", None, "points", "Width in points to indent paragraphs"),
    ("justify", None, None, "Align paragraph lines to be justified"),
    ("language", None, "en_US/etc", "Language to use for font selection"),
    ("margin", None, "CSS-style numbers in pixels", "Set the margin on the output in pixels"),
    ("markup", None, None, "Interpret text as Velto markup"),
    ("output", "o", "file", "Save rendered image to output file"),
    ("page-numbers", None, None, 'Number the pages "N / M" in the bottom margin'),
    ("page-size", None, "a3/a4/a5/letter/legal/WxH[pt|mm|in]",
     "Write PDF or PostScript as pages of this size"),
    ("veltorc", None, "file", "veltorc file to use (default is ./veltorc)"),
    ("pixels", None, None, "Use pixel units instead of points (sets dpi to 72)"),
    ("rtl", None, None, "Set base direction to right-to-left"),
    ("rotate", None, "degrees", "Angle at which to rotate results"),
    ("runs", "n", "integer", "Run Velto layout engine this many times"),
    ("single-par", None, None, "Enable single-paragraph mode"),
    ("text", "t", "string", "Text to display (instead of a file)"),
    ("version", None, None, "Show version numbers"),
    ("waterfall", None, None, "Create a waterfall display"),
    ("width", "w", "points", "Width in points to which to wrap lines or ellipsize"),
    ("wrap", None, "word/char/word-char", "Text wrapping mode (needs a width to be set)"),
    ("hyphens", None, "none/manual/auto",
     "Where words break with hyphens: none, soft hyphens only, or also by dictionary"),
    ("wrap-strategy", None, "greedy/optimal/balanced",
     "How wrapped lines are chosen: each in turn, for the whole paragraph, or evened out"),
]

# The group of options for testing fonts, after the backends' groups.
FONT_OPTIONS = [
    ("font-file", None, "PATH[:INDEX]",
     "Use a font file, its family first (repeatable; INDEX: a face of a collection)"),
    ("features", None, "liga,-kern,ss01,cv01=2", "OpenType features for the whole text"),
    ("line-spacing", None, "factor", "Distance between baselines as a factor of the line height"),
    ("spacing", None, "points", "Space in points added between lines"),
]

VERSION = "velto-view (velto) 1.30.0\n\nVelto module interface version: 1.6.0\n"


def help_line(long_name, short, arg, help_text):
    option = "--" + long_name + ("=" + arg if arg else "")
    if short:
        option = "-%s, %s" % (short, option)
    return re.compile(r"^  %s +%s$" % (re.escape(option), re.escape(help_text)), re.M)


def main_options(stdout, heading="Application Options:"):
    """The long names under heading, in order."""
    section = stdout.split(heading + "\n", 1)[1].split("\n\n", 1)[0]
    return re.findall(r"--([a-z-]+)", section)


class HelpTest(viewtest.ViewTestCase):
    def test_help_lists_every_option_in_order_with_its_texts(self):
        for flag in ("--help", "--help-all"):
            with self.subTest(flag=flag):
                r = self.run_program(VIEW, [flag])
                self.assertEqual(r.rc, 0)
                out = r.stdout.decode()
                self.assertRegex(out, r"^Usage:\n  velto-view \[OPTION(…|\.\.\.)\] - FILE\n")
                self.assertEqual(main_options(out), [o[0] for o in OPTIONS])
                for option in OPTIONS:
                    self.assertRegex(out, help_line(*option))

    def test_font_testing_options_are_a_group_of_their_own(self):
        r = self.run_program(VIEW, ["--help"])
        out = r.stdout.decode()
        self.assertRegex(out, help_line("help-fonts", None, None, "Options for testing fonts"))
        self.assertNotIn("--font-file", out)
        # After the backends' groups.
        self.assertLess(out.index("--help-cairo"), out.index("--help-fonts"))
        for flag in ("--help-all", "--help-fonts"):
            with self.subTest(flag=flag):
                r = self.run_program(VIEW, [flag])
                self.assertEqual(r.rc, 0)
                out = r.stdout.decode()
                self.assertEqual(main_options(out, "Font testing options:"),
                                 [o[0] for o in FONT_OPTIONS])
                for option in FONT_OPTIONS:
                    self.assertRegex(out, help_line(*option))

    def test_every_backend_group_is_offered(self):
        r = self.run_program(VIEW_TEST, ["--help"])
        out = r.stdout.decode()
        self.assertRegex(out, help_line("backend", None, "cairo/xft/ft2/x/test",
                                        "Velto backend to use for rendering (default: cairo)"))
        self.assertRegex(out, help_line("help-test", None, None, "Show test backend options"))
        r = self.run_program(VIEW_TEST, ["--help-all"])
        out = r.stdout.decode()
        self.assertIn("Options of the test backend\n", out)
        self.assertRegex(out, help_line("test-note", None, "text", "A note the test backend logs"))
        # Every record is asked for its group before parsing, selected or not.
        r = self.run_program(VIEW_TEST, ["--backend", "test", "-q", "-t", "x"])
        self.assertEqual(r.names()[:2], ["get_option_group", "create"])

    def test_a_backend_group_option_works_with_any_backend(self):
        r = self.view(["-q", "--test-note", "hello there", "-t", "x"])
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.of("create")[0]["note"], "hello there")

    def test_a_single_backend_hides_the_backend_option(self):
        r = self.run_program(VIEW_SOLO, ["--help"])
        self.assertEqual(r.rc, 0)
        self.assertNotIn("--backend", r.stdout.decode())
        r = self.run_program(VIEW_SOLO, ["-q", "-t", "x"])
        self.assertEqual((r.rc, r.of("create")[0]["id"]), (0, "test"))

    def test_help_and_version_that_cannot_be_written_are_failures(self):
        cases = [(VIEW, "--version"), (VIEW, "--help"), (VIEW_TEST, "--help-all"),
                 (VIEW_TEST, "--help-test")]
        for program, flag in cases:
            with self.subTest(program=os.path.basename(program), flag=flag):
                with open("/dev/full", "wb") as full:
                    r = self.run_program(program, [flag], stdout=full)
                self.assertFails(r, "velto-view: Cannot write to standard output: "
                                    "No space left on device\n")

    def test_version_prints_the_versions_and_stops_parsing(self):
        for args in (["--version"], ["--version", "--no-such-option"], ["-q", "--version"]):
            with self.subTest(args=args):
                r = self.run_program(VIEW, args)
                self.assertEqual((r.rc, r.stdout.decode(), r.stderr), (0, VERSION, b""))


class BackendSelectionTest(viewtest.ViewTestCase):
    def test_backend_ids_ignore_case(self):
        for value in ("test", "TEST", "Test"):
            with self.subTest(value=value):
                r = self.run_program(VIEW_TEST, ["--backend", value, "-q", "-t", "x"])
                self.assertEqual((r.rc, r.of("create")[0]["name"]), (0, "VeltoTest"))

    def test_real_backends_are_selected_without_regard_to_case(self):
        cases = [("Ft2", "out.pgm", b"P5"), ("CAIRO", "out.png", b"\x89PNG")]
        for value, name, magic in cases:
            with self.subTest(value=value):
                out = self.path(name)
                r = self.run_program(VIEW, ["--backend", value, "-q", "-o", out, "-t", "x"])
                self.assertEqual(r.rc, 0, r.stderr)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(len(magic)), magic)

    def test_an_unknown_backend_lists_the_available_ones(self):
        cases = [
            (VIEW, "velto-view: Available --backend options are: cairo/xft/ft2/x\n"),
            (VIEW_TEST, "velto-view: Available --backend options are: cairo/xft/ft2/x/test\n"),
            (VIEW_SOLO, "velto-view: Available --backend options are: test\n"),
            (VIEW_NONE, "velto-view: Available --backend options are: \n"),
        ]
        for program, stderr in cases:
            with self.subTest(program=os.path.basename(program)):
                r = self.run_program(program, ["--backend", "opengl", "-t", "x"])
                self.assertFails(r, stderr)

    def test_an_empty_registry_stops_the_program(self):
        r = self.run_program(VIEW_NONE, ["-t", "x"])
        self.assertFails(r, "velto-view: No viewer backend found\n")


class ParseFailureTest(viewtest.ViewTestCase):
    def test_failures_print_the_exact_message(self):
        enum = "velto-view: Argument for %s must be one of %s\n"
        color = ("velto-view: Argument for %s must be a color name like red, or CSS-style "
                 "#rrggbb / #rrggbbaa\n")
        margin = "velto-view: Argument for --margin must be one to four space-separated numbers\n"
        usage = "Usage: velto-view [OPTION...] FILE\n"
        cases = [
            (["--align", "middle", "-t", "x"], enum % ("--align", "left/center/right")),
            (["--ellipsize", "both", "-t", "x"], enum % ("--ellipsize", "none/start/middle/end")),
            (["--gravity", "up", "-t", "x"], enum % ("--gravity", "south/east/north/west/auto")),
            (["--gravity-hint", "x", "-t", "x"], enum % ("--gravity-hint", "natural/strong/line")),
            (["--wrap", "none", "-t", "x"], enum % ("--wrap", "word/char/word-char")),
            (["--hyphens", "soft", "-t", "x"], enum % ("--hyphens", "none/manual/auto")),
            (["--wrap-strategy", "tex", "-t", "x"],
             enum % ("--wrap-strategy", "greedy/optimal/balanced")),
            (["--hinting", "Full", "-t", "x"],
             "velto-view: Argument for --hinting must be one of none/auto/full\n"),
            (["--foreground", "nosuchcolor", "-t", "x"], color % "--foreground"),
            (["--foreground", "#f00z", "-t", "x"], color % "--foreground"),
            (["--background", "#ggg8", "-t", "x"], color % "--background"),
            (["--background", "Transparent", "-t", "x"], color % "--background"),
            (["--margin", "abc", "-t", "x"], margin),
            (["--margin", "", "-t", "x"], margin),
            (["--margin", "   ", "-t", "x"], margin),
            (["--no-such-option", "-t", "x"], "velto-view: Unknown option --no-such-option\n"),
            (["-t", "x", "input.txt"], "velto-view: When specifying --text, no file should be given\n"),
            ([], usage),
            (["a.txt", "b.txt"], usage),
            (["--features", "smcp[2:3]", "-t", "x"],
             "velto-view: Argument for --features must be OpenType feature settings separated "
             "by commas, such as smcp, -liga, liga=0 or cv01=2\n"),
            (["--features", "liga,,=2", "-t", "x"],
             "velto-view: Argument for --features must be OpenType feature settings separated "
             "by commas, such as smcp, -liga, liga=0 or cv01=2\n"),
            (["--line-spacing", "-0.5", "-t", "x"],
             "velto-view: Argument for --line-spacing must be a factor of 0 or more\n"),
            (["--line-spacing", "nan", "-t", "x"],
             "velto-view: Argument for --line-spacing must be a factor of 0 or more\n"),
            (["--markup", "-t", "<b>bold"], None),
            (["--markup", "-t", "<blink>x</blink>"], None),
        ]
        for args, stderr in cases:
            with self.subTest(args=args):
                r = self.view(args)
                self.assertFails(r, stderr)
                self.assertEqual(r.ops[1:], [], "nothing may run after a parse failure")

    def test_glib_parse_errors_are_passed_on(self):
        r = self.view(["--dpi", "many", "-t", "x"])
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr.decode(), r"^velto-view: .*many.*--dpi.*\n$")

    def test_an_unreadable_file_prints_the_system_message_and_an_empty_line(self):
        missing = self.path("missing.txt")
        r = self.view([missing])
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr.decode(),
                         r"^velto-view: .*%s.*No such file or directory\n\n$" % re.escape(missing))


class SettingsTest(viewtest.ViewTestCase):
    def created(self, args, **kwargs):
        r = self.view(["-q"] + args + ["-t", "x"], **kwargs)
        self.assertEqual(r.rc, 0, r.stderr)
        return r.of("create")[0]

    def test_settings_reach_the_backend(self):
        white, black = "ffffffffffff", "000000000000"
        cases = [
            ([], {"dpi": "96", "hinting": "0", "fg": black + "ffff", "bg": white + "ffff",
                  "bg_set": "0", "display": "0"}),
            (["--dpi", "300"], {"dpi": "300"}),
            (["--pixels", "--dpi", "300"], {"dpi": "72"}),
            (["--dpi", "300", "--pixels"], {"dpi": "72"}),
            (["--hinting", "none"], {"hinting": "1"}),
            (["--hinting", "auto"], {"hinting": "2"}),
            (["--hinting", "full"], {"hinting": "3"}),
            (["--foreground", "#f008"], {"fg": "ffff00000000" + "8888"}),
            (["--foreground", "#ff000080"], {"fg": "ffff00000000" + "8080"}),
            (["--foreground", "#ff0000"], {"fg": "ffff00000000" + "ffff"}),
            (["--foreground", "#00ff00ff00ff0001"], {"fg": "00ff00ff00ff" + "0001"}),
            (["--foreground", "#ffff00000000"], {"fg": "ffff00000000" + "ffff"}),
            (["--foreground", "red"], {"fg": "ffff00000000" + "ffff"}),
            (["--foreground", "#f008", "--foreground", "blue"], {"fg": "00000000ffff" + "ffff"}),
            (["--background", "transparent"], {"bg": white + "0000", "bg_set": "1"}),
            (["--background", "#0000ff80"], {"bg": "00000000ffff" + "8080", "bg_set": "1"}),
            (["--background", "black"], {"bg": black + "ffff", "bg_set": "1"}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                op = self.created(args)
                self.assertEqual({k: op[k] for k in expected}, expected)

    def test_veltorc_in_the_working_directory_is_exported(self):
        rc = self.path("veltorc")
        cases = [("file", [], "./veltorc"), ("dir", [], ""),
                 ("file", ["--veltorc", "/etc/other-rc"], "/etc/other-rc"),
                 (None, [], "")]
        for kind, args, expected in cases:
            with self.subTest(kind=kind, args=args):
                if os.path.isdir(rc):
                    os.rmdir(rc)
                elif os.path.exists(rc):
                    os.unlink(rc)
                if kind == "file":
                    with open(rc, "w") as f:
                        f.write("[Velto]\n")
                elif kind == "dir":
                    os.mkdir(rc)
                # The suite's environment sets VELTO_RC_FILE empty.
                self.assertEqual(self.created(args, env={"VELTO_RC_FILE": ""})["rc"], expected)


class InputTest(viewtest.ViewTestCase):
    def body_text(self, args, **kwargs):
        r = self.view(["-q"] + args, **kwargs)
        self.assertEqual(r.rc, 0, r.stderr)
        return r.of("draw")[0]["text"]

    def test_one_final_line_end_is_trimmed(self):
        cases = [
            (b"hello\n", "hello"),
            (b"hello\r\n", "hello"),
            (b"hello\n\n", "hello\n"),
            (b"hello\n\r", "hello\n"),
            (b"hello\r", "hello"),
            (b"hello\r\r", "hello\r"),
            (b"two\nlines", "two\nlines"),
            (b"\n", ""),
            (b"", ""),
        ]
        for data, expected in cases:
            with self.subTest(data=data):
                name = self.path("input.txt")
                with open(name, "wb") as f:
                    f.write(data)
                self.assertEqual(self.body_text([name]), expected)
                self.assertEqual(self.body_text(["-t", data.decode()]), expected)
                self.assertEqual(self.body_text(["-"], input=data), expected)

    def test_dash_is_standard_input(self):
        # A file named "-" is reached by another name for it.
        with open(self.path("-"), "wb") as f:
            f.write(b"from the file\n")
        big = b"0123456789abcdef" * 65536
        cases = [
            (["-"], b"from standard input\n", "from standard input"),
            (["./-"], b"from standard input\n", "from the file"),
            (["--markup", "-"], b"<b>bold</b> text\n", "bold text"),
            # More than any one read takes.
            (["-"], big + b"\n", big.decode()),
        ]
        for args, data, expected in cases:
            with self.subTest(args=args, length=len(data)):
                self.assertEqual(self.body_text(args, input=data), expected)

    def test_standard_input_failures(self):
        directory = os.open(self.dir, os.O_RDONLY)
        self.addCleanup(os.close, directory)
        cases = [
            ({"input": b"<b>bold"}, None),
            ({"stdin": directory}, "velto-view: Cannot read standard input: Is a directory\n"),
            ({"stdin": subprocess.DEVNULL, "preexec_fn": lambda: os.close(0)},
             "velto-view: Cannot read standard input: Bad file descriptor\n"),
        ]
        for kwargs, stderr in cases:
            with self.subTest(stderr=stderr):
                r = self.view(["-q", "--markup", "-"], **kwargs)
                self.assertFails(r, stderr)
                self.assertEqual(r.ops[1:], [], "nothing may run after an input failure")

    def test_valid_markup_is_kept_as_given(self):
        r = self.view(["-q", "--markup", "-t", "<b>bold</b> text\n"])
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.of("draw")[0]["text"], "bold text")


if __name__ == "__main__":
    viewtest.main()
