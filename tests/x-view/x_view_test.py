#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""velto-view --backend x and --backend xft on an X server, run as a user
would: the window, its title and size hints, its picture, the keys, the
colours, rotation and output refusals."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.environ["VELTO_TEST_DATA"])
from xserver import XServer  # noqa: E402

BIN = os.path.join(os.environ["VELTO_BIN"], "velto-view")
DATA = os.path.join(os.environ["VELTO_TEST_DATA"], "x-view")
FONT = "DejaVu Sans 18"
TEXT = "Hamburgefonstiv"
WARNING = b"The backend does not support rotated text\n"


def parse_ppm(data):
    """(width, height, list of (r, g, b)) of a binary 8-bit PPM."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    width, height = int(fields[1]), int(fields[2])
    raw = data[pos + 1:]
    assert len(raw) == 3 * width * height
    return width, height, [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


class Viewer:
    """A velto-view process with its own window."""

    def __init__(self, args, env):
        self.env = env
        self.proc = subprocess.Popen([BIN, *args], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.window = self.find_window()

    def x(self, *cmd, **kwargs):
        return subprocess.run(cmd, env=self.env, capture_output=True, timeout=20, check=True,
                              **kwargs).stdout

    def find_window(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError("velto-view ended: %r" % self.proc.stderr.read())
            found = subprocess.run(["xdotool", "search", "--name", "^Velto"], env=self.env,
                                   capture_output=True, timeout=20).stdout.split()
            if found:
                return found[0].decode()
            time.sleep(0.1)
        raise AssertionError("no velto-view window appeared")

    def grab(self):
        # The loop copies once its queue is empty; give it that moment.
        time.sleep(0.3)
        return parse_ppm(self.x("import", "-window", self.window, "-depth", "8", "ppm:-"))

    def key(self, name):
        self.x("xdotool", "key", "--window", self.window, name)

    def prop(self, name):
        return self.x("xprop", "-id", self.window, name).decode()

    def quit(self, key="q"):
        # The key's release event reaches a window already gone: xdotool
        # reports that, which is no fault of ours.
        subprocess.run(["xdotool", "key", "--window", self.window, key], env=self.env,
                       capture_output=True, timeout=20)
        out, err = self.proc.communicate(timeout=20)
        return self.proc.returncode, out, err

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()


def mismatch(a, b, tolerance=40):
    """The share of pixels whose channels differ by more than tolerance."""
    bad = sum(1 for p, q in zip(a, b) if max(abs(x - y) for x, y in zip(p, q)) > tolerance)
    return bad / max(len(a), 1)


class XViewTest(unittest.TestCase):
    env = dict(os.environ)

    @classmethod
    def setUpClass(cls):
        # Xvfb resets, refusing clients for a moment, whenever its last
        # client leaves: keep one connected for the whole test.
        cls.holder = subprocess.Popen(["xprop", "-root", "-spy"], env=cls.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.holder.terminate()
        cls.holder.wait()

    def viewer(self, backend, *args, env=None):
        v = Viewer(["--backend", backend, "--font", FONT, "-t", TEXT, *args], env or self.env)
        self.addCleanup(v.kill)
        return v

    def reference(self, name):
        with open(os.path.join(DATA, name), "rb") as f:
            return parse_ppm(f.read())

    def assert_picture(self, picture, reference_name):
        ref = self.reference(reference_name)
        self.assertEqual(picture[:2], ref[:2])
        self.assertLess(mismatch(picture[2], ref[2]), 0.005)

    def test_window_picture_keys_title_and_hints(self):
        for backend, name, ref in [("x", "VeltoX", "x.ppm"), ("xft", "VeltoXft", "xft.ppm")]:
            with self.subTest(backend=backend):
                v = self.viewer(backend)
                first = v.grab()
                self.assert_picture(first, ref)
                width, height = first[:2]

                title = re.search(r'WM_NAME\([A-Z_]+\) = "(.*)"', v.prop("WM_NAME")).group(1)
                self.assertRegex(title, r"^%s: .*DejaVu Sans.* \(96 dpi\)$" % name)
                hints = v.prop("WM_NORMAL_HINTS")
                self.assertIn("program specified size: %d by %d" % (width, height), hints)
                self.assertIn("program specified maximum size: %d by %d" % (width, height), hints)
                self.assertNotIn("minimum size", hints)
                self.assertNotIn("WM_DELETE_WINDOW", v.prop("WM_PROTOCOLS"))

                v.key("x")  # ignored
                v.key("b")  # renders again: the same picture
                self.assertEqual(v.grab(), first)
                v.key("shift+b")
                self.assertEqual(v.grab(), first)
                status, out, err = v.quit()
                self.assertEqual((status, out, err), (0, b"", b""))

    def test_shift_q_ends_too(self):
        v = self.viewer("x")
        self.assertEqual(v.quit("shift+q")[0], 0)

    def test_core_x_refuses_rotation_once_per_render(self):
        v = self.viewer("x", "--rotate", "30")
        self.assert_picture(v.grab(), "x.ppm")
        v.key("b")
        v.key("b")
        time.sleep(0.3)
        status, out, err = v.quit()
        self.assertEqual(status, 0)
        # Sizing pass, one run, two redraws.
        self.assertEqual(err, WARNING * 4)

    def test_core_x_ignores_colours(self):
        v = self.viewer("x", "--foreground", "red", "--background", "transparent")
        self.assert_picture(v.grab(), "x.ppm")

    def test_xft_colours(self):
        cases = [
            # args, check on the set of pixel colours
            ((), lambda px: min(px) == (0, 0, 0) and all(r == g == b for r, g, b in px)),
            (("--background", "transparent"), lambda px: max(px) == (255, 255, 255)),
            (("--foreground", "red"),
             lambda px: (255, 0, 0) in px and all(r == 255 and g == b for r, g, b in px)),
            (("--foreground", "#00000080"),
             lambda px: min(px)[0] >= 120 and min(px)[0] <= 135),
            (("--background", "black", "--foreground", "white"),
             lambda px: px[0] == (0, 0, 0) and max(px) == (255, 255, 255)),
        ]
        for args, check in cases:
            with self.subTest(args=args):
                v = self.viewer("xft", *args)
                picture = v.grab()
                self.assertTrue(check(picture[2]))
                self.assertEqual(v.quit()[0], 0)

    def test_overlines_are_drawn_by_both_backends(self):
        for backend in ("x", "xft"):
            with self.subTest(backend=backend):
                rows = []
                for markup in ('<span overline="single">Over</span>', "Over"):
                    v = Viewer(["--backend", backend, "--font", FONT, "--markup", "-t", markup],
                               self.env)
                    self.addCleanup(v.kill)
                    width, height, px = v.grab()
                    dark = [(i % width, i // width) for i, p in enumerate(px) if max(p) < 100]
                    ink = max(x for x, _ in dark) - min(x for x, _ in dark)
                    # Rows dark across most of the text: only an overline is.
                    rows.append(sorted({y for _, y in dark
                                        if sum(1 for x, yy in dark if yy == y) > 0.8 * ink}))
                    self.assertEqual(v.quit()[0], 0)
                over, plain = rows
                self.assertEqual(plain, [])
                self.assertTrue(over)
                self.assertLessEqual(over[-1] - over[0], 2)

    def test_xft_rotation_is_drawn(self):
        v = self.viewer("xft", "--rotate", "90")
        width, height, _ = v.grab()
        self.assertGreater(height, width)
        status, _, err = v.quit()
        self.assertEqual((status, err), (0, b""))

    def test_output_is_refused_after_the_runs(self):
        for backend, name in [("x", "VeltoX"), ("xft", "VeltoXft")]:
            for extra, warnings in [((), 0), (("--rotate", "10", "--runs", "3"), 4)]:
                with self.subTest(backend=backend, extra=extra):
                    with tempfile.TemporaryDirectory() as tmp:
                        out = os.path.join(tmp, "out.png")
                        result = subprocess.run(
                            [BIN, "--backend", backend, "-q", "-t", TEXT, "-o", out, *extra],
                            env=self.env, capture_output=True, timeout=60)
                        self.assertEqual(result.returncode, 1)
                        self.assertEqual(result.stdout, b"")
                        expected = b"velto-view: %s viewer backend does not support writing\n" \
                            % name.encode()
                        if backend == "xft":
                            warnings = 0  # Xft draws rotated text
                        self.assertEqual(result.stderr, WARNING * warnings + expected)
                        self.assertFalse(os.path.exists(out))

    def test_no_display_renders_and_ends(self):
        for backend in ["x", "xft"]:
            with self.subTest(backend=backend):
                result = subprocess.run([BIN, "--backend", backend, "-q", "-t", TEXT,
                                         "--runs", "3"], env=self.env, capture_output=True,
                                        timeout=60)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, b"", b""))

    def test_unreachable_display_fails(self):
        env = dict(self.env, DISPLAY=":249")
        for backend in ["x", "xft"]:
            with self.subTest(backend=backend):
                result = subprocess.run([BIN, "--backend", backend, "-t", TEXT], env=env,
                                        capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, b"velto-view: Cannot open display :249\n")

    def test_a_font_file_that_is_not_installed_draws(self):
        # A fontconfig file that does not know the DejaVu fonts, and DejaVu
        # Sans under another name where fontconfig does not look.
        tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tmp, True)
        with open(os.environ["FONTCONFIG_FILE"]) as f:
            conf = f.read()
        line = "<dir>/usr/share/fonts/truetype/dejavu</dir>"
        self.assertIn(line, conf)
        conf_path = os.path.join(tmp, "fonts.conf")
        with open(conf_path, "w") as f:
            f.write(conf.replace(line, ""))
        font_file = os.path.join(tmp, "MyFont.ttf")
        shutil.copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font_file)
        env = dict(self.env, FONTCONFIG_FILE=conf_path)
        for backend, ref in [("x", "x.ppm"), ("xft", "xft.ppm")]:
            with self.subTest(backend=backend):
                v = self.viewer(backend, "--font-file", font_file, env=env)
                self.assert_picture(v.grab(), ref)
                self.assertEqual(v.quit(), (0, b"", b""))
                # Without the file another font draws, and the program says so.
                v = self.viewer(backend, env=env)
                self.assertGreater(mismatch(v.grab()[2], self.reference(ref)[2]), 0.005)
                status, out, err = v.quit()
                self.assertEqual(status, 0)
                self.assertRegex(err.decode(), r'^velto-view: warning: no font family '
                                 r'"DejaVu Sans"; using "[^"]+"\n$')

    def test_core_x_without_render_extension(self):
        server = XServer("-extension", "RENDER")
        self.addCleanup(server.stop)
        env = dict(self.env, DISPLAY=server.display)
        extensions = subprocess.run(["xdpyinfo", "-display", server.display],
                                    capture_output=True, check=True).stdout
        self.assertNotIn(b"RENDER", extensions)
        v = self.viewer("x", env=env)
        self.assert_picture(v.grab(), "x.ppm")
        self.assertEqual(v.quit()[0], 0)

    def test_xft_without_render_extension(self):
        # Xft draws with core requests there, in the colours' pixel values.
        server = XServer("-extension", "RENDER", "-noreset")
        self.addCleanup(server.stop)
        self.assertNotIn(b"RENDER", server.extensions())
        env = dict(self.env, DISPLAY=server.display)
        cases = [
            # args, ground, text
            ((), (255, 255, 255), (0, 0, 0)),
            (("--foreground", "red", "--background", "blue"), (0, 0, 255), (255, 0, 0)),
            (("--foreground", "#ffff00", "--background", "#004000"), (0, 64, 0), (255, 255, 0)),
        ]
        for args, ground, ink in cases:
            with self.subTest(args=args):
                v = self.viewer("xft", *args, env=env)
                width, height, pixels = v.grab()
                self.assertEqual(pixels[0], ground)
                # Whole pixels of the stems in the text colour, the edges between the two.
                self.assertGreater(pixels.count(ink), 100)
                for channel in range(3):
                    low, high = sorted((ground[channel], ink[channel]))
                    self.assertTrue(all(low <= p[channel] <= high for p in pixels))
                if not args:
                    self.assert_picture((width, height, pixels), "xft.ppm")
                self.assertEqual(v.quit(), (0, b"", b""))


if __name__ == "__main__":
    unittest.main()
