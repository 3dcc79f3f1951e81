#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""velto-view hyphenating German, whose dictionary's tables are kept in
the user's cache ($XDG_CACHE_HOME/velto/hyphen), with that cache turned
against it: crafted tables that libhyphen would write outside its buffers
with, or loop on; entries that are FIFOs, links or another user's; folders
that are links, another user's or writable by all.  Every run must end
cleanly with the picture of a run without a cache, write nothing outside
the cache, and either rebuild the entry or leave a folder it refuses
alone.  The crafted tables are the seeds of the fuzz target that checks
the reader (fuzz/corpus/hyphen-tables)."""
import os
import shutil
import stat
import struct

import robust

DICTIONARY = os.path.realpath("/usr/share/hyphen/hyph_de_DE.dic")
ENTRY = os.path.join("velto", "hyphen", os.path.basename(DICTIONARY) + ".tables")
MAGIC = b"VHYPHTB2"
SEEDS = os.path.join(os.environ.get("VELTO_SOURCE_DIR", ""), "fuzz", "corpus", "hyphen-tables")
TEXT = ("Die Silbentrennung der Donaudampfschifffahrtsgesellschaft ist eine "
        "Herausforderung f\u00fcr Schriftsetzer.\n").encode()
ARGS = ["--language=de", "--hyphens=auto", "--width=120"]
OTHER_UID = 4242


def fnv1a(data):
    h = 14695981039346656037
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def kept_file(payload):
    """A kept file of the German dictionary holding payload: its header
    names the dictionary file as it is, so only the payload can fail."""
    st = os.stat(DICTIONARY)
    return struct.pack("<8sqqQQQ", MAGIC, st.st_size, st.st_mtime_ns, st.st_ino,
                       len(payload), fnv1a(payload)) + payload


def seed(name):
    with open(os.path.join(SEEDS, name), "rb") as f:
        return kept_file(f.read())


def snapshot(top):
    """Every path under top with its kind and, for files, its bytes."""
    out = {}
    for root, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            data = None
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    data = f.read()
            elif stat.S_ISLNK(st.st_mode):
                data = os.readlink(path)
            out[os.path.relpath(path, top)] = (stat.S_IFMT(st.st_mode), st.st_uid, data)
    return out


def is_rebuilt(path):
    st = os.lstat(path)
    if not stat.S_ISREG(st.st_mode) or st.st_uid != os.geteuid() or st.st_size < 1 << 20:
        return False
    with open(path, "rb") as f:
        return f.read(8) == MAGIC


class HyphenCacheTest(robust.RobustTestCase):
    def render(self, cache, out):
        r = self.run_program([robust.VIEW, "-q"] + ARGS + ["-o", out, self.text],
                             env={"XDG_CACHE_HOME": cache})
        self.assertOutcome(r, 0, "")
        with open(out, "rb") as f:
            return f.read()

    def test_turned_caches(self):
        self.text = self.file("de.txt", TEXT)
        fresh = self.path("fresh")
        expected = self.render(fresh, self.path("fresh.png"))
        with open(os.path.join(fresh, ENTRY), "rb") as f:
            good = f.read()
        self.assertEqual(good[:8], MAGIC)
        root = os.geteuid() == 0

        def entry(data):
            def make(cache, outside):
                os.makedirs(os.path.dirname(os.path.join(cache, ENTRY)), 0o700)
                with open(os.path.join(cache, ENTRY), "wb") as f:
                    f.write(data)
            return make

        def fifo(cache, outside):
            entry(b"")(cache, outside)
            os.unlink(os.path.join(cache, ENTRY))
            os.mkfifo(os.path.join(cache, ENTRY))

        def link_to(target):
            def make(cache, outside):
                entry(b"")(cache, outside)
                os.unlink(os.path.join(cache, ENTRY))
                os.symlink(target.replace("OUTSIDE", outside), os.path.join(cache, ENTRY))
            return make

        def good_outside(cache, outside):
            with open(os.path.join(outside, "good.tables"), "wb") as f:
                f.write(good)
            link_to("OUTSIDE/good.tables")(cache, outside)

        def oversized(cache, outside):
            entry(good)(cache, outside)
            os.truncate(os.path.join(cache, ENTRY), 64 << 20)

        def folder_link(which):
            # The folder's place holds a link to a folder outside that has
            # a sound kept file in it.
            def make(cache, outside):
                os.makedirs(os.path.join(outside, "target", "hyphen"))
                with open(os.path.join(outside, "target", "hyphen", os.path.basename(ENTRY)),
                          "wb") as f:
                    f.write(good)
                os.makedirs(cache)
                target = os.path.join(outside, "target")
                if which == "hyphen":
                    os.mkdir(os.path.join(cache, "velto"), 0o700)
                    target = os.path.join(target, "hyphen")
                os.symlink(target, os.path.join(cache, "velto", "hyphen")
                           if which == "hyphen" else os.path.join(cache, "velto"))
            return make

        def owned_by_other(path):
            def make(cache, outside):
                entry(seed("too-long-match"))(cache, outside)
                os.chown(os.path.join(cache, path), OTHER_UID, OTHER_UID)
            return make

        def writable_by_all(cache, outside):
            entry(seed("too-long-match"))(cache, outside)
            os.chmod(os.path.join(cache, "velto", "hyphen"), 0o777)

        # (note, make(cache, outside), outcome): "rebuilt" (the entry is
        # replaced by sound tables), "kept" (the cache is left as it was:
        # refused or, for the sound one, used).
        rows = [
            ("a match one digit too long at the word's start", entry(seed("too-long-match")),
             "rebuilt"),
            ("an empty forbidden sequence", entry(seed("empty-nohyphen")), "rebuilt"),
            ("a root that falls back to itself", entry(seed("root-falls-back-to-itself")),
             "rebuilt"),
            ("a state that falls back to itself", entry(seed("state-falls-back-to-itself")),
             "rebuilt"),
            ("a FIFO", fifo, "rebuilt"),
            ("a link to /dev/zero", link_to("/dev/zero"), "rebuilt"),
            ("a link to sound tables outside", good_outside, "rebuilt"),
            ("larger than the dictionary can make", oversized, "rebuilt"),
            ("velto/ is a link", folder_link("velto"), "kept"),
            ("velto/hyphen/ is a link", folder_link("hyphen"), "kept"),
            ("hyphen/ may be written by all", writable_by_all, "kept"),
            ("sound tables", entry(good), "kept"),
        ]
        if root:
            rows += [
                ("the entry is another user's", owned_by_other(ENTRY), "rebuilt"),
                ("velto/ is another user's", owned_by_other("velto"), "kept"),
                ("velto/hyphen/ is another user's", owned_by_other(os.path.join("velto", "hyphen")),
                 "kept"),
            ]
        for n, (note, make, outcome) in enumerate(rows):
            with self.subTest(note):
                top = self.path("case%d" % n)
                cache, outside = os.path.join(top, "cache"), os.path.join(top, "outside")
                os.makedirs(outside)
                make(cache, outside)
                before, outside_before = snapshot(cache), snapshot(outside)
                picture = self.render(cache, os.path.join(top, "out.png"))
                self.assertEqual(picture, expected, "the picture differs")
                self.assertEqual(snapshot(outside), outside_before, "written outside the cache")
                if outcome == "rebuilt":
                    self.assertTrue(is_rebuilt(os.path.join(cache, ENTRY)))
                    leftovers = [p for p in snapshot(cache) if p.endswith(".tmp")]
                    self.assertEqual(leftovers, [])
                else:
                    self.assertEqual(snapshot(cache), before)
                shutil.rmtree(top)

    def test_cache_folder_may_be_a_link(self):
        # The cache folder itself is often a link to a larger disk.
        self.text = self.file("de.txt", TEXT)
        real = self.path("real-cache")
        os.mkdir(real)
        os.symlink(real, self.path("cache"))
        expected = self.render(self.path("fresh"), self.path("fresh.png"))
        self.assertEqual(self.render(self.path("cache"), self.path("out.png")), expected)
        self.assertTrue(is_rebuilt(os.path.join(real, ENTRY)))
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(real, "velto")).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(real, "velto", "hyphen")).st_mode),
                         0o700)


if __name__ == "__main__":
    robust.main()
