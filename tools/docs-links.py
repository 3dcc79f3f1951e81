#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a copy of a GIR file whose documentation links the symbols it
names, for gi-docgen:

    python3 tools/docs-links.py IN.gir OUT.gir [OTHER.gir...]

In the text of each <doc> element (outside code blocks and `code`), a
function named as `velto_layout_set_text()` becomes
[method@Velto.Layout.set_text] and a type named as `#VeltoLayout`
[class@Velto.Layout], for the symbols of IN.gir and of the OTHER.gir files
that IN.gir includes; any other name stays as it is.  The headers keep
their plain C names, which read well in C, and the reference gets links.
"""
import re
import sys
import xml.etree.ElementTree as ET

TYPE_KINDS = {"class": "class", "interface": "iface", "record": "struct",
              "enumeration": "enum", "bitfield": "flags", "callback": "callback",
              "alias": "alias"}
MEMBER_KINDS = {"method": "method", "constructor": "ctor", "function": "func"}


def namespaces(path):
    """The file's own XML namespaces by prefix ("" the default one), in the
    {uri} form ElementTree writes before a name."""
    return {prefix: "{%s}" % uri
            for _, (prefix, uri) in ET.iterparse(path, events=("start-ns",))}


def symbols(path):
    """(namespace, its included namespaces, {C function: link}, {C type: link})."""
    xmlns = namespaces(path)
    core, c_ns, glib = xmlns.get("", ""), xmlns.get("c", ""), xmlns.get("glib", "")
    root = ET.parse(path).getroot()
    includes = {i.get("name") for i in root.iter(core + "include")}
    ns = root.find(core + "namespace")
    name = ns.get("name")
    functions, types = {}, {}
    for element in ns:
        tag = element.tag[len(core):] if element.tag.startswith(core) else None
        if tag == "function" and element.get("moved-to"):
            continue  # documented as the function of its type
        if tag == "function":
            functions[element.get(c_ns + "identifier")] = "func@%s.%s" % (name, element.get("name"))
        elif tag in TYPE_KINDS:
            kind = TYPE_KINDS[tag]
            c_type = element.get(c_ns + "type") or element.get(glib + "type-name")
            if c_type:
                types[c_type] = "%s@%s.%s" % (kind, name, element.get("name"))
            for member in element:
                mtag = member.tag[len(core):] if member.tag.startswith(core) else None
                if mtag in MEMBER_KINDS and member.get(c_ns + "identifier"):
                    functions[member.get(c_ns + "identifier")] = "%s@%s.%s.%s" % (
                        MEMBER_KINDS[mtag], name, element.get("name"), member.get("name"))
    return name, includes, functions, types


FUNCTION = re.compile(r"(?<![\w`\[@.])([a-z][a-z0-9]*(?:_[a-z0-9]+)+)\(\)")
TYPE = re.compile(r"(?<![\w&])#([A-Z][A-Za-z0-9]+)\b")
CODE = re.compile(r"(```.*?```|`[^`\n]*`)", re.S)


def link_text(text, functions, types):
    def plain(part):
        part = FUNCTION.sub(lambda m: "[%s]" % functions[m.group(1)]
                            if m.group(1) in functions else m.group(0), part)
        return TYPE.sub(lambda m: "[%s]" % types[m.group(1)]
                        if m.group(1) in types else m.group(0), part)
    pieces = CODE.split(text)
    return "".join(p if i % 2 else plain(p) for i, p in enumerate(pieces))


DOC = re.compile(r"(<doc\b[^>]*>)(.*?)(</doc>)", re.S)


def main(argv):
    source, target, others = argv[1], argv[2], argv[3:]
    name, includes, functions, types = symbols(source)
    for other in others:
        other_name, _, other_functions, other_types = symbols(other)
        if other_name in includes and other_name != name:
            functions.update(other_functions)
            types.update(other_types)
    with open(source, encoding="utf-8") as f:
        data = f.read()
    data = DOC.sub(lambda m: m.group(1) + link_text(m.group(2), functions, types) + m.group(3),
                   data)
    with open(target, "w", encoding="utf-8") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
