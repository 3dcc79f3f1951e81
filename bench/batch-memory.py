#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Feeds a job file to velto-view --batch=- and prints its resident
memory (VmRSS) when the given numbers of reports have come, with the
batch still running: its standard input stays open until the last.

    batch-memory.py VELTO_VIEW JOBS_FILE COUNT...
"""
import subprocess
import sys
import threading
import time


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main(view, jobs, *counts):
    counts = sorted(int(c) for c in counts)
    proc = subprocess.Popen([view, "--batch=-", "--jobs=8", "-q"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE)
    lines = open(jobs, "rb").read().splitlines(keepends=True)

    def feed():
        for line in lines:
            proc.stdin.write(line)
        proc.stdin.flush()

    feeder = threading.Thread(target=feed)
    feeder.start()
    start = time.monotonic()
    done = failed = 0
    for report in proc.stdout:
        done += 1
        failed += b'"ok":false' in report
        if counts and done == counts[0]:
            print("  after %7d jobs: RSS %6.1f MiB  (%.1f s)" % (
                done, rss_kib(proc.pid) / 1024.0, time.monotonic() - start), flush=True)
            counts.pop(0)
        if done == len(lines):
            break
    feeder.join()
    proc.stdin.close()
    proc.wait()
    print("  %d jobs, %d failed, status %d" % (done, failed, proc.returncode))


if __name__ == "__main__":
    main(*sys.argv[1:])
