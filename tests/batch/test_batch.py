# SPDX-License-Identifier: MIT
"""velto-view --batch run as a user would: jobs that succeed and fail in
one run, the reports, the files written, --resume, the command lines a
batch refuses, and a batch stopped by SIGTERM in the middle."""

import json
import os
import pty
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cairo-view"))
import cvtest  # noqa: E402

VIEW = cvtest.VIEW


def run(args, cwd, stdin=None, timeout=120):
    return subprocess.run([VIEW] + list(args), cwd=cwd, input=stdin, capture_output=True,
                          text=True, timeout=timeout)


def write_jobs(folder, jobs, name="jobs.jsonl"):
    """Writes jobs (objects, or raw lines as str) one per line; returns the path."""
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        for job in jobs:
            f.write((job if isinstance(job, str) else json.dumps(job, ensure_ascii=False)) + "\n")
    return path


def reports(stdout):
    return {r["line"]: r for r in (json.loads(line) for line in stdout.splitlines())}


def single_run_message(args, cwd):
    """What a single run prints for args, without the program name and newline."""
    proc = run(["-q"] + args, cwd)
    assert proc.returncode == 1, (args, proc.stderr)
    prefix = "velto-view: "
    assert proc.stderr.startswith(prefix), proc.stderr
    return proc.stderr[len(prefix):].rstrip("\n")


class BatchJobs(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name

    def test_good_and_bad_jobs_in_one_run(self):
        # (job line, single-run arguments giving the same error or None
        # when it succeeds, or a fixed message for what only a batch says)
        cases = [
            ({"text": "Hello", "output": "ok1.png"}, None),
            ({"text": "<b>Bold</b>", "markup": True, "output": "ok2.png", "width": 50}, None),
            ({"text": "x", "output": "w.png", "width": "abc"}, ["--width=abc", "-t", "x"]),
            ({"text": "x", "output": "c.png", "foreground": "nocolour"},
             ["--foreground=nocolour", "-t", "x"]),
            ({"text": "<b>x", "markup": True, "output": "m.png"}, ["--markup", "-t", "<b>x"]),
            ({"text": "x", "output": "d.png", "dpi": 0}, ["--dpi=0", "-t", "x"]),
            ({"text": "x", "output": "r.png", "rotate": "nan"}, ["--rotate=nan", "-t", "x"]),
            ({"text": "x", "output": "a.png", "align": "middle"}, ["--align=middle", "-t", "x"]),
            ({"text": "x", "output": "n/o/such/dir.png"},
             ["-o", "n/o/such/dir.png", "-t", "x"]),
            ({"text": "x", "output": "b.png", "boxes": "b.txt"}, ["--boxes=b.txt", "-t", "x"]),
            # Found while laying out and drawing, deep in the single run's code.
            ({"text": "x", "output": "big.png", "margin": "2147483000"},
             ["-o", "big.png", "--margin=2147483000", "-t", "x"]),
            ({"text": "x", "output": "wide.png", "width": 2147483000},
             ["-o", "wide.png", "--width=2147483000", "-t", "x"]),
            ("not json", "The line is not JSON: "),
            ("[1, 2]", "The line is not a JSON object"),
            ({"text": "x", "output": "u.png", "colour": "red"}, 'Unknown key "colour"'),
            ({"text": "x", "output": "v.png", "version": True},
             '"version" is an option of the whole batch: give it on the command line'),
            ({"text": "x", "output": "f.png", "font-file": "a.ttf"},
             '"font-file" is an option of the whole batch: give it on the command line'),
            ({"text": "x", "output": "k.png", "backend": "ft2"},
             '"backend" is an option of the whole batch: give it on the command line'),
            ({"text": "x", "output": "k2.png", "runs": 2},
             '"runs" is an option of the whole batch: give it on the command line'),
            ({"text": "x"}, 'A job needs an output file: the key "output"'),
            ({"output": "t.png"}, 'A job needs a text: the key "text" (or --text)'),
            ({"text": "x", "output": "-"},
             "-o - cannot be used with --batch: each job writes a file of its own"),
            ({"text": "x", "output": "j.jpg"},
             "In a batch, the VeltoCairo backend writes only files ending in .png: not j.jpg"),
            ({"text": "x", "output": "p.png", "markup": "yes"}, 'Key "markup" takes true or false'),
            ({"text": "x", "output": "q.png", "width": True},
             'Key "width" takes a string or a number'),
            ({"text": "x", "output": "s.png", "font": ["Sans"]},
             'Key "font" takes a string or a number'),
        ]
        lines = [case[0] for case in cases]
        lines.insert(1, "")  # a blank line is no job
        path = write_jobs(self.dir, lines)
        proc = run(["--batch", path, "--jobs", "3"], self.dir)
        self.assertEqual(proc.returncode, 1, proc.stderr)
        self.assertEqual(proc.stderr, "")
        got = reports(proc.stdout)
        self.assertEqual(len(got), len(cases))
        self.assertNotIn(2, got)
        for i, (job, expected) in enumerate(cases):
            line = i + 1 if i == 0 else i + 2
            with self.subTest(job=job):
                report = got[line]
                output = job.get("output") if isinstance(job, dict) else None
                self.assertEqual(report["output"], output)
                if expected is None:
                    self.assertEqual(report, {"line": line, "output": output, "ok": True})
                    self.assertEqual(cvtest.png_size(os.path.join(self.dir, output))[0] > 0, True)
                    continue
                self.assertFalse(report["ok"])
                if isinstance(expected, list):
                    expected = single_run_message(expected, self.dir)
                if expected.endswith(": "):
                    self.assertTrue(report["error"].startswith(expected), report["error"])
                else:
                    self.assertEqual(report["error"], expected)
                if output and output != "-":
                    self.assertFalse(os.path.exists(os.path.join(self.dir, output)))
        leftovers = [n for n in os.listdir(self.dir) if n.startswith(".velto-view")]
        self.assertEqual(leftovers, [])

    def test_outputs_match_single_runs(self):
        # The command line's options are every job's defaults; a job's keys
        # win over them.  Each picture is the single run's, pixel for pixel
        # (a batch compresses its PNG files for speed).
        defaults = ["--font=Sans 14", "--margin=4"]
        jobs = [
            ({"text": "Plain label"}, []),
            ({"text": "Wide", "font": "Serif Bold 30"}, ["--font=Serif Bold 30"]),
            ({"text": "a long line that wraps", "width": 60, "align": "center"},
             ["--width=60", "--align=center"]),
            ({"text": "<i>it</i> ﬁ", "markup": True, "rotate": 15, "background": "#ffeedd"},
             ["--markup", "--rotate=15", "--background=#ffeedd"]),
            ({"text": "مرحبا", "rtl": True, "margin": "1 2 3 4", "pixels": True},
             ["--rtl", "--margin=1 2 3 4", "--pixels"]),
            ({"text": "Hinted", "hinting": "full", "dpi": 150}, ["--hinting=full", "--dpi=150"]),
            ({"text": "Translucent", "background": "#00ff0040", "foreground": "#0000ffc0"},
             ["--background=#00ff0040", "--foreground=#0000ffc0"]),
            ({"text": "Clear", "background": "transparent"}, ["--background=transparent"]),
        ]
        lines = [dict(job, output="batch%d.png" % i) for i, (job, _) in enumerate(jobs)]
        path = write_jobs(self.dir, lines)
        proc = run(defaults + ["--batch=" + path], self.dir)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        for i, (job, args) in enumerate(jobs):
            with self.subTest(job=job):
                single = run(defaults + args + ["-q", "-o", "single%d.png" % i, "-t", job["text"]],
                             self.dir)
                self.assertEqual(single.returncode, 0, single.stderr)
                batch = cvtest.read_png(os.path.join(self.dir, "batch%d.png" % i))
                alone = cvtest.read_png(os.path.join(self.dir, "single%d.png" % i))
                self.assertEqual((batch.width, batch.height), (alone.width, alone.height))
                self.assertEqual(batch.pixels, alone.pixels)

    def test_ft2_backend_and_standard_input(self):
        job = {"text": "Grey bitmap", "output": "g.pgm", "font": "Sans 20"}
        proc = run(["--backend=ft2", "--batch=-"], self.dir, stdin=json.dumps(job) + "\n")
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertEqual(reports(proc.stdout), {1: {"line": 1, "output": "g.pgm", "ok": True}})
        single = run(["--backend=ft2", "-q", "-o", "s.pgm", "--font=Sans 20", "-t", "Grey bitmap"],
                     self.dir)
        self.assertEqual(single.returncode, 0)
        with open(os.path.join(self.dir, "g.pgm"), "rb") as a, \
                open(os.path.join(self.dir, "s.pgm"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_resume_skips_existing_outputs(self):
        with open(os.path.join(self.dir, "done.png"), "wb") as f:
            f.write(b"kept as it is")
        path = write_jobs(self.dir, [{"text": "a", "output": "done.png"},
                                     {"text": "b", "output": "new.png"}])
        proc = run(["--batch", path, "--resume", "--jobs=1"], self.dir)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(reports(proc.stdout), {
            1: {"line": 1, "output": "done.png", "ok": True, "skipped": True},
            2: {"line": 2, "output": "new.png", "ok": True},
        })
        with open(os.path.join(self.dir, "done.png"), "rb") as f:
            self.assertEqual(f.read(), b"kept as it is")
        self.assertGreater(cvtest.png_size(os.path.join(self.dir, "new.png"))[0], 0)

    def test_unwritable_output_fails_that_job_only(self):
        locked = os.path.join(self.dir, "locked")
        os.mkdir(locked)
        with open(os.path.join(locked, "old.png"), "wb") as f:
            f.write(b"old")
        os.chmod(locked, 0o555)
        self.addCleanup(os.chmod, locked, 0o755)
        if os.access(locked, os.W_OK):
            # As root the folder stays writable: a folder in a file's place
            # cannot be opened as a file by anyone.
            target = "adir.png"
            os.mkdir(os.path.join(self.dir, target))
        else:
            target = "locked/new.png"
        path = write_jobs(self.dir, [{"text": "a", "output": target},
                                     {"text": "b", "output": "fine.png"}])
        proc = run(["--batch", path], self.dir)
        self.assertEqual(proc.returncode, 1)
        got = reports(proc.stdout)
        self.assertFalse(got[1]["ok"])
        self.assertEqual(got[1]["error"], single_run_message(["-o", target, "-t", "a"], self.dir))
        self.assertTrue(got[2]["ok"])

    def test_command_lines_a_batch_refuses(self):
        path = write_jobs(self.dir, [{"text": "a", "output": "a.png"}])
        cases = [
            (["--batch", path, "extra.txt"],
             "--batch takes the place of the input file: no file should be given"),
            (["--batch", path, "--runs=2"], "--runs cannot be used with --batch"),
            (["--batch", path, "-o", "-"],
             "-o - cannot be used with --batch: each job writes a file of its own"),
            (["--batch", path, "--jobs=-1"], "Argument for --jobs must be a positive number"),
            (["--batch", path, "--backend=xft"],
             "The VeltoXft backend cannot be used with --batch: it writes no files of its own"),
            (["--batch", "missing.jsonl"],
             "Cannot open batch file missing.jsonl: No such file or directory"),
            (["--batch", path, "--font-file=missing.ttf"], None),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                proc = run(args, self.dir)
                self.assertEqual(proc.returncode, 1)
                self.assertEqual(proc.stdout, "")
                if message is None:
                    message = single_run_message(args[2:] + ["-t", "a"], self.dir)
                self.assertEqual(proc.stderr, "velto-view: %s\n" % message)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "a.png")))

    def test_progress_bar_on_a_terminal_only(self):
        path = write_jobs(self.dir, [{"text": "p%d" % i, "output": "p%d.png" % i}
                                     for i in range(5)])
        for quiet in (False, True):
            with self.subTest(quiet=quiet):
                controller, terminal = pty.openpty()
                args = [VIEW, "--batch", path] + (["-q"] if quiet else [])
                proc = subprocess.Popen(args, cwd=self.dir, stdout=subprocess.PIPE,
                                        stderr=terminal)
                os.close(terminal)
                out, _ = proc.communicate(timeout=60)
                shown = b""
                while True:
                    try:
                        chunk = os.read(controller, 4096)
                    except OSError:
                        break
                    if not chunk:
                        break
                    shown += chunk
                os.close(controller)
                self.assertEqual(proc.returncode, 0)
                self.assertEqual(len(out.splitlines()), 5)
                if quiet:
                    self.assertEqual(shown, b"")
                else:
                    # The terminal turns the closing line feed into CR LF.
                    text = shown.decode().replace("\r\n", "\n")
                    last = [part for part in text.split("\r") if part.strip()][-1]
                    self.assertRegex(last, r"^\[#{30}\] 5/5 \d+/s 0:00 left \n$")
        # Not a terminal: nothing but the reports.
        proc = run(["--batch", path], self.dir)
        self.assertEqual((proc.returncode, proc.stderr), (0, ""))

    def test_sigterm_finishes_the_jobs_under_way(self):
        jobs = [{"text": "Label %d " % i * 20, "output": "out%03d.png" % i, "font": "Sans 40",
                 "width": 400} for i in range(400)]
        path = write_jobs(self.dir, jobs)
        proc = subprocess.Popen([VIEW, "--batch", path, "--jobs=2"], cwd=self.dir,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        first = proc.stdout.readline()
        proc.send_signal(signal.SIGTERM)
        # communicate() would read past what readline() has buffered.
        rest = proc.stdout.read()
        err = proc.stderr.read()
        proc.wait(timeout=60)
        self.assertEqual(proc.returncode, -signal.SIGTERM, err)
        got = [json.loads(line) for line in (first + rest).splitlines()]
        self.assertTrue(got)
        self.assertLess(len(got), len(jobs))
        reported = {r["output"] for r in got if r["ok"]}
        self.assertEqual(len(reported), len(got))
        written = set(os.listdir(self.dir)) - {"jobs.jsonl"}
        # Every file is a finished job's, whole; nothing else is left.
        self.assertEqual(written, reported)
        for name in written:
            self.assertGreater(cvtest.read_png(os.path.join(self.dir, name)).width, 0)


if __name__ == "__main__":
    unittest.main()
