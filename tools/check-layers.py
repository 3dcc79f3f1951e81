#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The library's folders keep their layers, and its layout stages form a
chain.

    check-layers.py [SRC]     (SRC: libvelto/src by default)

A file of SRC includes, with a quoted include, only files of its own
folder and of the folders below it:

    render
    layout
    fonts
    markup   text       (neither includes the other)
    base
    velto-internal.hh   (the headers at the top of SRC: below every folder)

Inside layout/, a stage is a source and its header of one name (lines.cc
and lines.hh); no stage includes, through its files, a stage that
includes it back, however long the way round.

Prints one line per fault (file:line: what and why) and exits 1 on any;
exits 0 silently otherwise.
"""
import os
import re
import sys

# The lower the number, the lower the layer; folders of one number do not
# include each other.
LAYERS = {"": 0, "base": 1, "markup": 2, "text": 2, "fonts": 3, "layout": 4, "render": 5}
STAGES = "layout"
SOURCES = (".cc", ".hh", ".h", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(rel):
    """The first folder of a path relative to SRC, '' at the top."""
    return rel.split("/", 1)[0] if "/" in rel else ""


def resolve(src, rel, target):
    """The file (relative to SRC) an include of rel names, or None for one
    that lies outside SRC (public and generated headers)."""
    for base in (os.path.dirname(rel), ""):
        candidate = os.path.normpath(os.path.join(base, target))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(src, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def includes(src):
    """(file, line number, included file) of every quoted include of a
    file under SRC, paths relative to SRC."""
    found = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m:
                        target = resolve(src, rel, m.group(1))
                        if target:
                            found.append((rel, number, target))
    return found


def layer_faults(edges):
    faults = []
    for rel, number, target in edges:
        a, b = folder_of(rel), folder_of(target)
        if a == b:
            continue
        if a not in LAYERS or b not in LAYERS:
            faults.append(f"{rel}:{number}: includes {target}: folder '{a or b}' has no layer")
        elif LAYERS[b] == LAYERS[a]:
            faults.append(f"{rel}:{number}: includes {target}: {a}/ and {b}/ do not include "
                          "each other")
        elif LAYERS[b] > LAYERS[a]:
            faults.append(f"{rel}:{number}: includes {target}: {b}/ lies above {a or 'the top'}/")
    return faults


def stage_of(rel):
    return os.path.splitext(rel.split("/", 1)[1])[0]


def stage_cycles(edges):
    """Every strongly connected set of more than one stage, each as the
    includes that tie it."""
    graph = {}
    ties = {}
    for rel, number, target in edges:
        if folder_of(rel) != STAGES or folder_of(target) != STAGES:
            continue
        a, b = stage_of(rel), stage_of(target)
        graph.setdefault(a, set())
        graph.setdefault(b, set())
        if a != b:
            graph[a].add(b)
            ties.setdefault((a, b), f"{rel}:{number}")
    # Tarjan's strongly connected components, iteratively.
    index, low, on_stack, stack, sets = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is None:
                work.pop()
                if work:
                    parent = work[-1][0]
                    low[parent] = min(low[parent], low[node])
                if low[node] == index[node]:
                    members = []
                    while True:
                        top = stack.pop()
                        on_stack.discard(top)
                        members.append(top)
                        if top == node:
                            break
                    if len(members) > 1:
                        sets.append(sorted(members))
            elif child not in index:
                index[child] = low[child] = counter
                counter += 1
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(graph[child]))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])
    faults = []
    for members in sets:
        inside = set(members)
        where = [f"{ties[(a, b)]} ({a} -> {b})" for a in members for b in sorted(graph[a])
                 if b in inside]
        faults.append(f"{STAGES}/: the stages {', '.join(members)} include each other: "
                      + "; ".join(where))
    return faults


def main(argv):
    if len(argv) > 2:
        print("usage: check-layers.py [SRC]", file=sys.stderr)
        return 1
    here = os.path.dirname(os.path.abspath(__file__))
    src = argv[1] if len(argv) == 2 else os.path.join(here, "..", "libvelto", "src")
    if not os.path.isdir(src):
        print(f"check-layers.py: {src}: not a folder", file=sys.stderr)
        return 1
    edges = includes(src)
    faults = layer_faults(edges) + stage_cycles(edges)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
