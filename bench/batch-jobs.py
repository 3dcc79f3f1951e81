#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes label jobs for the batch benchmarks: texts of 1 to 40
characters, five fonts, sizes 8 to 48 points, PNG outputs; the same
labels as a job file for velto-view --batch and as NUL-separated
argument groups (6 each) for xargs -0 -n 6 with one velto-view per label.

    batch-jobs.py COUNT JOBS_FILE ARGS_FILE BATCH_OUT_DIR XARGS_OUT_DIR [NAMES]

NAMES (default COUNT) bounds the distinct output names: label i writes
out/(i % NAMES).png, so a long run does not fill the disk.
"""
import json
import random
import sys

FONTS = ["DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Noto Sans", "Noto Serif"]
CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-:/#"


def main(count, jobs_path, args_path, batch_dir, xargs_dir, names=None):
    count = int(count)
    names = int(names) if names else count
    rng = random.Random(2027)
    with open(jobs_path, "w", encoding="utf-8") as jobs, open(args_path, "wb") as args:
        for i in range(count):
            text = "".join(rng.choice(CHARS) for _ in range(rng.randint(1, 40))).strip() or "x"
            font = "%s %d" % (rng.choice(FONTS), rng.randint(8, 48))
            name = "%06d.png" % (i % names)
            jobs.write(json.dumps({"text": text, "font": font,
                                   "output": "%s/%s" % (batch_dir, name)}) + "\n")
            for a in ["-q", "-o", "%s/%s" % (xargs_dir, name), "--font=" + font, "-t", text]:
                args.write(a.encode("utf-8") + b"\0")


if __name__ == "__main__":
    main(*sys.argv[1:])
