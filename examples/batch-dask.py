#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Renders a velto-view job file (JSON Lines, as for velto-view --batch)
on a Dask distributed cluster.

The job file is cut into partitions of consecutive lines; each partition
is one Dask task, which runs `velto-view --batch=-` on the worker with the
partition on its standard input and the shared folder as its working
folder, so relative outputs land there.  The reports come back with the
line numbers of the whole file and are printed sorted by line, as one
velto-view --batch run would print them (in its own order); the exit
status is 0 when every job succeeded, else 1.

    # a local cluster of two worker processes on this machine
    batch-dask.py jobs.jsonl --folder /srv/labels --local-workers 2

    # a running cluster: every worker needs velto-view, the fonts and the folder
    batch-dask.py jobs.jsonl --folder /mnt/shared/labels \\
        --scheduler tcp://scheduler.example:8786 -- --font "Sans 12"

Options after "--" go to every velto-view run (the batch's defaults).
"""

import argparse
import json
import os
import re
import subprocess
import sys

from dask.distributed import Client, LocalCluster

REPORT_LINE = re.compile(r'^\{"line":(\d+),')


def read_partitions(path, count):
    """The file's lines cut into at most count runs of consecutive lines:
    (first line number, text) pairs."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    count = max(1, min(count, len(lines)))
    size = -(-len(lines) // count) if lines else 0
    return [(start + 1, "".join(lines[start:start + size]))
            for start in range(0, len(lines), size)] if lines else []


def render_partition(first_line, text, velto_view, options, folder, jobs):
    """Runs on a worker: renders the partition's jobs; returns their report
    lines, numbered as in the whole file.  A batch that cannot start (a bad
    option, a font file that cannot be read) raises, with its message."""
    command = [velto_view, "--batch=-", "-q"] + list(options)
    if jobs:
        command.append("--jobs=%d" % jobs)
    proc = subprocess.run(command, input=text.encode("utf-8"), cwd=folder,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reports = []
    for line in proc.stdout.decode("utf-8").splitlines():
        match = REPORT_LINE.match(line)
        if not match:
            raise RuntimeError("unexpected output of velto-view: %r" % line)
        number = int(match.group(1)) + first_line - 1
        reports.append((number, '{"line":%d,' % number + line[match.end():]))
    if proc.returncode not in (0, 1) or (proc.returncode == 1 and not reports and text.strip()):
        raise RuntimeError(proc.stderr.decode("utf-8", "replace").strip() or
                           "velto-view ended with status %d" % proc.returncode)
    return reports


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog="Options after -- go to every velto-view run.")
    parser.add_argument("jobs", help="the job file (JSON Lines)")
    parser.add_argument("--folder", default=".",
                        help="the folder, shared by all workers, that relative outputs go to")
    parser.add_argument("--scheduler", help="the address of a running Dask scheduler")
    parser.add_argument("--local-workers", type=int, default=2,
                        help="without --scheduler: worker processes of a local cluster")
    parser.add_argument("--partitions", type=int, default=0,
                        help="tasks the file is cut into (default: four per worker)")
    parser.add_argument("--threads", type=int, default=0,
                        help="velto-view --jobs on each worker (default: its cores)")
    parser.add_argument("--velto-view", default="velto-view",
                        help="the velto-view program on the workers")
    options = []
    if "--" in argv:
        options = argv[argv.index("--") + 1:]
        argv = argv[:argv.index("--")]
    args = parser.parse_args(argv)

    folder = os.path.abspath(args.folder)
    if args.scheduler:
        cluster = None
        client = Client(args.scheduler)
    else:
        # Worker processes on this machine, reached on the loopback only.
        cluster = LocalCluster(n_workers=args.local_workers, threads_per_worker=1,
                               processes=True, host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    try:
        workers = max(1, len(client.scheduler_info()["workers"]))
        partitions = read_partitions(args.jobs, args.partitions or 4 * workers)
        futures = [client.submit(render_partition, first, text, args.velto_view, options,
                                 folder, args.threads, pure=False)
                   for first, text in partitions]
        reports = [report for part in client.gather(futures) for report in part]
    finally:
        client.close()
        if cluster:
            cluster.close()

    reports.sort()
    failed = False
    for _, line in reports:
        print(line)
        failed = failed or not json.loads(line)["ok"]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
