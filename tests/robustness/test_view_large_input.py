#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""velto-view, the real program, on large inputs, wrapped: each must end
cleanly within a timeout set against hangs only (many times what a layout
that is linear in the text length needs, sanitizers included).

5 MB stands in for larger files: the layout of 50 MB needs about a minute
and several GB, which a test suite cannot spend."""
import os
import re
import resource
import signal
import unittest

import robust

WORDS = b"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "


def refused(min_side):
    return re.compile(r"^velto-view: Cannot create an image of \d+ x \d+ pixels "
                      r"\(each side must be %d to 32767\)\n$" % min_side)


def text(size, paragraph):
    """size bytes of words, a line feed after every `paragraph` bytes (0: none)."""
    unit = WORDS * 12 + b"\n" if paragraph else WORDS
    return (unit * (size // len(unit) + 1))[:size]


class LargeInputTest(robust.RobustTestCase):
    def test_large_inputs(self):
        mb = 1024 * 1024
        rows = [
            # Wrapped at 500 points the 5 MB are far taller than any cairo image:
            # refused after the sizing pass, with nothing written.
            ("5 MB of paragraphs, cairo", 5 * mb, True, ["--width", "500", "-o", "OUT.png"],
             1, refused(1), 600),
            # An 8-bit bitmap holds it: every line is laid out and drawn.
            ("1 MB of paragraphs, ft2", 1 * mb, True, ["--backend", "ft2", "--width", "500"],
             0, "", 600),
            # One paragraph of 1 MB: breaking its lines must stay linear in
            # its length, not in the number of lines times the paragraph.
            # Nothing is written, so only cairo's limit applies: 0 to 32767.
            ("one paragraph of 1 MB, cairo", 1 * mb, False, ["--width", "500"], 1,
             refused(0), 120),
            ("one paragraph of 256 KB, ft2", 256 * 1024, False,
             ["--backend", "ft2", "--width", "500"], 0, "", 120),
        ]
        for note, size, paragraphs, args, rc, stderr, timeout in rows:
            with self.subTest(note):
                path = self.file("big.txt", text(size, paragraphs))
                out = self.path("OUT.png")
                args = [a.replace("OUT.png", out) for a in args]
                r = self.run_program([robust.VIEW, "-q"] + args + [path], timeout=timeout)
                self.assertOutcome(r, rc, stderr)
                if "-o" in args:
                    self.assertOutput(out, rc, "png")

    @unittest.skipIf(os.environ.get("VELTO_SANITIZED") == "1",
                     "the sanitizers reserve more address space than the limit")
    def test_memory_running_out(self):
        # 100 MB of text in 500 MB of address space: the program ends at
        # the allocation that fails, with its size, and writes nothing.
        path = self.file("big.txt", text(100 * 1024 * 1024, True))
        out = self.path("out.png")

        def limit():
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            resource.setrlimit(resource.RLIMIT_AS, (500000 * 1024, 500000 * 1024))

        r = self.run_program([robust.VIEW, "-q", "-o", out, path], preexec_fn=limit)
        err = r.stderr.decode("utf-8", "replace")
        self.assertEqual(r.rc, -signal.SIGABRT, err)
        self.assertRegex(err, r"-ERROR \*\*: .*failed to allocate \d+ bytes\n")
        self.assertNotIn("bad_alloc", err)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    robust.main()
