# SPDX-License-Identifier: MIT
"""Shared helpers of the robustness tests: run the real programs on bad
input and check that each run ends cleanly.

A clean end is a normal exit (no signal), no report of AddressSanitizer or
UndefinedBehaviorSanitizer, no GLib critical (bad input that crossed into
the library unchecked), and no output file left behind by a failure.
"""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

BIN = os.environ.get("VELTO_BIN", "")
VIEW = os.path.join(BIN, "velto-view")
QUERYMODULES = os.path.join(BIN, "velto-querymodules")

# Generous, against hangs only: no case is expected to come near it.
TIMEOUT = 300

SANITIZER_MARKS = (b"ERROR: AddressSanitizer", b"runtime error:", b"ERROR: LeakSanitizer",
                   b"SUMMARY: UndefinedBehaviorSanitizer")
GLIB_MARKS = (b"-CRITICAL **", b"CRITICAL **:")


def png_is_complete(data):
    """A PNG with its signature and its closing IEND chunk."""
    return data.startswith(b"\x89PNG\r\n\x1a\n") and data.endswith(b"IEND\xaeB`\x82")


def pgm_size(data):
    """(width, height) of a complete binary PGM, else None."""
    m = re.match(rb"P5\s+(\d+)\s+(\d+)\s+255\s", data)
    if not m:
        return None
    width, height = int(m.group(1)), int(m.group(2))
    return (width, height) if len(data) - m.end() == width * height else None


def png_size(data):
    return struct.unpack(">II", data[16:24])


CHECKS = {
    "png": png_is_complete,
    "pgm": lambda data: pgm_size(data) is not None,
    "svg": lambda data: data.rstrip().endswith(b"</svg>"),
    "pdf": lambda data: data.rstrip().endswith(b"%%EOF"),
}


class Result:
    def __init__(self, proc):
        self.rc = proc.returncode
        self.stdout = proc.stdout
        self.stderr = proc.stderr


class RobustTestCase(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velto-robust-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def file(self, name, data):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def run_program(self, argv, env=None, **kwargs):
        full_env = dict(os.environ)
        for key, value in (env or {}).items():
            if value is None:
                full_env.pop(key, None)
            else:
                full_env[key] = value
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", subprocess.PIPE)
        proc = subprocess.run(argv, env=full_env, cwd=self.dir,
                              timeout=kwargs.pop("timeout", TIMEOUT), **kwargs)
        return Result(proc)

    def assertClean(self, result):
        """Ended by exit, with no sanitizer report and no GLib critical."""
        self.assertGreaterEqual(result.rc, 0, "killed by signal %d: %r"
                                % (-result.rc, result.stderr[-2000:]))
        for mark in SANITIZER_MARKS + GLIB_MARKS:
            self.assertNotIn(mark, result.stderr, result.stderr[-2000:])

    def assertOutcome(self, result, rc, stderr):
        """stderr: an exact text, a compiled pattern of the whole text, or None (any)."""
        self.assertClean(result)
        err = result.stderr.decode("utf-8", "replace")
        if isinstance(stderr, re.Pattern):
            self.assertRegex(err, stderr)
            self.assertEqual(result.rc, rc, err)
        elif stderr is not None:
            self.assertEqual((result.rc, err), (rc, stderr))
        else:
            self.assertEqual(result.rc, rc, err)

    def assertOutput(self, path, rc, kind):
        """A success leaves a complete file of its kind; a failure leaves none."""
        if rc != 0:
            self.assertFalse(os.path.isfile(path), "a failed run left %s" % path)
            return
        with open(path, "rb") as f:
            data = f.read()
        self.assertTrue(CHECKS[kind](data), "%s is not a complete %s file" % (path, kind))


def main():
    unittest.main(verbosity=2)
