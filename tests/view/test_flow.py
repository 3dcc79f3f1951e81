# SPDX-License-Identifier: MIT
"""velto-view's program flow: the order of backend operations, the runs,
writing natively or through convert, displaying in the backend's window or
through display, and every failure of the delivery."""
import os
import re
import resource
import signal
import struct
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import viewtest  # noqa: E402
from viewtest import pgm  # noqa: E402


class CallOrderTest(viewtest.ViewTestCase):
    def test_sizing_pass_then_runs_then_teardown(self):
        for runs, expected_runs in (("1", 1), ("0", 1), ("-1", 1), ("3", 3)):
            with self.subTest(runs=runs):
                r = self.view(["-q", "--runs", runs, "-t", "hello"])
                self.assertEqual(r.rc, 0, r.stderr)
                self.assertEqual(r.names(), [
                    "get_option_group", "create", "get_context",
                    "create_surface", "render", "transform", "transform", "transform", "draw",
                    "rendered", "destroy_surface", "create_surface",
                ] + ["render", "transform", "transform", "transform", "draw", "rendered"]
                    * expected_runs + ["destroy_surface", "destroy"])
                first, second = r.of("create_surface")
                self.assertEqual((first["width"], first["height"]), ("1", "1"))
                sizing = r.of("rendered")[0]
                self.assertEqual((second.int("width"), second.int("height")),
                                 (sizing.int("width"), sizing.int("height")))
                for render in r.of("render")[1:]:
                    self.assertEqual((render["surface"], render["state"]), ("2", "0"))
                self.assertEqual([op["surface"] for op in r.of("destroy_surface")], ["1", "2"])

    def test_create_sees_the_parsed_settings(self):
        r = self.view(["-q", "-o", self.path("x.pgm"), "-t", "x"])
        op = r.of("create")[0]
        self.assertEqual((op["name"], op["id"], op["output"], op["display"]),
                         ("VeltoTest", "test", self.path("x.pgm"), "0"))


class WriteTest(viewtest.ViewTestCase):
    def size(self, r):
        op = r.of("write")[0]
        return op.int("width"), op.int("height")

    def test_native_suffix_or_convert(self):
        cases = [
            (".pgm", "image.pgm", True),
            (".pgm", "imagepgm", False),
            (".pgm", "image.png", False),
            (".pgm", "image.PGM", False),
            ("png", "image.png", True),
            ("png", "imagepng", True),
            ("png", "image.PNG", False),
            ("png", "image.jpg", False),
            ("none", "image.pgm", False),
        ]
        bindir = self.install_standins()
        for suffix, name, native in cases:
            with self.subTest(suffix=suffix, name=name):
                out = self.path(name)
                for f in (out, os.path.join(self.standin_dir, "convert.argv")):
                    if os.path.exists(f):
                        os.unlink(f)
                r = self.view(["-q", "-o", out, "-t", "hi"], env={"VELTO_TEST_SUFFIX": suffix},
                              path_dirs=[bindir])
                self.assertEqual((r.rc, r.stderr), (0, b""))
                image = pgm(*self.size(r))
                if native:
                    self.assertIsNone(self.standin_argv("convert"))
                    with open(out, "rb") as f:
                        self.assertEqual(f.read(), image)
                else:
                    self.assertFalse(os.path.exists(out))
                    self.assertEqual(self.standin_argv("convert"), ["-", out])
                    self.assertEqual(self.standin_stdin("convert"), image)

    def test_standard_output(self):
        # "-" is the backend's own format on our standard output; "FORMAT:-"
        # is convert's standard output, which must then be ours.  Any other
        # name keeps convert's standard output away from ours.
        bindir = self.install_standins()
        cases = [
            ("-", ".pgm", False),
            ("-", "none", False),
            ("png:-", ".pgm", True),
            ("x.pgm:-", ".pgm", True),
            ("x.png", ".pgm", True),
        ]
        for name, suffix, through_convert in cases:
            with self.subTest(name=name, suffix=suffix):
                argv = os.path.join(self.standin_dir, "convert.argv")
                if os.path.exists(argv):
                    os.unlink(argv)
                r = self.view(["-q", "-o", name, "-t", "hi"], path_dirs=[bindir],
                              env={"VELTO_TEST_SUFFIX": suffix, "STANDIN_MODE": "echo"})
                self.assertEqual((r.rc, r.stderr), (0, b""))
                image = pgm(*self.size(r))
                if through_convert:
                    self.assertEqual(self.standin_argv("convert"), ["-", name])
                    self.assertEqual(self.standin_stdin("convert"), image)
                else:
                    self.assertIsNone(self.standin_argv("convert"))
                expected = b"" if name == "x.png" else image
                self.assertEqual(r.stdout, expected)
                self.assertFalse(os.path.exists(self.path("-")))

    def test_standard_output_with_display(self):
        # "-" is an output file like any other: the window still opens
        # after the image is written.
        r = self.view(["-o", "-", "-t", "hi"])
        self.assertEqual((r.rc, r.stderr), (0, b""))
        self.assertEqual(r.stdout, pgm(*self.size(r)))
        names = r.names()
        self.assertLess(names.index("write"), names.index("create_window"))

    def test_standard_output_failures(self):
        bindir = self.install_standins()
        full = "velto-view: Cannot write to standard output: No space left on device\n"
        cases = [
            ({"VELTO_TEST_NO_WRITE": "1"}, "-", "/dev/full",
             "velto-view: VeltoTest viewer backend does not support writing\n"),
            ({}, "-", "/dev/full", full),
            ({"VELTO_TEST_SUFFIX": "none"}, "-", "/dev/full", full),
            ({}, "-", None, "velto-view: Cannot write to standard output: "
             "Bad file descriptor\n"),
            # convert learns of the full device; it tells us by its status.
            ({"STANDIN_MODE": "fail"}, "png:-", "/dev/full",
             "velto-view: ImageMagick 'convert' command failed with exit status 3\n"),
        ]
        for env, name, stdout, stderr in cases:
            with self.subTest(env=env, name=name, stdout=stdout):
                target = open(stdout, "wb") if stdout else subprocess.DEVNULL
                closed = {} if stdout else {"pass_fds": (), "preexec_fn": lambda: os.close(1)}
                try:
                    r = self.view(["-q", "-o", name, "-t", "x"], env=env, path_dirs=[bindir],
                                  stdout=target, **closed)
                finally:
                    if stdout:
                        target.close()
                self.assertFails(r, stderr)
                self.assertEqual(len(r.of("render")), 2, "the runs come before writing")

    def test_formats_convert_does_not_write_are_refused(self):
        # A format convert does not write would be taken for part of a
        # file name: the image under that name, in the format it came in.
        # The name asks for its "FORMAT:" prefix, else its extension;
        # convert is asked for its formats only then, once.
        bindir = self.install_standins()

        def refused(format):
            return ("velto-view: ImageMagick 'convert' command does not support writing "
                    "format %s\n" % format)

        # output, stand-in mode, standard error (None: written), times asked
        rows = [
            ("nosuchformat:-", "", refused("nosuchformat"), 1),
            ("xcf:-", "", refused("xcf"), 1),  # read only
            ("out.xyz", "", refused("xyz"), 1),
            ("dir.d/out.XCF", "", refused("XCF"), 1),
            ("nosuchformat:out.png", "", refused("nosuchformat"), 1),
            ("png:-", "", None, 1),
            ("Jpg:-", "", None, 1),
            ("out.jpeg", "", None, 1),
            ("brf:out.xyz", "", None, 1),  # write only; the prefix wins
            ("x.pgm:-", "", None, 0),  # no format named: convert's choice
            ("out", "", None, 0),
            ("dir.d/out", "", None, 0),
            ("x.pgm", "", None, 0),  # native
            ("-", "", None, 0),  # native, on standard output
            # No table from convert: it decides.
            ("nosuchformat:-", "no-list", None, 1),
        ]
        os.mkdir(self.path("dir.d"))
        for output, mode, stderr, asked in rows:
            with self.subTest(output=output, mode=mode):
                for name in ("convert.argv", "convert.lists"):
                    if os.path.exists(os.path.join(self.standin_dir, name)):
                        os.unlink(os.path.join(self.standin_dir, name))
                r = self.view(["-q", "-o", output, "-t", "hi"], path_dirs=[bindir],
                              env={"STANDIN_MODE": mode})
                self.assertEqual(self.standin_lists(), asked)
                if stderr:
                    self.assertFails(r, stderr)
                    self.assertEqual(r.stdout, b"")
                    self.assertEqual(len(r.of("render")), 2, "the runs come before writing")
                    self.assertEqual(r.of("write"), [])
                    self.assertIsNone(self.standin_argv("convert"))
                    self.assertEqual(sorted(os.listdir(self.dir)),
                                     ["bin", "dir.d", "log", "standins"])
                    continue
                self.assertEqual((r.rc, r.stderr), (0, b""))
                through_convert = output not in ("x.pgm", "-")
                self.assertEqual(self.standin_argv("convert"),
                                 ["-", output] if through_convert else None)
                if os.path.exists(self.path(output)):
                    os.unlink(self.path(output))

    def test_real_convert_turns_the_image_into_a_png(self):
        bindir = os.path.join(self.dir, "real")
        os.mkdir(bindir)
        os.symlink("/usr/bin/convert", os.path.join(bindir, "convert"))
        out = self.path("out.png")
        r = self.view(["-q", "-o", out, "-t", "hello"], path_dirs=[bindir])
        self.assertEqual((r.rc, r.stderr), (0, b""))
        with open(out, "rb") as f:
            data = f.read()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", data[16:24])
        self.assertEqual((width, height), self.size(r))

    def test_writing_comes_before_displaying(self):
        r = self.view(["-o", self.path("x.pgm"), "-t", "x"])
        names = r.names()
        self.assertLess(names.index("write"), names.index("create_window"))

    def test_write_failures(self):
        bindir = self.install_standins()
        missing_dir = self.path("no-such-dir")
        cases = [
            ({"VELTO_TEST_NO_WRITE": "1"}, "x.pgm", None,
             "velto-view: VeltoTest viewer backend does not support writing\n"),
            ({}, missing_dir + "/x.pgm", None,
             "velto-view: Cannot open output file %s/x.pgm: No such file or directory\n\n"
             % missing_dir),
            ({}, "/dev/full", "/dev/full", None),
            ({}, "x.png", "fail",
             "velto-view: ImageMagick 'convert' command failed with exit status 3\n"),
            ({}, "x.png", "kill",
             "velto-view: ImageMagick 'convert' command was killed by signal 9\n"),
        ]
        for env, name, mode, stderr in cases:
            with self.subTest(name=name, mode=mode):
                env = dict(env, STANDIN_MODE=mode or "")
                if name == "/dev/full":
                    env["VELTO_TEST_SUFFIX"] = "full"
                    stderr = ("velto-view: Cannot write output file /dev/full: "
                              "No space left on device\n")
                r = self.view(["-q", "-o", name, "-t", "x"], env=env, path_dirs=[bindir])
                self.assertFails(r, stderr)
                self.assertEqual(len(r.of("render")), 2, "the runs come before writing")

    def test_a_convert_that_stops_reading_is_a_failure(self):
        # An image far larger than a pipe's buffer, so the write must fail.
        bindir = self.install_standins()
        r = self.view(["-q", "--margin", "600", "-o", "x.png", "-t", "x"],
                      env={"STANDIN_MODE": "no-read"}, path_dirs=[bindir])
        self.assertFails(r, "velto-view: Cannot write to ImageMagick 'convert' command: "
                            "Broken pipe\n")

    def test_a_failed_native_write_leaves_no_file(self):
        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))

        out = self.path("big.pgm")
        r = self.view(["-q", "--margin", "100", "-o", out, "-t", "x"],
                      preexec_fn=limit_file_size)
        self.assertFails(r, "velto-view: Cannot write output file %s: File too large\n" % out)
        self.assertFalse(os.path.exists(out))

    def test_convert_missing_from_the_path(self):
        empty = self.path("empty-bin")
        os.mkdir(empty)
        r = self.view(["-q", "-o", "x.png", "-t", "x"], env={"PATH": empty})
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr.decode(),
                         r"^velto-view: When running ImageMagick 'convert' command: "
                         r".*convert.*\n\n$")


class DisplayTest(viewtest.ViewTestCase):
    def test_the_backends_window_loop_passes_each_state_to_render(self):
        r = self.view(["--font", "Sans 12", "-t", "x"], env={"VELTO_TEST_STATES": "0,1,2"})
        self.assertEqual(r.rc, 0, r.stderr)
        after_runs = r.names()[r.names().index("create_window"):]
        loop = [name for name in after_runs if name in ("display", "render", "destroy_window")]
        self.assertEqual(loop, ["display", "render", "display", "render", "display", "render",
                                "display", "destroy_window", ])
        displays = r.of("display")
        self.assertEqual([(d["state"], d["returns"]) for d in displays],
                         [("0", "0"), ("0", "1"), ("1", "2"), ("2", "-1")])
        self.assertEqual([op["state"] for op in r.of("render")[2:]], ["0", "1", "2"])
        window = r.of("create_window")[0]
        self.assertEqual(window["title"], "VeltoTest: Sans 12 (96 dpi)")
        size = r.of("rendered")[0]
        self.assertEqual((window["width"], window["height"]), (size["width"], size["height"]))
        self.assertEqual(r.names()[-2:], ["destroy_surface", "destroy"])
        self.assertIsNone(self.standin_argv("display"))

    def test_the_external_viewer_takes_over(self):
        bindir = self.install_standins()
        for knob in ("VELTO_TEST_NO_WINDOW", "VELTO_TEST_NO_DISPLAY"):
            with self.subTest(knob=knob):
                r = self.view(["--waterfall", "--font", "Sans 12", "-t", "x"],
                              env={knob: "1"}, path_dirs=[bindir])
                self.assertEqual((r.rc, r.stderr), (0, b""))
                self.assertEqual(self.standin_argv("display"),
                                 ["-title", "VeltoTest: Sans (96 dpi)", "-"])
                write = r.of("write")[0]
                self.assertEqual(self.standin_stdin("display"),
                                 pgm(write.int("width"), write.int("height")))
                self.assertEqual(r.of("display"), [])
                self.assertEqual(r.of("destroy_window"), [])

    def test_a_failing_external_viewer_is_not_a_failure(self):
        bindir = self.install_standins()
        for mode in ("fail", "no-read"):
            with self.subTest(mode=mode):
                r = self.view(["--margin", "600", "-t", "x"], path_dirs=[bindir],
                              env={"VELTO_TEST_NO_DISPLAY": "1", "STANDIN_MODE": mode})
                self.assertEqual((r.rc, r.stderr), (0, b""))

    def test_display_failures(self):
        empty = self.path("empty-bin")
        os.mkdir(empty)
        refusal = "velto-view: VeltoTest viewer backend does not support displaying or writing\n"
        cases = [
            ({"VELTO_TEST_NO_DISPLAY": "1", "VELTO_TEST_NO_WRITE": "1"}, refusal),
            ({"VELTO_TEST_NO_WINDOW": "1", "VELTO_TEST_NO_WRITE": "1"}, refusal),
            ({"VELTO_TEST_NO_DISPLAY": "1", "PATH": empty}, None),
        ]
        for env, stderr in cases:
            with self.subTest(env=env):
                r = self.view(["-t", "x"], env=env)
                if stderr:
                    self.assertFails(r, stderr)
                else:
                    self.assertEqual(r.rc, 1)
                    self.assertRegex(r.stderr.decode(),
                                     r"^velto-view: When running ImageMagick 'display' "
                                     r"command: .*display.*\n\n$")

    def test_no_display_and_no_output_only_renders(self):
        r = self.view(["-q", "-t", "x"], path_dirs=[self.install_standins()])
        self.assertEqual(r.of("write") + r.of("create_window") + r.of("display"), [])
        self.assertIsNone(self.standin_argv("display"))


if __name__ == "__main__":
    viewtest.main()
