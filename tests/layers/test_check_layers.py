#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tools/check-layers.py on small source trees: each case writes a few
files and names the exit status and the lines it must print.

    test_check_layers.py CHECK_LAYERS_PY
"""
import os
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]

# A tree every case starts from: one file per folder, each including the
# folders below it, and a chain of three layout stages.
CLEAN = {
    "velto-internal.hh": "#include <velto/velto.h>\n",
    "base/units.hh": '#include "velto-internal.hh"\n',
    "base/color.cc": '#include "base/units.hh"\n#include "color-table.hh"\n',
    "markup/markup.cc": '#include "base/units.hh"\n',
    "text/hyphen.hh": '#include "base/units.hh"\n',
    "text/hyphen.cc": '#include "text/hyphen.hh"\n#include "utf8.hh"\n',
    "text/utf8.hh": "",
    "fonts/fonts.hh": '#include "text/hyphen.hh"\n',
    "layout/layout-internal.hh": '#include "fonts/fonts.hh"\n#include "layout/tabs.hh"\n',
    "layout/tabs.hh": '#include "base/units.hh"\n',
    "layout/tabs.cc": '#include "layout/tabs.hh"\n',
    "layout/lines.hh": '#include "layout/layout-internal.hh"\n',
    "layout/lines.cc": '#include "layout/lines.hh"\n',
    "layout/cursor.hh": '#include "layout/layout-internal.hh"\n',
    "layout/cursor.cc": '#include "layout/cursor.hh"\n#include "layout/lines.hh"\n',
    "layout/draw-list.hh": '#include "layout/layout-internal.hh"\n',
    "layout/draw-list.cc": '#include "layout/draw-list.hh"\n#include "layout/cursor.hh"\n',
    "render/render-cairo.cc": '#include "layout/draw-list.hh"\n#include <cairo.h>\n',
}

# (name, files changed or added, exit status, lines that must be printed)
CASES = [
    ("clean tree", {}, 0, []),
    ("base includes layout",
     {"base/color.cc": '#include "base/units.hh"\n#include "layout/lines.hh"\n'}, 1,
     ["base/color.cc:2: includes layout/lines.hh: layout/ lies above base/"]),
    ("text includes fonts", {"text/hyphen.cc": '#include "fonts/fonts.hh"\n'}, 1,
     ["text/hyphen.cc:1: includes fonts/fonts.hh: fonts/ lies above text/"]),
    ("text includes markup", {"text/hyphen.cc": '\n#include "markup/markup.cc"\n'}, 1,
     ["text/hyphen.cc:2: includes markup/markup.cc: text/ and markup/ do not include each other"]),
    ("the top header includes base",
     {"velto-internal.hh": '#include "base/units.hh"\n'}, 1,
     ["velto-internal.hh:1: includes base/units.hh: base/ lies above the top/"]),
    ("layout includes render",
     {"layout/lines.cc": '#include "layout/lines.hh"\n#  include "render/render-cairo.cc"\n'}, 1,
     ["layout/lines.cc:2: includes render/render-cairo.cc: render/ lies above layout/"]),
    ("two stages include each other",
     {"layout/lines.cc": '#include "layout/lines.hh"\n#include "layout/cursor.hh"\n'}, 1,
     ["layout/: the stages cursor, lines include each other: "
      "layout/cursor.cc:2 (cursor -> lines); layout/lines.cc:2 (lines -> cursor)"]),
    ("three stages in a circle, through a header",
     {"layout/lines.hh": '#include "layout/layout-internal.hh"\n#include "layout/draw-list.hh"\n'},
     1,
     ["layout/: the stages cursor, draw-list, lines include each other: "
      "layout/cursor.cc:2 (cursor -> lines); layout/draw-list.cc:2 (draw-list -> cursor); "
      "layout/lines.hh:2 (lines -> draw-list)"]),
    ("the data header and a stage include each other",
     {"layout/tabs.hh": '#include "layout/layout-internal.hh"\n'}, 1,
     ["layout/: the stages layout-internal, tabs include each other: "
      "layout/layout-internal.hh:2 (layout-internal -> tabs); layout/tabs.hh:1 (tabs -> layout-internal)"]),
    ("a folder without a layer", {"extra/x.cc": '#include "base/units.hh"\n'}, 1,
     ["extra/x.cc:1: includes base/units.hh: folder 'extra' has no layer"]),
]


def run(name, changes, status, expected):
    with tempfile.TemporaryDirectory() as src:
        for rel, text in {**CLEAN, **changes}.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, src], capture_output=True, text=True)
    got = done.stdout.splitlines()
    problems = []
    if done.returncode != status:
        problems.append(f"exit status {done.returncode}, expected {status}")
    if got != expected:
        problems.append("printed:\n  " + "\n  ".join(got) + "\nexpected:\n  " + "\n  ".join(expected))
    if done.stderr:
        problems.append("standard error: " + done.stderr)
    for p in problems:
        print(f"{name}: {p}")
    return not problems


def main():
    ok = all([run(*case) for case in CASES])
    bad = subprocess.run([sys.executable, CHECKER, "/nonexistent-folder"], capture_output=True,
                         text=True)
    if bad.returncode != 1 or "not a folder" not in bad.stderr:
        print(f"a missing folder: exit status {bad.returncode}, {bad.stderr!r}")
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
