# SPDX-License-Identifier: MIT
"""Shared helpers of the velto-view program tests.

The tests run test builds of velto-view whose registry ends with a
recording backend (id "test", name "VeltoTest"): it logs every operation
the core calls to the file named by VELTO_TEST_LOG, one tab-separated line
each, and is steered by VELTO_TEST_* variables (see test-backend.cc).
ImageMagick's convert and display are replaced, first on PATH, by small
stand-ins that save their arguments and standard input (and, with
STANDIN_MODE=echo, copy that input to their standard output).  Asked
"-list format", the convert stand-in prints a table of FORMATS laid out as
convert's (with STANDIN_MODE=no-list it fails instead) and counts the
question in convert.lists.
"""
import codecs
import os
import shutil
import subprocess
import tempfile
import unittest

BIN = os.environ.get("VELTO_BIN", "")
VIEW = os.path.join(BIN, "velto-view")
VIEW_TEST = os.path.join(BIN, "velto-view-test")
VIEW_SOLO = os.path.join(BIN, "velto-view-solo")
VIEW_NONE = os.path.join(BIN, "velto-view-none")

TEXT_FIELDS = {"text", "title", "font", "note"}

# The formats the convert stand-in lists: name, mode (read, write, multiple).
FORMATS = [("GIF*", "rw+"), ("JPEG*", "rw-"), ("JPG*", "rw-"), ("PGM*", "rw+"), ("PNG*", "rw-"),
           ("BRF*", "-w-"), ("XCF*", "r--")]

STANDIN = r"""#!/bin/sh
name=$(basename "$0")
if [ "$1" = -list ] && [ "$2" = format ]; then
  echo list >> "$STANDIN_DIR/$name.lists"
  [ "$STANDIN_MODE" = no-list ] && exit 1
  cat <<'EOF'
   Format  Module    Mode  Description
-------------------------------------------------------------------------------
""" + "".join("%9s %-9s %s   A format\n" % (name, name.rstrip("*"), mode)
              for name, mode in FORMATS) + r"""           continued description

* native blob support
r read support
w write support
EOF
  exit 0
fi
printf '%s\n' "$@" > "$STANDIN_DIR/$name.argv"
case "$STANDIN_MODE" in
  no-read) exit 0 ;;
esac
cat > "$STANDIN_DIR/$name.stdin"
case "$STANDIN_MODE" in
  fail) exit 3 ;;
  kill) kill -9 $$ ;;
  echo) cat "$STANDIN_DIR/$name.stdin" ;;
esac
exit 0
"""


class Op:
    """One logged operation: its name and its fields (all texts)."""

    def __init__(self, line):
        parts = line.split("\t")
        self.name = parts[0]
        self.fields = {}
        for part in parts[1:]:
            key, _, value = part.partition("=")
            if key in TEXT_FIELDS:
                value = codecs.escape_decode(value.encode())[0].decode("utf-8")
            self.fields[key] = value

    def __getitem__(self, key):
        return self.fields[key]

    def int(self, key):
        return int(self.fields[key])

    def matrix(self, key="matrix"):
        value = self.fields[key]
        return None if value == "none" else [float(v) for v in value.split(",")]

    def __repr__(self):
        return "%s %r" % (self.name, self.fields)


class Result:
    def __init__(self, proc, log_path):
        self.rc = proc.returncode
        self.stdout = proc.stdout
        self.stderr = proc.stderr
        self.ops = []
        if os.path.exists(log_path):
            with open(log_path, encoding="utf-8") as f:
                self.ops = [Op(line.rstrip("\n")) for line in f if line.strip()]

    def names(self):
        return [op.name for op in self.ops]

    def of(self, name):
        return [op for op in self.ops if op.name == name]

    def renders(self):
        """The operations logged inside each render, one list per render."""
        groups, current = [], None
        for op in self.ops:
            if op.name == "render":
                current = [op]
            elif current is not None:
                current.append(op)
                if op.name == "rendered":
                    groups.append(current)
                    current = None
        return groups


class ViewTestCase(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velto-view-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.log = os.path.join(self.dir, "log")
        self.standin_dir = os.path.join(self.dir, "standins")
        os.mkdir(self.standin_dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def install_standins(self, names=("convert", "display")):
        """Puts recording stand-ins first on PATH; returns their directory."""
        bindir = os.path.join(self.dir, "bin")
        os.makedirs(bindir, exist_ok=True)
        for name in names:
            script = os.path.join(bindir, name)
            with open(script, "w") as f:
                f.write(STANDIN)
            os.chmod(script, 0o755)
        return bindir

    def standin_argv(self, name):
        path = os.path.join(self.standin_dir, name + ".argv")
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            return f.read().split("\n")[:-1]

    def standin_lists(self):
        """How many times the convert stand-in was asked for its formats."""
        path = os.path.join(self.standin_dir, "convert.lists")
        if not os.path.exists(path):
            return 0
        with open(path) as f:
            return len(f.readlines())

    def standin_stdin(self, name):
        with open(os.path.join(self.standin_dir, name + ".stdin"), "rb") as f:
            return f.read()

    def run_program(self, program, args, env=None, path_dirs=(), cwd=None, **kwargs):
        full_env = dict(os.environ)
        full_env["VELTO_TEST_LOG"] = self.log
        full_env["STANDIN_DIR"] = self.standin_dir
        if path_dirs:
            full_env["PATH"] = os.pathsep.join(list(path_dirs) + [full_env.get("PATH", "")])
        full_env.update(env or {})
        if os.path.exists(self.log):
            os.unlink(self.log)
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", subprocess.PIPE)
        proc = subprocess.run([program] + list(args), env=full_env, cwd=cwd or self.dir,
                              timeout=120, **kwargs)
        return Result(proc, self.log)

    def view(self, args, env=None, **kwargs):
        """Runs the test build with the recording backend selected."""
        return self.run_program(VIEW_TEST, ["--backend", "test"] + list(args), env, **kwargs)

    def assertFails(self, result, stderr):
        """Status 1 with exactly stderr; None: the markup check's message."""
        if stderr is None:
            self.assertEqual(result.rc, 1)
            self.assertRegex(result.stderr.decode(),
                             r"^velto-view: Cannot parse input as markup: .+\n$")
        else:
            self.assertEqual((result.rc, result.stderr.decode()), (1, stderr))


def pgm(width, height):
    """The image the test backend writes for a surface of that size."""
    return b"P5\n%d %d\n255\n" % (width, height) + b"\xff" * (width * height)


def main():
    unittest.main(verbosity=2)
