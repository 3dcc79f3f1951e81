# SPDX-License-Identifier: MIT
"""Shared helpers of the cairo backend's program tests: running the built
velto-view, decoding PNG files, rasterising vector files and comparing
pictures with a tolerance."""

import os
import struct
import subprocess
import tempfile
import unittest
import zlib

BIN = os.environ.get("VELTO_BIN", "")
VIEW = os.path.join(BIN, "velto-view")
HERE = os.path.dirname(os.path.abspath(__file__))
REF_DIR = os.path.join(HERE, "ref")
# Set to 1 to write missing reference images (look at them before keeping them).
MAKE_REFS = os.environ.get("VELTO_MAKE_REFS") == "1"


def run_view(args, cwd=None, timeout=60):
    """Runs velto-view with args; returns the finished process (text output)."""
    return subprocess.run([VIEW] + list(args), cwd=cwd, capture_output=True, text=True,
                          timeout=timeout)


class Image:
    """An 8-bit RGBA picture: pixels is a bytes object, 4 per pixel, row by row."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        i = 4 * (y * self.width + x)
        return tuple(self.pixels[i:i + 4])

    def ink_box(self, is_ink):
        """(x0, y0, x1, y1) bounding the pixels for which is_ink(rgba) holds, or None."""
        xs, ys = [], []
        for y in range(self.height):
            row = self.pixels[4 * y * self.width:4 * (y + 1) * self.width]
            for x in range(self.width):
                if is_ink(tuple(row[4 * x:4 * x + 4])):
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def count(self, predicate):
        p = self.pixels
        return sum(1 for i in range(0, len(p), 4) if predicate(tuple(p[i:i + 4])))

    def dark_centroid(self, x0, x1):
        """Mean y of the dark pixels in the columns x0 <= x < x1."""
        total = n = 0
        for y in range(self.height):
            for x in range(x0, x1):
                if is_dark(self.at(x, y)):
                    total += y
                    n += 1
        return total / n if n else None


def is_dark(rgba):
    r, g, b, a = rgba
    return a > 128 and r + g + b < 3 * 128


def is_not_white(rgba):
    r, g, b, a = rgba
    return a > 0 and (r < 250 or g < 250 or b < 250)


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    out = bytearray(height * stride)
    pos = 0
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return out


def read_png(path):
    """Decodes an 8-bit, non-interlaced grey, RGB, grey+alpha or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or interlace or channels is None:
        raise ValueError("%s: unsupported PNG kind" % path)
    raw = _unfilter(zlib.decompress(idat), width, height, channels)
    rgba = bytearray(width * height * 4)
    for i in range(width * height):
        px = raw[i * channels:(i + 1) * channels]
        if channels == 1:
            v = (px[0], px[0], px[0], 255)
        elif channels == 2:
            v = (px[0], px[0], px[0], px[1])
        elif channels == 3:
            v = (px[0], px[1], px[2], 255)
        else:
            v = tuple(px)
        rgba[4 * i:4 * i + 4] = bytes(v)
    return Image(width, height, bytes(rgba))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def on_white(rgba):
    """The colour seen when rgba is put over white."""
    r, g, b, a = rgba
    return tuple(round((c * a + 255 * (255 - a)) / 255) for c in (r, g, b)) + (255,)


def difference(a, b, threshold=64):
    """Fraction of pixels whose colours over white differ by more than
    threshold in some channel; the sizes must be equal."""
    if (a.width, a.height) != (b.width, b.height):
        return 1.0
    n = a.width * a.height
    bad = 0
    pa, pb = a.pixels, b.pixels
    for i in range(0, 4 * n, 4):
        if pa[i:i + 4] == pb[i:i + 4]:
            continue
        ca, cb = on_white(tuple(pa[i:i + 4])), on_white(tuple(pb[i:i + 4]))
        if max(abs(x - y) for x, y in zip(ca, cb)) > threshold:
            bad += 1
    return bad / n if n else 0.0


def rasterise(path, out_png, transparent=False):
    """Turns a PDF, PS or EPS file into a PNG at 72 dpi (one device unit per point)."""
    ext = os.path.splitext(path)[1].lower()
    if ext == ".pdf":
        base = out_png[:-4]
        args = ["pdftocairo", "-png", "-r", "72", "-singlefile"]
        if transparent:
            args.append("-transp")
        subprocess.run(args + [path, base], check=True, capture_output=True)
    else:
        args = ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
                "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-dEPSCrop",
                "-sOutputFile=" + out_png, path]
        subprocess.run(args, check=True, capture_output=True)
    return read_png(out_png)


class ViewTest(unittest.TestCase):
    """A test case with its own scratch directory."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def view_ok(self, *args):
        """Runs velto-view in the scratch directory and expects success."""
        result = run_view(args, cwd=self.dir)
        self.assertEqual(result.returncode, 0, "velto-view %s: %s" % (args, result.stderr))
        return result

    def render(self, name, *args):
        """Renders through the image provider into name; returns the picture."""
        self.view_ok("-q", "-o", name, *args)
        return read_png(self.path(name))

    def assert_matches_ref(self, image, ref_name, tolerance=0.01, own_png=None):
        ref = os.path.join(REF_DIR, ref_name)
        if not os.path.exists(ref):
            if MAKE_REFS and own_png:
                with open(own_png, "rb") as src, open(ref, "wb") as dst:
                    dst.write(src.read())
                return
            self.fail("missing reference image %s" % ref)
        expected = read_png(ref)
        self.assertEqual((image.width, image.height), (expected.width, expected.height),
                         "size differs from %s" % ref_name)
        self.assertLessEqual(difference(image, expected), tolerance,
                             "picture differs from %s" % ref_name)
