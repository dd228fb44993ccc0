#!/usr/bin/env python3
"""The texts that the page's elements name, as a C++ table.

    element_texts.py velkora.html en.po OUT.h

An element of the page names its text by the catalogue's msgid:
data-text="name" for its text, data-text-ATTRIBUTE="name" for an attribute
(aria-label, label, ...); the page fills each. Writes the names with their Text
enumerators, so that the module hands the page its texts keyed by them. Fails
with the line and column of an element that names a text the catalogue lacks.
"""

import os
import re
import sys

from generated_file import write_generated

ATTRIBUTE = re.compile(r'\bdata-text(?:-([a-z-]+))?="([^"]*)"')
MSGID = re.compile(r'^msgid "([A-Za-z][A-Za-z0-9]*)"$', re.M)


def element_texts(html):
    """Each text an element of the page names, with its line and column, in the page's order."""
    for m in ATTRIBUTE.finditer(html):
        line = html.count("\n", 0, m.start()) + 1
        yield m.group(2), line, m.start() - (html.rfind("\n", 0, m.start()) + 1) + 1


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: element_texts.py velkora.html en.po OUT.h\n")
        return 2
    page, catalogue, out = argv[1:]
    with open(page, encoding="utf-8") as f:
        html = f.read()
    with open(catalogue, encoding="utf-8") as f:
        names = set(MSGID.findall(f.read()))
    named = []
    for name, line, column in element_texts(html):
        if name not in names:
            sys.stderr.write(f"{page}:{line}:{column}: the element names the text {name!r}, "
                             f"which {os.path.basename(catalogue)} does not have\n")
            return 1
        if name not in named:
            named.append(name)
    lines = ["#pragma once", "// Made from web/page/velkora.html by web/element_texts.py; not to be edited.", "",
             '#include "texts/texts.h"', "", "namespace velkora::web {", "",
             "struct ElementText {", "    const char* name;", "    Text text;", "};", "",
             "// Each text that an element of the page names (data-text, data-text-ATTRIBUTE).",
             "inline constexpr ElementText elementTexts[] = {"]
    lines += [f'    {{"{n}", Text::{n}}},' for n in named]
    lines += ["};", "", "} // namespace velkora::web", ""]
    write_generated(out, "\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
