#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Lists every public function, type and enumeration value of the given
GIR files that carries no documentation, and fails if there is one.

    python3 tools/check-docs.py build/gir/Velto-1.0.gir build/gir/VeltoCairo-1.0.gir

The scanner copies each doc block of the headers into a <doc> element,
so a symbol without one is a symbol the reference would show bare.
"""
import sys
import xml.etree.ElementTree as ET

CORE = "{http://www.gtk.org/introspection/core/1.0}"
C = "{http://www.gtk.org/introspection/c/1.0}"
TYPES = ("class", "interface", "record", "union", "enumeration", "bitfield", "alias",
         "callback", "constant", "glib:boxed")
FUNCTIONS = ("function", "method", "constructor", "virtual-method", "function-macro")


def documented(element):
    doc = element.find(CORE + "doc")
    return doc is not None and (doc.text or "").strip() != ""


def name_of(element, parent):
    c_name = (element.get(C + "identifier") or element.get(C + "type")
              or element.get("{http://www.gtk.org/introspection/glib/1.0}type-name"))
    return c_name or (parent + "." + element.get("name", "?"))


def check(path):
    missing = []
    count = 0
    namespace = ET.parse(path).getroot().find(CORE + "namespace")
    for element in namespace:
        tag = element.tag.replace(CORE, "")
        if tag not in TYPES and tag not in FUNCTIONS:
            continue
        # Types made only for the type system (a class's struct) are not
        # the user's to read.
        if element.get("{http://www.gtk.org/introspection/glib/1.0}is-gtype-struct-for"):
            continue
        count += 1
        kind = "function" if tag in FUNCTIONS else tag
        if not documented(element):
            missing.append(f"{kind} {name_of(element, namespace.get('name'))}")
        owner = name_of(element, namespace.get("name"))
        for child in element:
            ctag = child.tag.replace(CORE, "")
            if ctag in FUNCTIONS or ctag == "member":
                count += 1
                if not documented(child):
                    what = "value" if ctag == "member" else "function"
                    missing.append(f"{what} {name_of(child, owner)}")
    return count, missing


def main(argv):
    failed = False
    for path in argv[1:]:
        count, missing = check(path)
        for m in missing:
            print(f"{path}: undocumented {m}", file=sys.stderr)
        if missing:
            failed = True
        print(f"{path}: {count - len(missing)} of {count} public symbols documented")
    return 1 if failed or len(argv) < 2 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
