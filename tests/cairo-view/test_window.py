# SPDX-License-Identifier: MIT
"""The cairo backend's X provider on the suite's Xvfb: the window, its
title and size hints, B stepping the annotation, Q ending the run, and the
PNG written from the X pixmap."""

import os
import subprocess
import sys
import time
import unittest

from cvtest import VIEW, ViewTest, difference, is_dark, read_png

sys.path.insert(0, os.environ["VELTO_TEST_DATA"])
from xserver import XServer, free_display  # noqa: E402

FONT = ["--font", "DejaVu Sans 16"]
TEXT = ["-t", "Window text\nשלום"]
# How long to wait for the window and for each redraw.
PATIENCE = 20.0


def xdotool(*args, env=None):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True,
                          timeout=PATIENCE + 5, env=env)


class RunningView:
    """velto-view started with its window open; ended by Q or killed.  env
    (default: ours) chooses the X server."""

    def __init__(self, args, cwd, env=None):
        self.env = env
        self.process = subprocess.Popen([VIEW] + list(args), cwd=cwd, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, env=env)
        try:
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                    str(self.process.pid), "--name", "^VeltoCairo: "],
                                   capture_output=True, text=True, timeout=PATIENCE, env=env)
            self.window = found.stdout.split()[0]
        except (subprocess.TimeoutExpired, IndexError):
            self.kill()
            raise AssertionError("no window of velto-view %s appeared" % " ".join(args))

    def prop(self, name):
        return subprocess.run(["xprop", "-id", self.window, name], capture_output=True,
                              text=True, check=True, env=self.env).stdout

    def key(self, name):
        xdotool("key", "--window", self.window, name, env=self.env)

    def shot(self, path):
        # 8-bit RGB whatever the colours: a blank window would be 1-bit grey.
        subprocess.run(["import", "-window", self.window, "PNG24:" + path], check=True,
                       capture_output=True, env=self.env)
        return read_png(path)

    def quit(self):
        self.key("q")
        try:
            out, err = self.process.communicate(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            self.kill()
            raise
        return self.process.returncode, out, err

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()


class WindowTest(ViewTest):
    env = None  # the suite's X server

    def start(self, *args):
        view = RunningView(args, self.dir, self.env)
        self.addCleanup(view.kill)
        return view

    def wait_for(self, view, picture):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            shot = view.shot(self.path("shot.png"))
            if difference(shot, picture) < 0.005:
                return True
            time.sleep(0.2)
        return False


class Window(WindowTest):

    def test_title_and_size_hints(self):
        view = self.start("-o", "win.png", *FONT, *TEXT)
        self.assertIn('"VeltoCairo: DejaVu Sans 16 (96 dpi)"', view.prop("WM_NAME"))
        image = read_png(self.path("win.png"))
        hints = view.prop("WM_NORMAL_HINTS")
        self.assertIn("program specified size: %d by %d" % (image.width, image.height), hints)
        self.assertIn("program specified maximum size: %d by %d" % (image.width, image.height),
                      hints)
        self.assertNotIn("minimum size", hints)
        self.assertEqual(view.quit()[0], 0)

    def test_b_steps_the_annotation_and_q_ends(self):
        expected = []
        for level in (0, 1, 2, 0):
            name = "level%d.png" % level
            self.view_ok("-q", "-o", name, "--annotate", str(level), *FONT, *TEXT)
            expected.append(read_png(self.path(name)))
        view = self.start(*FONT, *TEXT)
        for presses, picture in enumerate(expected):
            if presses:
                view.key("b")
            with self.subTest(presses=presses):
                self.assertTrue(self.wait_for(view, picture), "window after %d B" % presses)
        rc, out, err = view.quit()
        self.assertEqual((rc, err), (0, ""))

    def test_negative_level_steps_through_zero(self):
        # -1 (boxes), then 0 (text alone), then 1 (boxes again).
        plain = self.render("plain.png", *FONT, *TEXT)
        boxes = self.render("boxes.png", "--annotate", "1", *FONT, *TEXT)
        view = self.start("--annotate", "-1", *FONT, *TEXT)
        self.assertTrue(self.wait_for(view, boxes))
        view.key("b")
        self.assertTrue(self.wait_for(view, plain))
        view.key("B")
        self.assertTrue(self.wait_for(view, boxes))
        self.assertEqual(view.quit()[0], 0)

    def test_png_from_the_pixmap(self):
        plain = self.render("image.png", *FONT, *TEXT)
        # background, corner pixel of the written PNG: blended over white
        cases = [(None, (255, 255, 255)), ("#ff000080", (255, 127, 127)),
                 ("transparent", (255, 255, 255))]
        for background, corner in cases:
            with self.subTest(background=background):
                args = ["--background", background] if background else []
                view = self.start("-o", "x.png", *args, *FONT, *TEXT)
                self.assertEqual(view.quit()[0], 0)
                image = read_png(self.path("x.png"))
                r, g, b, a = image.at(0, 0)
                self.assertEqual(a, 255)
                self.assertLessEqual(max(abs(r - corner[0]), abs(g - corner[1]),
                                         abs(b - corner[2])), 1)
                if background is None:
                    self.assertLess(difference(image, plain), 0.01)

    def test_emoji_in_colour_from_the_pixmap(self):
        emoji = "\U0001F600\U0001F1EB\U0001F1F7 \u2764\ufe0f"
        view = self.start("-o", "e.png", "--font", "Sans 24", "-t", emoji)
        self.assertEqual(view.quit()[0], 0)
        image = read_png(self.path("e.png"))
        yellow = image.count(lambda p: p[0] > 200 and p[1] > 150 and p[2] < 80)
        red = image.count(lambda p: p[0] > 200 and p[1] < 90 and p[2] < 90)
        self.assertGreater(yellow, 100)
        self.assertGreater(red, 100)
        self.assertLess(image.height, 60)

    def test_no_display_needs_no_server(self):
        display = ":%d" % free_display(1000)
        env = dict(os.environ, DISPLAY=display)
        result = subprocess.run([VIEW, "-q", "-o", "a.png", *TEXT], cwd=self.dir, env=env,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        result = subprocess.run([VIEW, "-o", "b.png", *TEXT], cwd=self.dir, env=env,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"^velto-view: Cannot open display " + display)
        self.assertFalse(os.path.exists(self.path("b.png")))


class WindowWithoutRender(WindowTest):
    """Without RENDER cairo draws the pixmap in memory and sends it when the
    surface is flushed: the window must show what the PNG shows."""

    @classmethod
    def setUpClass(cls):
        cls.server = XServer("-extension", "RENDER", "-noreset")
        cls.env = dict(os.environ, DISPLAY=cls.server.display)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_window_shows_the_png_before_and_after_b(self):
        self.assertNotIn(b"RENDER", self.server.extensions())
        for args in ([], ["--background", "#ffe0c0", "--foreground", "#000080"]):
            with self.subTest(args=args):
                # After B: the annotation marks, as the same server's pixmap gives
                # them.  One window at a time: they carry no process id to tell
                # them apart by.
                marked = self.start("-o", "marked.png", "--annotate", "1", *args, *FONT, *TEXT)
                self.assertEqual(marked.quit()[0], 0)
                view = self.start("-o", "win.png", *args, *FONT, *TEXT)
                try:
                    written = read_png(self.path("win.png"))
                    self.assertGreater(written.count(is_dark), 100)
                    self.assertTrue(self.wait_for(view, written), "window before B")
                    view.key("b")
                    self.assertTrue(self.wait_for(view, read_png(self.path("marked.png"))),
                                    "window after B")
                    self.assertEqual(view.quit(), (0, "", ""))
                finally:
                    view.kill()


if __name__ == "__main__":
    unittest.main()
