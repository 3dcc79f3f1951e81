# SPDX-License-Identifier: MIT
"""--boxes checked against the pictures they describe: every inked pixel
lies in a grapheme's ink box and every ink box holds ink, a line's logical
boxes tile it, in several scripts, upright and rotated; the .box file
agrees with the JSON; a single run and a batch job write the same boxes."""

import json
import math
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cairo-view"))
import cvtest  # noqa: E402

VIEW = cvtest.VIEW

TEXTS = [
    ("latin", "Serif 22", "Hello, fine world", None),
    ("latin-wrapped", "Sans 16", "Wrapped over two lines", 120),
    ("arabic", "Sans 22", "مرحبا بالعالم", None),
    ("devanagari", "Sans 22", "नमस्ते दुनिया", None),
    ("thai", "Sans 22", "สวัสดีชาวโลก", None),
    ("cjk", "Sans 22", "中文字体", None),
    ("emoji", "Sans 22", "a😀👍🏽🇫🇷", None),
]
ANGLES = [0, 30]
# Antialiasing may spill ink a pixel past a glyph's box.
SPILL = 1.0
# Boxes are written to a hundredth of a pixel.
ROUNDING = 0.03


def corners(box):
    if isinstance(box, dict):
        x, y, w, h = box["x"], box["y"], box["width"], box["height"]
        return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    return [tuple(p) for p in box]


def bounds(box):
    pts = corners(box)
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def inside(box, x, y, spill):
    """Whether pixel (x, y) touches box, grown by spill, in the box's own frame."""
    pts = corners(box)
    (x0, y0), (x1, y1), (x3, y3) = pts[0], pts[1], pts[3]
    ux, uy = x1 - x0, y1 - y0
    vx, vy = x3 - x0, y3 - y0
    lu, lv = math.hypot(ux, uy), math.hypot(vx, vy)
    cx, cy = x + 0.5 - x0, y + 0.5 - y0
    # Half a pixel's diagonal: the pixel's square may reach the box.
    reach = spill + 0.71
    u = (cx * ux + cy * uy) / lu if lu else 0.0
    v = (cx * vx + cy * vy) / lv if lv else 0.0
    return -reach <= u <= lu + reach and -reach <= v <= lv + reach


def close(a, b):
    return abs(a[0] - b[0]) <= ROUNDING and abs(a[1] - b[1]) <= ROUNDING


class Boxes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = cls.tmp.name
        jobs = []
        for name, font, text, width in TEXTS:
            for angle in ANGLES:
                job = {"text": text, "font": font, "rotate": angle,
                       "output": "%s-%d.png" % (name, angle),
                       "boxes": "%s-%d.json" % (name, angle)}
                if width:
                    job["width"] = width
                jobs.append(job)
                jobs.append(dict(job, output="%s-%d-b.png" % (name, angle),
                                 boxes="%s-%d.box" % (name, angle)))
        path = os.path.join(cls.dir, "jobs.jsonl")
        with open(path, "w", encoding="utf-8") as f:
            for job in jobs:
                f.write(json.dumps(job, ensure_ascii=False) + "\n")
        proc = subprocess.run([VIEW, "--batch", path, "--jobs=4"], cwd=cls.dir,
                              capture_output=True, text=True, timeout=120)
        assert proc.returncode == 0, proc.stdout + proc.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def load(self, name, angle):
        with open(os.path.join(self.dir, "%s-%d.json" % (name, angle)), encoding="utf-8") as f:
            boxes = json.load(f)
        image = cvtest.read_png(os.path.join(self.dir, "%s-%d.png" % (name, angle)))
        return boxes, image

    def cases(self):
        return [(name, text, angle) + self.load(name, angle)
                for name, _, text, _ in TEXTS for angle in ANGLES]

    def test_ink_boxes_hold_the_ink(self):
        for name, text, angle, boxes, image in self.cases():
            with self.subTest(text=name, rotate=angle):
                self.assertEqual((boxes["width"], boxes["height"]), (image.width, image.height))
                inks = [g["ink"] for g in boxes["graphemes"] if g["ink"]]
                self.assertTrue(inks)
                held = [0] * len(inks)
                stray = []
                for y in range(image.height):
                    for x in range(image.width):
                        if not cvtest.is_not_white(image.at(x, y)):
                            continue
                        hits = [i for i, box in enumerate(inks) if inside(box, x, y, SPILL)]
                        if not hits:
                            stray.append((x, y))
                        # Ink well inside a box is that box's.
                        for i in hits:
                            if inside(inks[i], x, y, -1.0):
                                held[i] += 1
                self.assertEqual(stray, [], "ink outside every grapheme's ink box")
                self.assertNotIn(0, held, "an ink box without ink")

    def test_logical_boxes_tile_each_line(self):
        for name, text, angle, boxes, image in self.cases():
            with self.subTest(text=name, rotate=angle):
                self.assertEqual("".join(g["text"] for g in boxes["graphemes"]), text)
                self.assertEqual(boxes["rotated"], angle != 0)
                for number, line in enumerate(boxes["lines"]):
                    line_corners = corners(line["box"])
                    axis = (line_corners[1][0] - line_corners[0][0],
                            line_corners[1][1] - line_corners[0][1])
                    cells = [corners(g["box"]) for g in boxes["graphemes"] if g["line"] == number]
                    # Trailing spaces at a wrap sit past the line's end.
                    cells = [c for c in cells if not close(c[0], c[1])]
                    cells.sort(key=lambda c: c[0][0] * axis[0] + c[0][1] * axis[1])
                    self.assertTrue(close(cells[0][0], line_corners[0]), (cells[0], line_corners))
                    self.assertTrue(close(cells[0][3], line_corners[3]))
                    for a, b in zip(cells, cells[1:]):
                        self.assertTrue(close(a[1], b[0]) and close(a[2], b[3]), (a, b))
                    end = cells[-1]
                    if number + 1 == len(boxes["lines"]):
                        self.assertTrue(close(end[1], line_corners[1]), (end, line_corners))

    def test_words(self):
        boxes, _ = self.load("latin", 0)
        self.assertEqual([w["text"] for w in boxes["words"]], ["Hello", "fine", "world"])
        hello = boxes["words"][0]
        first = boxes["graphemes"][0]["box"]
        self.assertEqual(len(hello["boxes"]), 1)
        self.assertEqual(hello["boxes"][0]["x"], first["x"])
        wrapped, _ = self.load("latin-wrapped", 0)
        self.assertEqual(len(wrapped["lines"]), 2)
        self.assertEqual([w["text"] for w in wrapped["words"]], ["Wrapped", "over", "two", "lines"])

    def test_box_file_agrees_with_json(self):
        for name, text, angle, boxes, image in self.cases():
            with self.subTest(text=name, rotate=angle):
                with open(os.path.join(self.dir, "%s-%d.box" % (name, angle)), encoding="utf-8") as f:
                    rows = f.read().splitlines()
                expected = []
                for number in range(len(boxes["lines"])):
                    line = [g for g in boxes["graphemes"] if g["line"] == number and g["ink"]]
                    for g in line:
                        x0, y0, x1, y1 = bounds(g["ink"])
                        h = boxes["height"]
                        expected.append("%s %d %d %d %d 0" % (
                            g["text"], math.floor(x0 + 1e-6), h - math.ceil(y1 - 1e-6),
                            math.ceil(x1 - 1e-6), h - math.floor(y0 + 1e-6)))
                    expected.append(None)
                self.assertEqual(len(rows), len(expected))
                for row, want in zip(rows, expected):
                    if want is None:
                        self.assertTrue(row.startswith("\t "), row)
                        continue
                    # Boxes in the JSON are rounded: a side may move by a pixel.
                    got, want = row.rsplit(" ", 5), want.rsplit(" ", 5)
                    self.assertEqual(got[0], want[0])
                    for a, b in zip(got[1:], want[1:]):
                        self.assertLessEqual(abs(int(a) - int(b)), 1, (row, want))
                    left, bottom, right, top = map(int, got[1:5])
                    self.assertLess(left, right)
                    self.assertLess(bottom, top)
                    self.assertTrue(0 <= left and right <= image.width + 1)
                    self.assertTrue(0 <= bottom and top <= image.height + 1)

    def test_single_run_writes_the_same_boxes(self):
        name, font, text, _ = TEXTS[2]
        proc = subprocess.run([VIEW, "-q", "--font=" + font, "--rotate=30", "-o", "single.png",
                               "--boxes=single.json", "-t", text], cwd=self.dir,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(os.path.join(self.dir, "single.json"), "rb") as a, \
                open(os.path.join(self.dir, "%s-30.json" % name), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_bad_boxes_files(self):
        cases = [
            (["--boxes=out.txt"], "Argument for --boxes must be a file name ending in .json or .box"),
            (["--boxes=no/such/dir/b.json"],
             "Cannot open boxes file no/such/dir/b.json: No such file or directory"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                proc = subprocess.run([VIEW, "-q", "-o", "x.png", "-t", "x"] + args,
                                      cwd=self.dir, capture_output=True, text=True, timeout=60)
                self.assertEqual(proc.returncode, 1)
                self.assertEqual(proc.stderr, "velto-view: %s\n" % message)


if __name__ == "__main__":
    unittest.main()
