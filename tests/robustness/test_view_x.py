#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""velto-view, the real program, with no X server, a display that is not
there, and images larger than an X server holds: each must end with a
message of the program and exit status 1, never through Xlib's handler
or a window that waits for a user."""
import os
import re
import subprocess

import robust


def free_display():
    """A display number with no server behind it."""
    return next(":%d" % n for n in range(300, 400)
                if not os.path.exists("/tmp/.X%d-lock" % n)
                and not os.path.exists("/tmp/.X11-unix/X%d" % n))


class XTestCase(robust.RobustTestCase):
    @classmethod
    def setUpClass(cls):
        # Xvfb resets, refusing clients for a moment, whenever its last
        # client leaves: keep one connected for the whole test.
        cls.holder = subprocess.Popen(["xprop", "-root", "-spy"], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.holder.terminate()
        cls.holder.wait()


class DisplayTest(XTestCase):
    def test_no_display(self):
        nowhere = free_display()
        rows = []
        # Every backend that shows its own window needs the display first.
        for backend in ("cairo", "xft", "x"):
            rows.append(("%s without DISPLAY" % backend, backend, [], {"DISPLAY": None}, 1,
                         "velto-view: Cannot open display \n"))
            rows.append(("%s with a display of nothing" % backend, backend, [],
                         {"DISPLAY": nowhere}, 1, "velto-view: Cannot open display %s\n"
                         % nowhere))
        rows += [
            # Writing a file with display off needs no X server at all.
            ("cairo -q -o png without DISPLAY", "cairo", ["-q", "-o", "out.png"],
             {"DISPLAY": None}, 0, ""),
            ("ft2 -q -o pgm without DISPLAY", "ft2", ["-q", "-o", "out.pgm"],
             {"DISPLAY": None}, 0, ""),
        ]
        # Standard output is an output file like any other for the backends
        # that write none.
        for backend, name in (("xft", "VeltoXft"), ("x", "VeltoX")):
            rows.append(("%s -q -o -" % backend, backend, ["-q", "-o", "-"], {}, 1,
                         "velto-view: %s viewer backend does not support writing\n" % name))
        for note, backend, args, env, rc, stderr in rows:
            with self.subTest(note):
                r = self.run_program([robust.VIEW, "--backend", backend] + args + ["-t", "x"],
                                     env=env, timeout=60)
                self.assertOutcome(r, rc, stderr)
                self.assertEqual(r.stdout, b"")

    def test_images_larger_than_the_server_holds(self):
        # 40000 pixels a side: beyond what X and cairo take for a pixmap.
        # The window would wait for a key, so a run that gets so far hangs:
        # the timeout turns that into a failure.
        refused = re.compile(r"^velto-view: [^\n]*\b40\d\d\d x 40\d\d\d\b[^\n]*\n$")
        for backend in ("cairo", "xft", "x"):
            with self.subTest(backend):
                r = self.run_program([robust.VIEW, "--backend", backend, "--margin", "20000",
                                      "-t", "x"], timeout=60)
                self.assertOutcome(r, 1, refused)


if __name__ == "__main__":
    robust.main()
