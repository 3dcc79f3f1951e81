# SPDX-License-Identifier: MIT
"""Long texts as pages (--page-size, --page-numbers): page sizes and
counts, every line once and in order, ink inside the margins, the widow
and orphan rule, page numbers and headers, PostScript pages, the
waterfall over pages and the refusals."""

import html
import os
import random
import re
import subprocess
import unittest
import zlib

from cvtest import ViewTest, is_not_white, read_png, run_view

# name, the --page-size argument, its size in points, pdfinfo's name
SIZES = [
    ("A4", "a4", (595.28, 841.89), "A4"),
    ("Letter", "letter", (612.0, 792.0), "letter"),
]
MARGIN = 54
WORDS = ("paper print line page text the quick brown fox jumps over a lazy dog "
         "with an of to in and ink").split()


def paragraphs(count, seed, first=0):
    """count paragraphs of 20 to 120 words, each word numbered so that a
    line lost or repeated shows."""
    rnd = random.Random(seed)
    out = []
    for p in range(first, first + count):
        n = rnd.randint(20, 120)
        out.append(" ".join("%s%d" % (rnd.choice(WORDS), p) for _ in range(n)))
    return out


def megabyte_text():
    out, size, p = [], 0, 0
    while size < 1 << 20:
        (par,) = paragraphs(1, p, p)
        out.append(par)
        size += len(par) + 1
        p += 1
    return out


class Page:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.lines = []  # (text, xMin, yMin, xMax, yMax), top to bottom


def pdf_pages(path, first=None, last=None):
    """The pages of a PDF with their lines of text, as pdftotext finds them."""
    args = ["pdftotext", "-bbox-layout"]
    if first:
        args += ["-f", str(first), "-l", str(last)]
    out = subprocess.run(args + [path, "-"], check=True, capture_output=True,
                         text=True).stdout
    pages = []
    for chunk in out.split("<page ")[1:]:
        m = re.match(r'width="([\d.]+)" height="([\d.]+)"', chunk)
        page = Page(float(m.group(1)), float(m.group(2)))
        for line in re.findall(r"<line (.*?)</line>", chunk, re.S):
            box = [float(v) for v in re.findall(r'[xy]M(?:in|ax)="([\d.]+)"', line)[:4]]
            words = [html.unescape(w) for w in re.findall(r">([^<]*)</word>", line)]
            page.lines.append((" ".join(words), box[0], box[1], box[2], box[3]))
        page.lines.sort(key=lambda l: l[2])
        pages.append(page)
    return pages


def pdfinfo(path):
    out = subprocess.run(["pdfinfo", path], check=True, capture_output=True, text=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", out, re.M).group(1))
    size = re.search(r"^Page size:\s+(.*)$", out, re.M).group(1)
    return pages, size


def text_lines(pages):
    return [l[0] for page in pages for l in page.lines]


class PageTest(ViewTest):
    def write(self, name, pars):
        with open(self.path(name), "w") as f:
            f.write("\n".join(pars) + "\n")
        return self.path(name)

    def layout_lines(self, pars, width):
        """The lines of the text laid out at width without pages: one tall
        page per group of paragraphs (a layout breaks each paragraph
        alone, so the groups' lines are the whole text's)."""
        lines = []
        for start in range(0, len(pars), 150):
            src = self.write("part.txt", pars[start:start + 150])
            self.view_ok("-q", "--margin", "0", "--width", str(width), "-o", "part.pdf", src)
            lines += text_lines(pdf_pages(self.path("part.pdf")))
        return lines

    def page_ink_boxes(self, path, pages, dpi=36):
        """The ink box of each of the given pages, in points."""
        boxes = {}
        for p in pages:
            base = self.path("ink")
            subprocess.run(["pdftoppm", "-png", "-r", str(dpi), "-f", str(p), "-l", str(p),
                            "-singlefile", path, base], check=True, capture_output=True)
            box = read_png(base + ".png").ink_box(is_not_white)
            boxes[p] = tuple(v * 72.0 / dpi for v in box) if box else None
        return boxes


class Flow(PageTest):
    """A text of one page, one of three and one megabyte, at A4 and Letter."""

    TEXTS = [
        ("one page", lambda: paragraphs(6, 1), 1),
        ("three pages", lambda: paragraphs(20, 2), 3),
        ("one megabyte", megabyte_text, None),
    ]

    def test_sizes_counts_text_order_and_margins(self):
        for text_name, make, expected_pages in self.TEXTS:
            pars = make()
            src = self.write("in.txt", pars)
            for size_name, arg, (width, height), info_name in SIZES:
                with self.subTest(text=text_name, size=size_name):
                    self.view_ok("-q", "--page-size", arg, "-o", "out.pdf", src)
                    out = self.path("out.pdf")
                    count, size = pdfinfo(out)
                    self.assertRegex(size, r"^%g x %g pts \(%s\)" % (
                        round(width, 3), round(height, 3), info_name))
                    if expected_pages:
                        self.assertEqual(count, expected_pages)

                    # Every line of the layout once, in order, across the pages.
                    pages = pdf_pages(out)
                    self.assertEqual(len(pages), count)
                    room = int(width - 2 * MARGIN)
                    self.assertEqual(text_lines(pages), self.layout_lines(pars, room))

                    # The text stays inside the margins and fills the pages it
                    # leaves: a page but the last has no room for its
                    # successor's first line.
                    for n, page in enumerate(pages):
                        self.assertGreaterEqual(min(l[1] for l in page.lines), MARGIN - 0.5)
                        self.assertLessEqual(max(l[3] for l in page.lines),
                                             width - MARGIN + 0.5)
                        self.assertGreaterEqual(page.lines[0][2], MARGIN - 0.5)
                        self.assertLessEqual(page.lines[-1][4], height - MARGIN + 0.5)
                        if n + 1 < len(pages):
                            nxt = pages[n + 1].lines[0]
                            self.assertGreater(page.lines[-1][4] + nxt[4] - nxt[2] + 0.5,
                                               height - MARGIN - 3 * (nxt[4] - nxt[2]))

                    # The ink, as drawn: first, middle and last page.
                    sample = sorted({1, (count + 1) // 2, count})
                    for p, box in self.page_ink_boxes(out, sample).items():
                        x0, y0, x1, y1 = box
                        self.assertGreaterEqual(x0, MARGIN - 2, "page %d" % p)
                        self.assertGreaterEqual(y0, MARGIN - 2, "page %d" % p)
                        self.assertLessEqual(x1, width - MARGIN + 2, "page %d" % p)
                        self.assertLessEqual(y1, height - MARGIN + 2, "page %d" % p)

    def test_the_megabyte_at_a4_in_moderate_time(self):
        src = self.write("in.txt", megabyte_text())
        result = run_view(["-q", "--page-size", "a4", "--page-numbers", "-o", "big.pdf", src],
                          cwd=self.dir, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        count, _ = pdfinfo(self.path("big.pdf"))
        self.assertGreater(count, 200)
        last = pdf_pages(self.path("big.pdf"), count, count)[0]
        self.assertRegex(last.lines[-1][0], r"^%d ?/ ?%d$" % (count, count))


def page_streams(path):
    """The decompressed streams of a PDF: its pages' drawing and fonts."""
    with open(path, "rb") as f:
        data = f.read()
    return [zlib.decompress(s) for s in re.findall(rb"stream\r?\n(.*?)endstream", data, re.S)
            if s[:1] == b"x"]


class Parts(PageTest):
    """A long plain text is laid out in parts of whole paragraphs while the
    pages before them are written: the pages must be those of the text laid
    out whole, as it is under --markup (the text has no markup)."""

    def test_parts_give_the_pages_of_one_layout(self):
        pars = paragraphs(1600, 7)
        # Part ends at line feeds of every kind: CR LF, blank paragraphs,
        # a text ending in a line feed or not.
        texts = [
            ("lf", "\n".join(pars) + "\n"),
            ("crlf", "\r\n".join(pars)),
            ("blank", "\n\n".join(pars) + "\n\n"),
        ]
        options = [
            ["--page-size", "a4"],
            ["--page-size", "letter", "--header", "--justify", "--rtl"],
        ]
        for name, text in texts:
            src = self.path(name + ".txt")
            with open(src, "w", newline="") as f:
                f.write(text)
            self.assertGreater(len(text), 3 * 64 * 1024)
            for opts in options:
                with self.subTest(text=name, options=opts):
                    self.view_ok("-q", *opts, "-o", "parts.pdf", src)
                    self.view_ok("-q", "--markup", *opts, "-o", "whole.pdf", src)
                    parts, whole = self.path("parts.pdf"), self.path("whole.pdf")
                    self.assertEqual(pdfinfo(parts), pdfinfo(whole))
                    self.assertGreater(pdfinfo(parts)[0], 40)
                    self.assertEqual(page_streams(parts), page_streams(whole))
                    self.assertEqual(text_lines(pdf_pages(parts)), text_lines(pdf_pages(whole)))


class Decorations(PageTest):
    def test_page_numbers_and_header_on_every_page(self):
        src = self.write("in.txt", paragraphs(20, 2))
        for size_name, arg, (width, height), _ in SIZES:
            with self.subTest(size=size_name):
                self.view_ok("-q", "--page-size", arg, "--page-numbers", "--header", "-o",
                             "out.pdf", src)
                pages = pdf_pages(self.path("out.pdf"))
                self.assertEqual(len(pages), 3)
                for n, page in enumerate(pages, 1):
                    header, number = page.lines[0], page.lines[-1]
                    self.assertTrue(header[0].startswith("VeltoCairo:"), header)
                    self.assertGreaterEqual(header[2], MARGIN - 0.5)
                    self.assertRegex(number[0], r"^%d ?/ ?3$" % n)
                    # Centred in the bottom margin.
                    self.assertAlmostEqual((number[1] + number[3]) / 2, width / 2, delta=1.5)
                    self.assertGreater(number[2], height - MARGIN)
                    self.assertLess(number[4], height)
                    self.assertLessEqual(page.lines[-2][4], height - MARGIN + 0.5)

    def test_a_waterfall_flows_over_pages(self):
        self.view_ok("-q", "--waterfall", "--page-size", "400x300", "--page-numbers", "-t",
                     "Fall", "-o", "out.pdf")
        out = self.path("out.pdf")
        count, _ = pdfinfo(out)
        pages = pdf_pages(out)
        body = [l[0] for page in pages for l in page.lines[:-1]]
        self.assertGreater(count, 1)
        self.assertEqual(body, ["Fall"] * 11)
        heights = [l[4] - l[2] for page in pages for l in page.lines[:-1]]
        self.assertEqual(heights, sorted(heights))
        for p, (x0, y0, x1, y1) in self.page_ink_boxes(out, range(1, count + 1)).items():
            self.assertGreaterEqual(y0, MARGIN - 2)
            self.assertLessEqual(x1, 400 - MARGIN + 2)


class WidowsAndOrphans(PageTest):
    """Single-line paragraphs fill a page of K lines up to a paragraph of
    several lines; one word a line (--width) makes the lines countable."""

    PAGE = ["--page-size", "200x220", "--margin", "20", "--width", "60",
            "--font", "DejaVu Sans 10"]

    def flow(self, singles, length):
        pars = ["s%d" % i for i in range(singles)]
        pars.append(" ".join("word%02d" % i for i in range(length)))
        pars += ["t%d" % i for i in range(3)]
        src = self.write("in.txt", pars)
        self.view_ok("-q", *self.PAGE, "-o", "out.pdf", src)
        return [[l[0] for l in page.lines] for page in pdf_pages(self.path("out.pdf"))]

    def test_rows(self):
        k = len(self.flow(60, 1)[0])
        self.assertGreater(k, 6)
        rows = [
            # singles, lines of the paragraph, lines on page 1, first line of page 2
            ("orphan: the first line goes over", k - 1, 5, k - 1, "word00"),
            ("widow: a second line goes over", k - 4, 5, k - 1, "word03"),
            ("two lines at the foot stay", k - 2, 5, k, "word02"),
            ("two lines at the head stay", k - 3, 5, k, "word03"),
            ("four lines are a paragraph too", k - 1, 4, k - 1, "word00"),
            ("widow of four lines", k - 3, 4, k - 1, "word02"),
            ("three lines may part", k - 1, 3, k, "word01"),
            ("three lines may leave one at the head", k - 2, 3, k, "word02"),
            ("a paragraph that fits", k - 5, 5, k, "t0"),
        ]
        for note, singles, length, on_first, head in rows:
            with self.subTest(note):
                pages = self.flow(singles, length)
                self.assertEqual(len(pages[0]), on_first)
                self.assertEqual(pages[1][0], head)
                flat = [l for page in pages for l in page]
                self.assertEqual(len(flat), singles + length + 3)


CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "corpus",
                      "en.txt")
OTHER_SCRIPTS = ["שלום עולם ספר", "مرحبا بالعالم كتاب", "日本語の文章", "ภาษาไทยง่าย"]


def sectioned_text(seed, markup=False, mixed=False):
    """Sections of a heading and paragraphs of one to many lines, each
    paragraph's first word a tag Pn, so that its lines can be told from a
    PDF's text."""
    with open(CORPUS, encoding="utf-8") as f:
        words = f.read().split()
    rnd = random.Random(seed)
    pars = []
    for section in range(40):
        heading = "P%d Section %d %s" % (len(pars), section, rnd.choice(words).strip(".,"))
        pars.append("<b><big>%s</big></b>" % heading if markup else heading)
        for _ in range(rnd.randint(1, 4)):
            n = rnd.choice([14, 22, 30, 40, 90, 160])
            start = rnd.randrange(len(words) - n)
            body = words[start:start + n]
            if mixed:
                for _ in range(n // 12):
                    body.insert(rnd.randrange(len(body)), rnd.choice(OTHER_SCRIPTS))
            text = " ".join(body)
            if markup:
                text = text.replace("&", "&amp;").replace("<", "&lt;")
            pars.append("P%d %s" % (len(pars), text))
    return pars


def page_paragraphs(pages):
    """Per page, the paragraph number of each of its lines."""
    out, current = [], None
    for page in pages:
        numbers = []
        for text, *_ in page.lines:
            m = re.match(r"P(\d+)\b", text)
            if m:
                current = int(m.group(1))
            numbers.append(current)
        out.append(numbers)
    return out


class KeepTogether(PageTest):
    """What belongs together stays on one page: a heading with the first
    two lines of its text, paragraphs of two or three lines whole, and a
    page does not end inside a hyphenated word where its break could move
    back a line."""

    def test_fixtures(self):
        # Filler paragraphs of five lines (one word a line) up to the
        # paragraphs of a row; k lines fit on a page.
        page = ["--page-size", "200x220", "--margin", "20", "--width", "60",
                "--font", "DejaVu Sans 10"]

        def flow(pars):
            src = self.write("in.txt", pars)
            self.view_ok("-q", *page, "-o", "out.pdf", src)
            return [[l[0] for l in p.lines] for p in pdf_pages(self.path("out.pdf"))]

        k = len(flow(["s%d" % i for i in range(60)])[0])

        def fillers(lines):
            """Paragraphs of four and five lines, lines in all."""
            fives = next(f for f in range(lines // 5, -1, -1) if (lines - 5 * f) % 4 == 0)
            sizes = [5] * fives + [4] * ((lines - 5 * fives) // 4)
            return [para("f%02d" % i, n) for i, n in enumerate(sizes)]

        def para(tag, n):
            return " ".join("%sw%02d" % (tag, i) for i in range(n))

        rows = [
            # name, paragraphs, lines on page 1, first line of page 2
            ("a heading at the foot goes over", fillers(k - 1) + ["head", para("w", 6)],
             k - 1, "head"),
            ("a heading with one line goes over", fillers(k - 2) + ["head", para("w", 6)],
             k - 2, "head"),
            ("a heading with two lines stays", fillers(k - 3) + ["head", para("w", 6)],
             k, "ww02"),
            ("two lines stay whole", fillers(k - 1) + [para("w", 2)], k - 1, "ww00"),
            ("three lines stay whole", fillers(k - 2) + [para("w", 3)], k - 2, "ww00"),
            ("three lines that fit", fillers(k - 3) + [para("w", 3)], k, "end0"),
            ("a chain of headings longer than a page breaks at its last place",
             ["h%d" % i for i in range(k + 3)] + [para("w", 6)], k, "h%d" % k),
        ]
        for name, pars, on_first, head in rows:
            with self.subTest(name):
                pages = flow(pars + ["end0", "end1"])
                self.assertEqual(len(pages[0]), on_first)
                self.assertEqual(pages[1][0], head)

    def test_texts_over_pages(self):
        texts = [
            ("plain", sectioned_text(1), []),
            ("markup", sectioned_text(2, markup=True), ["--markup"]),
            ("mixed scripts", sectioned_text(3, mixed=True), []),
        ]
        for text_name, pars, opts in texts:
            src = self.write("in.txt", pars)
            for size_name, arg, _, _ in SIZES:
                with self.subTest(text=text_name, size=size_name):
                    self.view_ok("-q", *opts, "--page-size", arg, "--font", "DejaVu Serif 11",
                                 "--hyphens", "auto", "--language", "en-us", "-o", "out.pdf",
                                 src)
                    pages = pdf_pages(self.path("out.pdf"))
                    numbers = page_paragraphs(pages)
                    flat = [n for page in numbers for n in page]
                    self.assertEqual(sorted(set(flat)), list(range(len(pars))))
                    lengths = {n: flat.count(n) for n in set(flat)}
                    self.assertGreater(len(pages), 4)
                    at_foot = 0
                    for p in range(len(pages) - 1):
                        foot, head = numbers[p][-1], numbers[p + 1][0]
                        foot_text = pages[p].lines[-1][0]
                        self.assertNotEqual(lengths[foot], 1, "a heading ends page %d" % (p + 1))
                        if foot == head:
                            self.assertGreater(lengths[foot], 3,
                                               "a short paragraph split on page %d" % (p + 1))
                            self.assertGreater(numbers[p].count(foot), 1, "an orphan")
                            self.assertGreater(numbers[p + 1].count(foot), 1, "a widow")
                        if foot_text.endswith(("-", "\u2010")):
                            at_foot += 1
                            before = pages[p].lines[-2][0]
                            # Moving back a line would leave an orphan or
                            # end in a hyphen again.
                            self.assertTrue(before.endswith(("-", "\u2010")) or
                                            numbers[p].count(foot) <= 2,
                                            "page %d ends in a hyphenated word" % (p + 1))


class PostScript(PageTest):
    def test_pages_and_their_boxes(self):
        src = self.write("in.txt", paragraphs(20, 2))
        for size_name, arg, (width, height), _ in SIZES:
            with self.subTest(size=size_name):
                self.view_ok("-q", "--page-size", arg, "--page-numbers", "-o", "out.ps", src)
                with open(self.path("out.ps"), "rb") as f:
                    ps = f.read().decode("latin-1")
                self.assertEqual(len(re.findall(r"^%%Page: ", ps, re.M)), 3)
                self.assertRegex(ps, r"%%%%DocumentMedia: \S+ %d %d" % (round(width),
                                                                         round(height)))
                bbox = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                       "-sDEVICE=bbox", self.path("out.ps")],
                                      capture_output=True, text=True).stderr
                boxes = [tuple(float(v) for v in m) for m in re.findall(
                    r"^%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)", bbox, re.M)]
                self.assertEqual(len(boxes), 3)
                for x0, y0, x1, y1 in boxes:
                    # PostScript counts up from the foot; the page number
                    # lies in the bottom margin.
                    self.assertGreaterEqual(x0, MARGIN - 1)
                    self.assertLessEqual(x1, width - MARGIN + 1)
                    self.assertGreater(y0, 0)
                    self.assertLessEqual(y1, height - MARGIN + 1)


class Refusals(PageTest):
    def test_bad_input(self):
        V = "velto-view: "
        size = V + "Argument for --page-size must be a3, a4, a5, letter, legal or WIDTHxHEIGHT"
        side = V + "Argument for --page-size must give each side from 1 to 14400 points"
        kind = V + "--page-size writes PDF or PostScript only"
        rows = [
            (["--page-size", "b4"], "out.pdf", size),
            (["--page-size", "210x297cm"], "out.pdf", size),
            (["--page-size", "210"], "out.pdf", size),
            (["--page-size", "x297"], "out.pdf", size),
            (["--page-size", ""], "out.pdf", size),
            (["--page-size", "0x297"], "out.pdf", side),
            (["--page-size", "210x0mm"], "out.pdf", side),
            (["--page-size", "-210x297"], "out.pdf", side),
            (["--page-size", "100x20000"], "out.pdf", side),
            (["--page-size", "a4", "--margin", "300"], "out.pdf",
             V + "--margin leaves no room for text on a page of 595.28 x 841.89 points"),
            (["--page-size", "a5", "--margin", "20 210"], "out.pdf", V + "--margin leaves no room"),
            (["--page-size", "100x100", "--margin", "45", "--header"], "out.pdf",
             V + "--margin and --header leave no room"),
            (["--page-size", "a4", "--margin", "-5"], "out.pdf",
             V + "--margin must not be negative with --page-size"),
            (["--page-size", "a4", "--margin", "54 54 4 54", "--page-numbers"], "out.pdf",
             V + "--page-numbers needs a bottom margin of at least"),
            (["--page-size", "a4", "--width", "500"], "out.pdf",
             V + "--width 500 is wider than the room between the page margins (487 points)"),
            (["--page-size", "a4"], "out.png", kind),
            (["--page-size", "a4"], "out.svg", kind),
            (["--page-size", "a4"], "out.eps", kind),
            (["--page-size", "a4", "--backend", "ft2"], "out.pdf",
             V + "--page-size needs the cairo backend"),
            (["--page-size", "a4", "--rotate", "90"], "out.pdf", V + "--rotate cannot be used"),
            (["--page-size", "a4", "--gravity", "east"], "out.pdf",
             V + "--gravity other than south cannot be used with --page-size"),
            (["--page-size", "a4", "-n", "2"], "out.pdf", V + "--runs cannot be used"),
            (["--page-numbers"], "out.pdf", V + "--page-numbers needs --page-size"),
            (["--page-size", "a4", "--font", "Sans 900"], "out.pdf",
             V + "A line of the text is taller than the room on the page"),
        ]
        for args, out, message in rows:
            with self.subTest(args=args, out=out):
                result = run_view(["-q"] + args + ["-o", out, "-t", "some text"], cwd=self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.startswith(message), result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(os.listdir(self.dir), [])

    def test_display_is_refused(self):
        result = run_view(["--page-size", "a4", "-o", "out.pdf", "-t", "x"], cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"--page-size .*-q")
        self.assertEqual(os.listdir(self.dir), [])

    def test_a_page_too_tall_suggests_pages(self):
        src = self.write("in.txt", paragraphs(400, 3))
        for out in ("out.pdf", "out.ps"):
            with self.subTest(out=out):
                result = run_view(["-q", "--width", "400", "-o", out, src], cwd=self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertRegex(result.stderr, r"^velto-view: Cannot create a page of 420 x "
                                 r"\d+ points \(each side must be 1 to 32767\): write a long "
                                 r"text as pages with --page-size\n$")
                self.assertEqual(os.listdir(self.dir), ["in.txt"])


if __name__ == "__main__":
    unittest.main()
