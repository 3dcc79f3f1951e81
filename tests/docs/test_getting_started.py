#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The programs of the reference's getting-started page, as a reader
copies them: the C program is compiled against the build tree and run, the
Python one (with the introspection data) run, and both must print the
same lines and caret and draw the same picture, with text in it.

    test_getting_started.py PAGE CC "CFLAGS" "LIBS" [PYTHON_ENV...]
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

PAGE, CC, CFLAGS, LIBS = sys.argv[1:5]
PYTHON = sys.argv[5] == "yes" if len(sys.argv) > 5 else False


def code_blocks(language):
    with open(PAGE, encoding="utf-8") as f:
        return re.findall(r"^```%s\n(.*?)^```$" % language, f.read(), re.S | re.M)


def pixels(path):
    """The RGB rows of an 8-bit PNG (colour type 2 or 6), as cairo writes it."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), header
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[j] for j in range(stride) if j % bpp < 3))
        prev = line
    return width, height, rows


class GettingStarted(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def run_c(self):
        blocks = code_blocks("c")
        self.assertEqual(len(blocks), 1, "the page has one C program")
        source = os.path.join(self.dir, "hello.c")
        with open(source, "w", encoding="utf-8") as f:
            f.write(blocks[0])
        program = os.path.join(self.dir, "hello")
        build = subprocess.run([CC, "-std=c11", "-Wall", "-Werror", "-o", program, source]
                               + CFLAGS.split() + LIBS.split(), capture_output=True, text=True)
        self.assertEqual(build.returncode, 0, build.stderr)
        out = os.path.join(self.dir, "c.png")
        run = subprocess.run([program, out], capture_output=True, text=True, timeout=60)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        return run.stdout, out

    def check_output(self, stdout, png):
        lines = stdout.splitlines()
        shown = [l.split(": ", 1)[1] for l in lines if l.startswith("line ")]
        self.assertGreaterEqual(len(shown), 2, stdout)   # wrapped at 300 pixels
        self.assertEqual("".join(shown),
                         "Velto lays out every script: English, עברית and Ελληνικά.")
        caret = [int(l.split()[-1]) for l in lines if l.startswith("caret at x ")]
        self.assertEqual(len(caret), 1, stdout)
        self.assertGreater(caret[0], 50)
        width, height, rows = pixels(png)
        self.assertEqual(width, 320)
        dark = sum(1 for row in rows for v in row[::3] if v < 128)
        self.assertGreater(dark, 500, "the picture has no text")

    def test_the_c_program(self):
        stdout, png = self.run_c()
        self.check_output(stdout, png)

    @unittest.skipUnless(PYTHON, "no introspection data in this build")
    def test_the_python_program_does_as_the_c_one(self):
        blocks = code_blocks("python")
        self.assertEqual(len(blocks), 1, "the page has one Python program")
        script = os.path.join(self.dir, "hello.py")
        with open(script, "w", encoding="utf-8") as f:
            f.write(blocks[0])
        out = os.path.join(self.dir, "py.png")
        run = subprocess.run([sys.executable, script, out], capture_output=True, text=True,
                             timeout=60)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.check_output(run.stdout, out)
        c_stdout, c_png = self.run_c()
        self.assertEqual(run.stdout, c_stdout)
        self.assertEqual(pixels(out), pixels(c_png))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
