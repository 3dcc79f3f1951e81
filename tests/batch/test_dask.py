# SPDX-License-Identifier: MIT
"""examples/batch-dask.py on a local Dask cluster of two worker processes
against one velto-view --batch run: the same PNG files, byte for byte,
and the same reports, sorted by line."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

BIN = os.environ.get("VELTO_BIN", "")
VIEW = os.path.join(BIN, "velto-view")
EXAMPLE = os.path.join(os.environ.get("VELTO_SOURCE_DIR", ""), "examples", "batch-dask.py")

FONTS = ["Sans", "Serif", "Sans Bold", "Serif Italic", "Monospace"]


def jobs():
    lines = []
    for i in range(23):
        lines.append(json.dumps({"text": "Label %d %s" % (i, "x" * (i % 7)),
                                 "font": "%s %d" % (FONTS[i % 5], 8 + 3 * i % 40),
                                 "output": "label%02d.png" % i}))
    lines[4] = "not json"
    lines[9] = json.dumps({"text": "no such key", "output": "bad.png", "wibble": 1})
    lines[15] = ""
    return "\n".join(lines) + "\n"


class DaskBatch(unittest.TestCase):
    def test_same_files_and_reports_as_one_batch(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "jobs.jsonl")
            with open(path, "w", encoding="utf-8") as f:
                f.write(jobs())
            one, spread = os.path.join(tmp, "one"), os.path.join(tmp, "spread")
            os.mkdir(one)
            os.mkdir(spread)
            options = ["--margin=3", "--background=#fffff0"]

            single = subprocess.run([VIEW, "--batch", path, "-q"] + options, cwd=one,
                                    capture_output=True, text=True, timeout=120)
            self.assertEqual(single.returncode, 1, single.stderr)
            dask = subprocess.run(
                ["/usr/bin/python3", EXAMPLE, path, "--folder", spread, "--local-workers", "2",
                 "--partitions", "5", "--threads", "2", "--velto-view", VIEW, "--"] + options,
                capture_output=True, text=True, timeout=240)
            self.assertEqual(dask.returncode, 1, dask.stderr[-3000:])

            def by_line(text):
                return sorted(text.splitlines(), key=lambda r: json.loads(r)["line"])

            self.assertEqual(dask.stdout.splitlines(), by_line(single.stdout))
            self.assertEqual(len(dask.stdout.splitlines()), 22)
            self.assertEqual(sorted(os.listdir(spread)), sorted(os.listdir(one)))
            self.assertEqual(len(os.listdir(one)), 20)
            for name in os.listdir(one):
                with open(os.path.join(one, name), "rb") as a, \
                        open(os.path.join(spread, name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)


if __name__ == "__main__":
    unittest.main()
