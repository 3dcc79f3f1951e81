#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails on a link of the HTML reference that leads nowhere: every href of
every page under the given directories that names a file of the reference
(not another site, not only an anchor) must name one that exists.

    python3 tools/check-doc-links.py build/docs/reference
"""
import os
import re
import sys
from urllib.parse import unquote, urlsplit

HREF = re.compile(r'\bhref="([^"]*)"')


def main(roots):
    broken, pages = [], 0
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in files:
                if not name.endswith(".html"):
                    continue
                pages += 1
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    html = f.read()
                for href in set(HREF.findall(html)):
                    url = urlsplit(href)
                    if url.scheme or url.netloc or not url.path:
                        continue
                    target = os.path.normpath(os.path.join(folder, unquote(url.path)))
                    if not os.path.exists(target):
                        broken.append("%s: %s" % (os.path.relpath(path, root), href))
    for b in sorted(broken):
        print("FAIL: broken link in " + b)
    if not pages:
        print("FAIL: no pages under " + " ".join(roots))
        return 1
    if not broken:
        print("ok: %d pages" % pages)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
