#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The threads programs of the cairo binding under ThreadSanitizer without
its libcairo deadlock suppression: every lock-order report must be
cairo's own (each lock of the cycle taken inside libcairo), so that no
cycle runs through a lock of ours.  The suppression stays for the plain
runs because TSAN matches it against every frame of a report.

usage: lock-order.py SUPPRESSIONS PROGRAM..."""
import os
import re
import subprocess
import sys
import tempfile

ACQUIRED = re.compile(r"^\s+Mutex \S+ (acquired here while holding|previously acquired)")


def own_acquisitions(report):
    """The frames that took a lock of the cycle outside libcairo."""
    lines = report.splitlines()
    bad = []
    for i, line in enumerate(lines):
        if not ACQUIRED.match(line):
            continue
        # Frame #0 is the pthread interceptor, #1 the code that locked.
        frames = [l for l in lines[i + 1:i + 4] if l.strip().startswith("#1 ")]
        if not frames or "libcairo.so.2" not in frames[0]:
            bad.append(frames[0].strip() if frames else line.strip())
    return bad


def main():
    supp, programs = sys.argv[1], sys.argv[2:]
    with open(supp) as f:
        kept = [l for l in f if not l.startswith("deadlock:")]
    failed = False
    with tempfile.NamedTemporaryFile("w", suffix=".supp", delete=False) as f:
        f.writelines(kept)
        own_supp = f.name
    try:
        for program in programs:
            env = dict(os.environ)
            env["TSAN_OPTIONS"] = ("halt_on_error=0 exitcode=0 second_deadlock_stack=1 "
                                   "suppressions=" + own_supp)
            r = subprocess.run([program], env=env, capture_output=True, text=True)
            name = os.path.basename(program)
            if r.returncode != 0:
                print("%s failed (%d):\n%s%s" % (name, r.returncode, r.stdout, r.stderr))
                failed = True
            reports = [b for b in r.stderr.split("==================")
                       if "WARNING: ThreadSanitizer" in b]
            cairo_only = 0
            for report in reports:
                bad = own_acquisitions(report) if "lock-order-inversion" in report else ["-"]
                if bad:
                    print("%s: a report that is not cairo's own:\n%s" % (name, report))
                    failed = True
                else:
                    cairo_only += 1
            print("%s: %d reports, all lock-order cycles inside libcairo" % (name, cairo_only))
    finally:
        os.unlink(own_supp)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
