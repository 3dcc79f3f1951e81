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

# Elements and attributes are read by their local names: the file's own
# namespaces say nothing more here.
TYPES = ("class", "interface", "record", "union", "enumeration", "bitfield", "alias",
         "callback", "constant", "boxed")
FUNCTIONS = ("function", "method", "constructor", "virtual-method", "function-macro")


def local(name):
    return name.rsplit("}", 1)[-1]


def prefixed(element, name):
    """The value of the namespaced attribute whose local name is name."""
    for key, value in element.attrib.items():
        if key.startswith("{") and local(key) == name:
            return value
    return None


def child(element, tag):
    return next((c for c in element if local(c.tag) == tag), None)


def documented(element):
    doc = child(element, "doc")
    return doc is not None and (doc.text or "").strip() != ""


def name_of(element, parent):
    c_name = (prefixed(element, "identifier") or prefixed(element, "type")
              or prefixed(element, "type-name"))
    return c_name or (parent + "." + element.get("name", "?"))


def check(path):
    missing = []
    count = 0
    namespace = child(ET.parse(path).getroot(), "namespace")
    for element in namespace:
        tag = local(element.tag)
        if tag not in TYPES and tag not in FUNCTIONS:
            continue
        # Types made only for the type system (a class's struct) are not
        # the user's to read.
        if prefixed(element, "is-gtype-struct-for"):
            continue
        count += 1
        kind = "function" if tag in FUNCTIONS else tag
        if not documented(element):
            missing.append(f"{kind} {name_of(element, namespace.get('name'))}")
        owner = name_of(element, namespace.get("name"))
        for member in element:
            ctag = local(member.tag)
            if ctag in FUNCTIONS or ctag == "member":
                count += 1
                if not documented(member):
                    what = "value" if ctag == "member" else "function"
                    missing.append(f"{what} {name_of(member, owner)}")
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
