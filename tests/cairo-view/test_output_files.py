# SPDX-License-Identifier: MIT
"""Output files that are interrupted or cannot be written: the name holds
either the file it held before or the whole new one, never a cut one, and
no temporary file is left in its folder.  Names that are not regular
files are written in place; new files get the mode fopen would give."""

import os
import random
import resource
import select
import signal
import stat
import subprocess
import tempfile
import time
import unittest

from cvtest import VIEW, ViewTest

OLD = b"the user's previous file\n"
TEMPORARY = ".velto-view-"

COMPLETE = {
    "png": lambda d: d.startswith(b"\x89PNG\r\n\x1a\n") and d.endswith(b"IEND\xaeB`\x82"),
    "pgm": lambda d: d.startswith(b"P5\n") and len(d) == pgm_length(d),
    "pdf": lambda d: d.startswith(b"%PDF-") and d.rstrip().endswith(b"%%EOF"),
    "ps": lambda d: d.startswith(b"%!PS-Adobe") and d.rstrip().endswith(b"%%EOF"),
    "eps": lambda d: d.startswith(b"%!PS-Adobe") and d.rstrip().endswith(b"%%EOF"),
    "svg": lambda d: d.startswith(b"<?xml") and d.rstrip().endswith(b"</svg>"),
}


def pgm_length(data):
    _, size, _, _ = data.split(b"\n", 3)
    width, height = map(int, size.split())
    header = len(b"P5\n%d %d\n255\n" % (width, height))
    return header + width * height


def big_text(path, lines):
    """Lines of words: a picture of about 560 x 14.5 * lines pixels in Sans 8."""
    rng = random.Random(1)
    words = ["lorem", "ipsum", "dolor", "sit", "amet", "velto", "layout", "glyph"]
    with open(path, "w") as f:
        f.write("\n".join(" ".join(rng.choice(words) for _ in range(16))
                          for _ in range(lines)))
    return path


def backend_args(name):
    return ["--backend", "ft2"] if name.endswith(".pgm") else []


class OutputFileTest(ViewTest):
    def setUp(self):
        super().setUp()
        # Outside the folders that are checked for leftovers.
        self.input = big_text(os.path.join(self.dir, "input.txt"), 1800)

    def folder(self, name):
        path = self.path(name)
        os.mkdir(path)
        return path

    def command(self, out, *extra):
        return [VIEW, "-q", "--font", "Sans 8", *backend_args(out), *extra, "-o", out,
                self.input]

    def assertHolds(self, folder, name, expected, others=()):
        """name in folder holds expected (bytes, or a kind for a complete
        new file) and nothing else is in the folder but others."""
        self.assertEqual(sorted(os.listdir(folder)), sorted([name, *others]))
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        if isinstance(expected, bytes):
            self.assertEqual(data, expected)
        else:
            self.assertTrue(COMPLETE[expected](data), "%s is not a complete %s file"
                            % (name, expected))


def temporaries(folder, pid=None):
    """{name: (size, change time)} of the temporary files in folder, and of
    the files without a name that process pid has open there (named by
    their inode, as /proc shows them: "#123 (deleted)")."""
    found = {}
    for name in os.listdir(folder):
        if name.startswith(TEMPORARY):
            try:
                info = os.stat(os.path.join(folder, name))
                found[name] = (info.st_size, info.st_ctime_ns)
            except FileNotFoundError:
                pass
    if pid is not None:
        prefix = os.path.join(os.path.realpath(folder), "#")
        fds = "/proc/%d/fd" % pid
        try:
            entries = os.listdir(fds)
        except OSError:
            entries = []
        for fd in entries:
            try:
                target = os.readlink(os.path.join(fds, fd))
                if target.startswith(prefix):
                    info = os.stat(os.path.join(fds, fd))
                    found[target] = (info.st_size, info.st_ctime_ns)
            except OSError:
                pass
    return found


def wait_for_writing(proc, folder, moment):
    """Waits until the program is writing its file: "data", a temporary
    file holds a first block; "final", a second temporary file is open
    (a vector document's, after the sizing pass's).  False if it ended."""
    # A file without a name may come back under the inode of one that
    # went: seen smaller than before, or empty again but made later, it is
    # another file.
    def another(name, size, changed):
        if name not in last:
            return True
        last_size, last_changed = last[name]
        return size < last_size or (size == 0 and changed != last_changed)

    files, last = 0, {}
    deadline = time.monotonic() + 120
    while proc.poll() is None and time.monotonic() < deadline:
        found = temporaries(folder, proc.pid)
        files += sum(1 for name, (size, changed) in found.items() if another(name, size, changed))
        last = found
        if moment == "data" and any(size >= 4096 for size, _ in found.values()):
            return True
        if moment == "final" and files >= 2 and found:
            return True
        time.sleep(0.001)
    return False


class Signals(OutputFileTest):
    def test_a_signal_while_writing_leaves_the_old_file(self):
        # signal, output, the moment of the signal, the file there before
        rows = [
            (signal.SIGTERM, "big.pdf", "final", OLD),
            (signal.SIGINT, "big.svg", "data", OLD),
            (signal.SIGHUP, "big.ps", "final", OLD),
            (signal.SIGTERM, "big.png", "data", OLD),
            (signal.SIGINT, "big.eps", "final", None),
        ]
        for number, (sig, name, moment, before) in enumerate(rows):
            with self.subTest(signal=sig.name, name=name):
                folder = self.folder("row%d" % number)
                out = os.path.join(folder, name)
                if before is not None:
                    with open(out, "wb") as f:
                        f.write(before)
                proc = subprocess.Popen(self.command(out), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
                writing = wait_for_writing(proc, folder, moment)
                proc.send_signal(sig)
                _, stderr = proc.communicate(timeout=120)
                self.assertTrue(writing, "velto-view ended before writing: %r" % stderr)
                self.assertEqual((proc.returncode, stderr), (-sig, b""))
                if before is None:
                    self.assertEqual(os.listdir(folder), [])
                else:
                    self.assertHolds(folder, name, before)

    def test_whenever_the_signal_comes(self):
        # From the start to past the end: the old file or the whole new one.
        for delay in (0.0, 0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5, 1.0, 3.0):
            with self.subTest(delay=delay):
                folder = self.folder("after%g" % delay)
                out = os.path.join(folder, "big.pdf")
                with open(out, "wb") as f:
                    f.write(OLD)
                proc = subprocess.Popen(self.command(out), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                time.sleep(delay)
                proc.send_signal(signal.SIGTERM)
                proc.wait(timeout=120)
                self.assertIn(proc.returncode, (0, -signal.SIGTERM))
                self.assertHolds(folder, "big.pdf", "pdf" if proc.returncode == 0 else OLD)

    def test_a_kill_at_any_moment(self):
        # SIGKILL cannot be caught: the file is written without a name and
        # named only once whole, so the name holds the old file or the
        # whole new one, and nothing else is left in the folder (but, in
        # the instant between naming and renaming, the whole new file
        # under a temporary name).  The moments are shares of a run's time.
        shares = (0.0, 0.1, 0.3, 0.5, 0.7, 0.8, 0.85, 0.9, 0.95, 0.98, 1.0, 1.05)
        for kind in ("png", "pdf", "svg", "ps"):
            name = "big." + kind
            start = time.monotonic()
            subprocess.run(self.command(self.path("timed." + kind)), check=True, timeout=120)
            duration = time.monotonic() - start
            for share in shares:
                with self.subTest(kind=kind, share=share):
                    folder = self.folder("kill-%s-%g" % (kind, share))
                    out = os.path.join(folder, name)
                    with open(out, "wb") as f:
                        f.write(OLD)
                    proc = subprocess.Popen(self.command(out), stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
                    time.sleep(duration * share)
                    proc.kill()
                    proc.wait(timeout=120)
                    self.assertIn(proc.returncode, (0, -signal.SIGKILL))
                    for other in os.listdir(folder):
                        if other == name:
                            continue
                        self.assertTrue(other.startswith(TEMPORARY), other)
                        with open(os.path.join(folder, other), "rb") as f:
                            self.assertTrue(COMPLETE[kind](f.read()),
                                            "a cut file is left: %s" % other)
                    with open(out, "rb") as f:
                        data = f.read()
                    if proc.returncode == 0 or data != OLD:
                        self.assertTrue(COMPLETE[kind](data), "%s is cut" % name)

    def test_an_ignored_hang_up_stays_ignored(self):
        # As under nohup: the run goes on and writes the whole file.
        folder = self.folder("nohup")
        out = os.path.join(folder, "big.pdf")
        with open(out, "wb") as f:
            f.write(OLD)
        proc = subprocess.Popen(self.command(out), stderr=subprocess.PIPE,
                                preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        self.assertTrue(wait_for_writing(proc, folder, "final"))
        proc.send_signal(signal.SIGHUP)
        _, stderr = proc.communicate(timeout=120)
        self.assertEqual((proc.returncode, stderr), (0, b""))
        self.assertHolds(folder, "big.pdf", "pdf")

    def test_the_file_size_limit(self):
        def limit(size, ignore):
            def apply():
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
                if ignore:
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            return apply

        # output, limit in bytes, SIGXFSZ ignored, exit status, standard error
        rows = [
            ("big.pdf", 16384, False, -signal.SIGXFSZ, ""),
            ("big.svg", 65536, False, -signal.SIGXFSZ, ""),
            ("big.png", 65536, False, -signal.SIGXFSZ, ""),
            ("big.pgm", 65536, False, -signal.SIGXFSZ, ""),
            # Ignored, the limit is a write error like the others.
            ("big.pdf", 16384, True, 1, "Cannot write output file OUT: File too large\n"),
            ("big.png", 65536, True, 1, "Cannot write output file OUT: File too large\n"),
        ]
        for number, (name, size, ignore, rc, stderr) in enumerate(rows):
            with self.subTest(name=name, ignore=ignore):
                folder = self.folder("limit%d" % number)
                out = os.path.join(folder, name)
                with open(out, "wb") as f:
                    f.write(OLD)
                result = subprocess.run(self.command(out), capture_output=True, text=True,
                                        preexec_fn=limit(size, ignore), timeout=120)
                message = "velto-view: " + stderr.replace("OUT", out) if stderr else ""
                self.assertEqual((result.returncode, result.stderr), (rc, message))
                self.assertHolds(folder, name, OLD)


class FullDisk(OutputFileTest):
    """A small tmpfs, filled but for a few blocks, with a file of the name."""

    def mount_small_disk(self):
        point = tempfile.mkdtemp(prefix="velto-full-")
        self.addCleanup(os.rmdir, point)
        mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=755", "tmpfs",
                                point], capture_output=True, text=True)
        if mount.returncode != 0:
            self.skipTest("cannot mount a small tmpfs here (needs root or CAP_SYS_ADMIN): %s"
                          % mount.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", point], check=True)
        return point

    def fill(self, folder, room):
        """Fills the disk of folder, then frees room bytes."""
        fd = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(fd, b"\0" * 4096):
                pass
        except OSError:
            pass
        os.ftruncate(fd, max(0, os.fstat(fd).st_size - room))
        os.close(fd)

    def test_no_space_left(self):
        point = self.mount_small_disk()
        # output, bytes free when the run starts
        rows = [("out.png", 8192), ("out.pgm", 8192), ("out.pdf", 8192), ("out.pdf", 0),
                ("out.svg", 8192), ("out.ps", 8192), ("out.eps", 8192)]
        for number, (name, room) in enumerate(rows):
            with self.subTest(name=name, room=room):
                folder = os.path.join(point, "row%d" % number)
                os.mkdir(folder)
                out = os.path.join(folder, name)
                with open(out, "wb") as f:
                    f.write(OLD)
                self.fill(folder, room)
                result = subprocess.run(self.command(out), capture_output=True, text=True,
                                        timeout=120)
                self.assertEqual((result.returncode, result.stderr),
                                 (1, "velto-view: Cannot write output file %s: "
                                  "No space left on device\n" % out))
                self.assertHolds(folder, name, OLD, others=["filler"])
                subprocess.run(["rm", "-r", folder], check=True)


class InPlace(OutputFileTest):
    """What is not a regular file is written as it is."""

    def test_symbolic_links(self):
        # link name, target name (in the folder, or a device)
        for name in ("link.png", "link.pgm", "link.pdf", "link.svg"):
            with self.subTest(name=name):
                folder = self.folder("to-" + name)
                target = "target." + name.split(".")[1]
                with open(os.path.join(folder, target), "wb") as f:
                    f.write(OLD)
                os.symlink(target, os.path.join(folder, name))
                result = subprocess.run(self.command(os.path.join(folder, name)),
                                        capture_output=True, timeout=120)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(os.readlink(os.path.join(folder, name)), target)
                self.assertHolds(folder, target, name.split(".")[1], others=[name])

    def test_a_link_to_standard_output(self):
        for name in ("out.png", "out.pgm"):
            with self.subTest(name=name):
                folder = self.folder("stdout-" + name)
                os.symlink("/dev/stdout", os.path.join(folder, name))
                result = subprocess.run(self.command(os.path.join(folder, name)),
                                        capture_output=True, timeout=120)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertTrue(COMPLETE[name.split(".")[1]](result.stdout))
                self.assertEqual(os.listdir(folder), [name])

    def test_fifos(self):
        for name in ("fifo.png", "fifo.pgm", "fifo.pdf"):
            with self.subTest(name=name):
                folder = self.folder("fifo-" + name)
                fifo = os.path.join(folder, name)
                os.mkfifo(fifo)
                # Open for reading first, so that each open for writing goes on.
                reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
                proc = subprocess.Popen(self.command(fifo), stderr=subprocess.PIPE)
                data = bytearray()
                while True:
                    ended = proc.poll() is not None
                    if select.select([reader], [], [], 0.05)[0]:
                        while True:
                            try:
                                chunk = os.read(reader, 65536)
                            except BlockingIOError:
                                break
                            if not chunk:
                                break
                            data += chunk
                    if ended:
                        break
                os.close(reader)
                self.assertEqual((proc.returncode, proc.stderr.read()), (0, b""))
                proc.stderr.close()
                # A vector page comes after the sizing pass's: the last is the picture.
                kind = name.split(".")[1]
                if kind == "pdf":
                    data = data[data.rfind(b"%PDF-"):]
                self.assertTrue(COMPLETE[kind](bytes(data)))
                self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
                self.assertEqual(os.listdir(folder), [name])


class Modes(OutputFileTest):
    def test_the_mode_fopen_would_give(self):
        # output, umask, mode of the file there before (None: no file)
        rows = [
            ("new.png", 0o027, None),
            ("new.pdf", 0o002, None),
            ("new.pgm", 0o077, None),
            ("old.png", 0o022, 0o600),
            ("old.svg", 0o022, 0o664),
            ("old.pgm", 0o077, 0o644),
        ]
        for number, (name, mask, before) in enumerate(rows):
            with self.subTest(name=name, umask=oct(mask)):
                folder = self.folder("mode%d" % number)
                out = os.path.join(folder, name)
                if before is not None:
                    with open(out, "wb") as f:
                        f.write(OLD)
                    os.chmod(out, before)
                # What a plain fopen of the name gives, beside it.
                old_mask = os.umask(mask)
                try:
                    with open(os.path.join(folder, "fopen"), "ab"):
                        pass
                finally:
                    os.umask(old_mask)
                if before is not None:
                    os.chmod(os.path.join(folder, "fopen"), before)
                expected = stat.S_IMODE(os.stat(os.path.join(folder, "fopen")).st_mode)
                result = subprocess.run(self.command(out), capture_output=True, timeout=120,
                                        preexec_fn=lambda: os.umask(mask))
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(oct(stat.S_IMODE(os.stat(out).st_mode)), oct(expected))
                self.assertHolds(folder, name, name.split(".")[1], others=["fopen"])

    @unittest.skipUnless(os.geteuid() == 0, "only root writes a file that another user owns")
    def test_the_owner_of_a_replaced_file_stays(self):
        folder = self.folder("owner")
        out = os.path.join(folder, "theirs.png")
        with open(out, "wb") as f:
            f.write(OLD)
        os.chown(out, 65534, 65534)
        result = subprocess.run(self.command(out), capture_output=True, timeout=120)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        info = os.stat(out)
        self.assertEqual((info.st_uid, info.st_gid), (65534, 65534))
        self.assertHolds(folder, "theirs.png", "png")


if __name__ == "__main__":
    unittest.main(verbosity=2)
