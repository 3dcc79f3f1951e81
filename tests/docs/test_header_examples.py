#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The code examples of the public headers' doc blocks compile as C and
run: each ```c block becomes the body of a function given `layout` (a
layout of a short text on a cairo font map) and `cr` (a cairo context on an
image), and a program calls them all in order.

    test_header_examples.py CC "CFLAGS" "LIBS" HEADER...
"""
import os
import re
import subprocess
import sys
import tempfile

CC, CFLAGS, LIBS = sys.argv[1:4]
HEADERS = sys.argv[4:]


def examples(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = []
    for block in re.findall(r"/\*\*\n(.*?)\*/", text, re.S):
        name = block.split("\n", 1)[0].strip(" *:")
        lines = [re.sub(r"^ \* ?", "", l) for l in block.split("\n")]
        for code in re.findall(r"^```c\n(.*?)^```$", "\n".join(lines), re.S | re.M):
            found.append((name, code))
    return found


def main():
    cases = [(os.path.basename(h), name, code) for h in HEADERS for name, code in examples(h)]
    if not cases:
        print("FAIL: no examples found")
        return 1
    program = ["#include <velto/velto-cairo.h>", "#include <stdio.h>", "#include <string.h>", ""]
    for i, (header, name, code) in enumerate(cases):
        program += ["/* %s: %s */" % (header, name),
                    "static void example_%d(VeltoLayout *layout, cairo_t *cr)" % i, "{",
                    "    (void) layout;", "    (void) cr;", "    {"]
        program += ["        " + l if l else "" for l in code.rstrip("\n").split("\n")]
        program += ["    }", "}", ""]
    program += ["int main(void)", "{",
                "    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 60);",
                "    cairo_t *cr = cairo_create(surface);",
                "    VeltoLayout *layout = velto_cairo_create_layout(cr);",
                "    velto_layout_set_text(layout, \"Hello wide world\", -1);"]
    program += ["    example_%d(layout, cr);" % i for i in range(len(cases))]
    program += ["    g_object_unref(layout);", "    cairo_destroy(cr);",
                "    cairo_surface_destroy(surface);", "    return 0;", "}", ""]
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "examples.c")
        with open(source, "w", encoding="utf-8") as f:
            f.write("\n".join(program))
        binary = os.path.join(tmp, "examples")
        build = subprocess.run([CC, "-std=c11", "-Wall", "-Werror", "-Wno-unused-variable",
                                "-Wno-unused-but-set-variable", "-o", binary, source]
                               + CFLAGS.split() + LIBS.split(), capture_output=True, text=True)
        if build.returncode != 0:
            print("FAIL: the examples do not compile:\n" + build.stderr)
            return 1
        run = subprocess.run([binary], capture_output=True, text=True, timeout=60)
        # An example may print an error it shows how to handle; a warning
        # or critical of the library means an example misuses it.
        if run.returncode != 0 or re.search(r"-(WARNING|CRITICAL) \*\*", run.stderr):
            print("FAIL: the examples ended with status %d:\n%s" % (run.returncode, run.stderr))
            return 1
    print("ok: %d examples" % len(cases))
    return 0


if __name__ == "__main__":
    sys.exit(main())
