#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""velto-querymodules run as a user would.

Usage: test_querymodules.py MODULE_DIR INSTALL_LIBDIR

MODULE_DIR holds the engine modules built by this folder's CMakeLists.txt
(qm-two.so, ...); INSTALL_LIBDIR is the library directory the library was
configured with. Modules are copied at test time into a scratch directory,
under paths with blanks, tabs, line feeds, quotes, backslashes and bytes
above 0x7f, and the real binary from $VELTO_BIN runs against them.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

MODULE_DIR = b""
INSTALL_LIBDIR = b""
BINARY = os.path.join(os.environb[b"VELTO_BIN"], b"velto-querymodules")

HEADER = (b"# Velto Modules file\n"
          b"# Automatically generated file, do not edit\n"
          b"#\n")
VERSION = (b"velto-querymodules (velto) 1.30.0\n"
           b"module interface version: 1.6.0\n")

# What qm-two.so reports, after the path field.
TWO_ENGINES = [b" ExampleOne ExampleShape ExampleRender arabic:xx latin:\n",
               b" ExampleTwo ExampleShape ExampleRender\n"]


def lines(field, engines=TWO_ENGINES):
    """The modules-file lines of one module whose path field is FIELD."""
    return b"".join(field + e for e in engines)


def modules_path(listing):
    return b"# ModulesPath = " + listing + b"\n#\n"


def not_exported(path):
    return re.escape(path) + b" does not export Velto module API\n"


def cannot_load(path):
    return (b"Cannot load module " + re.escape(path) + b": [^\n]+\n"
            + not_exported(path))


class Scratch:
    """A scratch tree; paths are bytes so that any byte can be in them."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="velto-qm-").encode()
        assert re.fullmatch(rb"[A-Za-z0-9/._-]+", self.root), self.root

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def module(self, module, *parts):
        """Copies MODULE (a name in MODULE_DIR, no suffix) to the path PARTS."""
        dest = self.path(*parts)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copy(os.path.join(MODULE_DIR, module + b".so"), dest)
        return dest

    def file(self, content, *parts):
        dest = self.path(*parts)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        with open(dest, "wb") as f:
            f.write(content)
        return dest

    def remove(self):
        shutil.rmtree(self.root)


def run(args, env=None, cwd=None, stdout=subprocess.PIPE):
    """Runs the binary; ENV entries override the test environment, None removes one."""
    full_env = dict(os.environb)
    full_env.pop(b"VELTO_LIBDIR", None)
    full_env[b"VELTO_RC_FILE"] = b""
    full_env[b"XDG_CONFIG_HOME"] = b"/nonexistent/velto-test-config"
    for key, value in (env or {}).items():
        if value is None:
            full_env.pop(key, None)
        else:
            full_env[key] = value
    proc = subprocess.run([BINARY] + list(args), env=full_env, cwd=cwd,
                          stdout=stdout, stderr=subprocess.PIPE, timeout=600)
    return proc.returncode, proc.stdout, proc.stderr


class QueryTestCase(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()

    def tearDown(self):
        self.scratch.remove()

    def check(self, args, status, stdout, stderr=b"", env=None, cwd=None):
        """STDERR is a regular expression over the whole standard error."""
        got_status, got_out, got_err = run(args, env, cwd)
        self.assertEqual(got_out, stdout)
        self.assertRegex(got_err, b"\\A" + stderr + b"\\Z")
        self.assertEqual(got_status, status)


class CommandLine(QueryTestCase):
    def test_options(self):
        two = self.scratch.module(b"qm-two", b"two.so")
        cases = [
            ([b"--version"], 0, VERSION, b""),
            ([two, b"--version", b"/missing.so"], 0, VERSION, b""),
            ([b"--bogus"], 1, b"", b"Parse option error: Unknown option --bogus\n"),
            ([two, b"--bogus"], 1, b"", b"Parse option error: Unknown option --bogus\n"),
            ([b"-x", two], 1, b"", b"Parse option error: Unknown option -x\n"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                self.check(args, status, out, err)

    def test_help(self):
        status, out, err = run([b"--help"])
        self.assertEqual((status, err), (0, b""))
        self.assertRegex(out, rb"\AUsage:\n  velto-querymodules \[OPTION.*\] - \[MODULE\]\.\.\.\n")
        self.assertRegex(out, rb"\n  --version +Show version numbers\n")

    def test_output_on_a_full_device(self):
        # Whatever the run prints is its result: losing it is a failure.
        two = self.scratch.module(b"qm-two", b"two.so")
        lost = b"velto-querymodules: Cannot write %s: No space left on device\n"
        cases = [
            ([b"--version"], lost % b"to standard output"),
            ([b"--help"], lost % b"to standard output"),
            ([two], lost % b"the modules file"),
            ([], lost % b"the modules file"),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    status, _, got_err = run(args, stdout=full)
                self.assertEqual((status, got_err), (1, err))

    def test_worked_example(self):
        two = self.scratch.module(b"qm-two", b"shapers", b"two engines.so")
        plain = self.scratch.module(b"qm-two", b"shapers", b"plain.so")
        slash = self.scratch.module(b"qm-two", b"back\\slash.so")
        root = self.scratch.root
        expected = (HEADER
                    + b'"' + root + b'/shapers/two engines.so" ExampleOne ExampleShape'
                      b' ExampleRender arabic:xx latin:\n'
                    + b'"' + root + b'/shapers/two engines.so" ExampleTwo ExampleShape'
                      b' ExampleRender\n'
                    + lines(root + b"/shapers/plain.so")
                    + lines(b'"' + root + b'/back\\\\slash.so"'))
        self.check([two, plain, slash], 0, expected)

    def test_relative_names_join_the_current_directory(self):
        self.scratch.module(b"qm-two", b"cwd", b"m.so")
        self.scratch.module(b"qm-zero", b"cwd", b"sub", b"zero.so")
        cwd = self.scratch.path(b"cwd")
        # An explicit name needs no ".so" and is never filtered.
        self.scratch.module(b"qm-two", b"cwd", b"no-suffix")
        self.check([b"m.so", b"sub/zero.so", b"no-suffix"], 0,
                   HEADER + lines(cwd + b"/m.so") + lines(cwd + b"/no-suffix"), cwd=cwd)

    def test_quoting_of_paths(self):
        root = self.scratch.root
        # directory name, path field printed for <root>/<name>/m.so
        cases = [
            (b"blank here", b'"' + root + b'/blank here/m.so"'),
            (b"tab\there", b'"' + root + b'/tab\there/m.so"'),
            (b"line\nfeed", b'"' + root + b'/line\\nfeed/m.so"'),
            (b'double"quote', b'"' + root + b'/double\\"quote/m.so"'),
            (b"back\\slash", b'"' + root + b'/back\\\\slash/m.so"'),
            (b"carriage\rreturn", b'"' + root + b'/carriage\rreturn/m.so"'),
            # GLib's white-space class has the form feed but not the vertical tab.
            (b"form\x0cfeed", b'"' + root + b'/form\x0cfeed/m.so"'),
            (b"vertical\x0btab", root + b"/vertical\x0btab/m.so"),
            (b"caf\xc3\xa9", root + b"/caf\xc3\xa9/m.so"),
            (b"raw\xff\x80", root + b"/raw\xff\x80/m.so"),
            (b"all \"\\\n\t\xff", b'"' + root + b'/all \\"\\\\\\n\t\xff/m.so"'),
        ]
        for name, field in cases:
            with self.subTest(name=name):
                path = self.scratch.module(b"qm-two", name, b"m.so")
                self.check([path], 0, HEADER + lines(field))

    def test_engine_reports(self):
        mods = {}
        for name in [b"qm-zero", b"qm-negative", b"qm-null-array", b"qm-null-texts",
                     b"qm-raw-texts", b"qm-bad-script"]:
            mods[name] = self.scratch.module(name, name + b".so")
        warning = rb"\(velto-querymodules:\d+\): Velto-WARNING \*\*: [0-9:.]+: "
        cases = [
            # Counts of 0 or less, or no array, give neither lines nor messages.
            (b"qm-zero", [], b""),
            (b"qm-negative", [], b""),
            (b"qm-null-array", [], b""),
            # Missing texts print as "(null)"; a missing script array lists no scripts.
            (b"qm-null-texts", [b" (null) (null) (null)\n", b" Id Shape Render latin:(null)\n"],
             b""),
            # Engine texts are never quoted or escaped.
            (b"qm-raw-texts", [b' id with blank tab\tkind back\\slash latin:l "a\\ng"\n'], b""),
            # One warning per unknown value; the item takes the name of -1.
            (b"qm-bad-script", [b" Bad Shape Render invalid-code:aa common:bb invalid-code:\n"],
             b"\n" + warning + b"Engine reported invalid script value 999\n\n"
             + b"\n" + warning + b"Engine reported invalid script value -7\n\n"),
        ]
        for name, engines, err in cases:
            with self.subTest(module=name):
                self.check([mods[name]], 0, HEADER + lines(mods[name], engines), err)

    def test_failing_modules(self):
        s = self.scratch
        lacking = [s.module(b"qm-no-" + e, b"no-" + e + b".so")
                   for e in [b"list", b"init", b"exit", b"create"]]
        garbage = s.file(b"not a shared object\n", b"garbage.so")
        empty = s.file(b"", b"empty.so")
        directory = s.path(b"d.so")
        os.mkdir(directory)
        missing = s.path(b"missing.so")
        cases = [(p, not_exported(p)) for p in lacking]
        cases += [(p, cannot_load(p)) for p in [garbage, empty, directory, missing]]
        for path, err in cases:
            with self.subTest(path=path):
                self.check([path], 0, HEADER, err)
        # Every module failing still exits 0; the others are still queried, in order.
        two = s.module(b"qm-two", b"two.so")
        self.check([garbage, two, lacking[3]], 0, HEADER + lines(two),
                   cannot_load(garbage) + not_exported(lacking[3]))
        self.check([p for p, _ in cases], 0, HEADER, b"".join(e for _, e in cases))


class DirectoryScan(QueryTestCase):
    def rc_file(self, content):
        return self.scratch.file(b"[Velto]\nModulesPath=" + content + b"\n", b"rc", b"veltorc")

    def test_entry_names(self):
        s = self.scratch
        two = s.module(b"qm-two", b"mods", b"x.so")
        for name in [b"x.SO", b"x.so.1", b".so", b"README", b"xso"]:
            s.module(b"qm-two", b"mods", name)
        os.mkdir(s.path(b"mods", b"d.so"))
        s.file(b"junk", b"mods", b"junk.so")
        mods = s.path(b"mods")
        status, out, err = run([], {b"VELTO_RC_FILE": self.rc_file(mods)})
        self.assertEqual(status, 0)
        self.assertEqual(out, HEADER + modules_path(mods) + lines(two))
        # The directory order is the file system's; compare the messages as a set.
        messages = re.findall(rb"(?m)^(?:Cannot load module (.*?): .*|(.*) does not export .*)$",
                              err)
        self.assertEqual(sorted(a or b for a, b in messages),
                         sorted([mods + b"/d.so"] * 2 + [mods + b"/junk.so"] * 2))

    def test_path_list_order_and_empty_elements(self):
        s = self.scratch
        first = s.module(b"qm-two", b"first", b"a.so")
        second = s.module(b"qm-raw-texts", b"sec ond", b"b.so")
        listing = (b":" + s.path(b"first") + b"::" + s.path(b"missing") + b":"
                   + s.path(b"sec ond") + b":")
        self.check([], 0,
                   HEADER + modules_path(listing) + lines(first)
                   + b'"' + second + b'" id with blank tab\tkind back\\slash latin:l "a\\ng"\n',
                   env={b"VELTO_RC_FILE": self.rc_file(listing)})

    def test_path_list_home_and_escapes(self):
        s = self.scratch
        home = s.path(b"home")
        module = s.module(b"qm-two", b"home", b"my mods", b"m.so")
        # A key file writes a leading blank as \s; the header shows the value, unescaped.
        listing = b"~/my mods: /nowhere"
        self.check([], 0, HEADER + modules_path(listing) + lines(b'"' + module + b'"'),
                   env={b"VELTO_RC_FILE": self.rc_file(b"~/my mods:\\s/nowhere"),
                        b"HOME": home})

    def test_rc_file_locations(self):
        s = self.scratch
        libdir = s.path(b"lib")
        default = libdir + b"/1.6.0/modules"
        user = s.module(b"qm-two", b"user", b"u.so")
        named = s.module(b"qm-two", b"named", b"n.so")
        home = s.path(b"home")
        xdg = s.path(b"xdg")
        s.file(b"[Velto]\nModulesPath=" + s.path(b"user") + b"\n", b"xdg", b"velto", b"veltorc")
        s.file(b"[Velto]\nModulesPath=" + s.path(b"user") + b"\n",
               b"home", b".config", b"velto", b"veltorc")
        named_rc = self.rc_file(s.path(b"named"))
        other_rc = s.file(b"[Velto]\nOther=/x\n", b"other.rc")
        broken_rc = s.file(b"ModulesPath=/x\n", b"broken.rc")
        warning = (rb"\n\(velto-querymodules:\d+\): Velto-WARNING \*\*: [0-9:.]+: "
                   rb"Cannot read the rc file " + re.escape(broken_rc) + rb": [^\n]+\n")
        cases = [
            ("user file under XDG_CONFIG_HOME",
             {b"XDG_CONFIG_HOME": xdg}, s.path(b"user"), lines(user), b""),
            ("~/.config without XDG_CONFIG_HOME",
             {b"XDG_CONFIG_HOME": None, b"HOME": home}, s.path(b"user"), lines(user), b""),
            ("VELTO_RC_FILE overrides the user file",
             {b"XDG_CONFIG_HOME": xdg, b"VELTO_RC_FILE": named_rc}, s.path(b"named"),
             lines(named), b""),
            ("an rc file without the key",
             {b"VELTO_RC_FILE": other_rc, b"VELTO_LIBDIR": libdir}, default, b"", b""),
            ("a missing rc file",
             {b"VELTO_RC_FILE": s.path(b"none.rc"), b"VELTO_LIBDIR": libdir}, default, b"", b""),
            # A broken file is reported, and the earlier files still count.
            ("a broken rc file",
             {b"XDG_CONFIG_HOME": xdg, b"VELTO_RC_FILE": broken_rc}, s.path(b"user"),
             lines(user), warning),
        ]
        for what, env, listing, body, err in cases:
            with self.subTest(what):
                self.check([], 0, HEADER + modules_path(listing) + body, err, env=env)

    def test_default_directory(self):
        s = self.scratch
        libdir = s.path(b"lib dir")
        module = s.module(b"qm-two", b"lib dir", b"1.6.0", b"modules", b"m.so")
        self.check([], 0, HEADER + modules_path(libdir + b"/1.6.0/modules")
                   + lines(b'"' + module + b'"'), env={b"VELTO_LIBDIR": libdir})
        # Unset, the default is the installation's own directory.
        status, out, err = run([])
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(
            HEADER + modules_path(INSTALL_LIBDIR + b"/velto/1.6.0/modules")), out)

    def test_ten_thousand_entries(self):
        s = self.scratch
        big = s.path(b"big")
        os.mkdir(big)
        target = os.path.join(MODULE_DIR, b"qm-two.so")
        modules = []
        for i in range(10000):
            if i % 10 == 0:
                name = b"m%05d.so" % i
                os.symlink(target, os.path.join(big, name))
                modules.append(os.path.join(big, name))
            else:
                s.file(b"", b"big", b"f%05d.so.%d" % (i, i % 3))
        self.assertEqual(len(os.listdir(big)), 10000)
        status, out, err = run([], {b"VELTO_RC_FILE": self.rc_file(big)})
        self.assertEqual((status, err), (0, b""))
        prefix = HEADER + modules_path(big)
        self.assertTrue(out.startswith(prefix))
        got = out[len(prefix):].splitlines(keepends=True)
        # Each module's two lines stay together, in the module's order.
        pairs = sorted(zip(got[0::2], got[1::2]))
        self.assertEqual(pairs, [(m + TWO_ENGINES[0], m + TWO_ENGINES[1]) for m in modules])


if __name__ == "__main__":
    MODULE_DIR, INSTALL_LIBDIR = (os.fsencode(a) for a in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1], verbosity=2)
