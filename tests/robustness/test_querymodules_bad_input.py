#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""velto-querymodules, the real program, on what tests/querymodules leaves
out: output that cannot be written, module files that are no files, and
path lists far out of the ordinary."""
import os
import re

import robust

HEADER = b"# Velto Modules file\n# Automatically generated file, do not edit\n#\n"


def cannot_load(path):
    return re.compile(r"^Cannot load module %s: [^\n]+\n%s does not export Velto module API\n$"
                      % (re.escape(path), re.escape(path)))


class QueryModulesTest(robust.RobustTestCase):
    def query(self, args, env=None, **kwargs):
        return self.run_program([robust.QUERYMODULES] + args, env=env, timeout=30, **kwargs)

    def test_modules_that_are_no_files(self):
        fifo = self.path("fifo.so")
        os.mkfifo(fifo)
        long_name = "/" + "a" * 10000 + ".so"
        loop = self.path("loop.so")
        os.symlink(loop, loop)
        rows = [
            # Opening a FIFO waits for a writer that never comes.
            ("a FIFO", fifo),
            ("a name longer than the system takes", long_name),
            ("a symbolic link to itself", loop),
        ]
        for note, path in rows:
            with self.subTest(note):
                r = self.query([path])
                self.assertOutcome(r, 0, cannot_load(path))
                self.assertEqual(r.stdout, HEADER)

    def test_a_directory_scan_passes_fifos_by(self):
        mods = self.path("mods")
        os.mkdir(mods)
        os.mkfifo(os.path.join(mods, "x.so"))
        rc = self.file("veltorc", b"[Velto]\nModulesPath=" + mods.encode() + b"\n")
        r = self.query([], env={"VELTO_RC_FILE": rc})
        self.assertOutcome(r, 0, cannot_load(os.path.join(mods, "x.so")))

    def test_path_lists_out_of_the_ordinary(self):
        plain = self.file("plain-file", b"")
        rows = [
            # Empty elements by the hundred thousand, and a file where a
            # directory should be: nothing to scan, no message.
            ("100000 separators and a file", b":" * 100000 + plain.encode()),
            ("a directory that cannot be read", b"/proc/self/mem:/nonexistent"),
        ]
        for note, listing in rows:
            with self.subTest(note):
                rc = self.file("veltorc", b"[Velto]\nModulesPath=" + listing + b"\n")
                r = self.query([], env={"VELTO_RC_FILE": rc})
                self.assertOutcome(r, 0, "")
                self.assertEqual(r.stdout, HEADER + b"# ModulesPath = " + listing + b"\n#\n")

    def test_output_that_cannot_be_written(self):
        # The modules file is the program's result: losing it is a failure.
        with open("/dev/full", "wb") as full:
            r = self.query([], stdout=full)
        r.stdout = b""
        self.assertClean(r)
        self.assertEqual(r.rc, 1, "wrote to a full device and reported success")
        self.assertTrue(r.stderr.startswith(b"velto-querymodules: "), r.stderr)


if __name__ == "__main__":
    robust.main()
