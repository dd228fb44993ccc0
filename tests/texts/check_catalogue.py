#!/usr/bin/env python3
"""The catalogue as gettext's msgfmt checks it, and no text in it unused.

    check_catalogue.py MSGFMT SOURCE_DIR

Every msgid of texts/en.po must be asked for somewhere as Text::name (or,
for velkora-sim's own, SimText::name) in the program's sources, or named by
an element of the page (data-text="name", data-text-ATTRIBUTE="name"), and
every name an element gives must be a msgid; each .po file must pass
msgfmt --check.
"""

import pathlib
import re
import subprocess
import sys


def main(msgfmt, source):
    root = pathlib.Path(source)
    failures = []
    catalogues = sorted((root / "texts").glob("*.po"))
    if not any(p.name == "de.po" for p in catalogues) or not any(p.name == "en.po" for p in catalogues):
        failures.append("texts/ lacks de.po or en.po")
    for po in catalogues:
        run = subprocess.run([msgfmt, "--check", "-o", "/dev/null", str(po)], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"msgfmt --check {po.name}: {run.stderr.strip()}")
    names = re.findall(r'^msgid "([^"]+)"$', (root / "texts" / "en.po").read_text(encoding="utf-8"), re.M)
    used = set()
    skip = {"build", "tests", "node_modules", ".git"}
    for path in root.rglob("*"):
        if path.suffix not in (".cpp", ".h") or any(part in skip or part.startswith("build")
                                                     for part in path.relative_to(root).parts):
            continue
        used.update(re.findall(r"\b(?:Sim)?Text::([A-Za-z0-9]+)", path.read_text(encoding="utf-8", errors="replace")))
    # The page's elements name their texts.
    page = root / "web" / "page" / "velkora.html"
    sys.path.insert(0, str(root / "web"))
    from element_texts import element_texts  # the build's own reading of the page
    for name, line, _ in element_texts(page.read_text(encoding="utf-8")):
        used.add(name)
        if name not in names:
            failures.append(f"web/page/velkora.html:{line}: an element names the text {name!r}, which texts/en.po lacks")
    # The generator itself asks for the languages' names.
    used.update(re.findall(r'get\("([A-Za-z0-9]+)"\)', (root / "texts" / "catalogue.py").read_text(encoding="utf-8")))
    for name in names:
        if name not in used:
            kind = "SimText" if name.startswith("sim") else "Text"
            failures.append(f"texts/en.po: {name} is asked for nowhere ({kind}::{name})")
    for failure in failures:
        print(failure)
    print(f"{len(names)} texts, {len(catalogues)} languages: " + ("faults above" if failures else "all checked"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
