#!/usr/bin/env python3
"""Puts the page together as one file.

    assemble_page.py OUTPUT PAGE STYLE MODULE LAB_MODULE LAB_PACKED WORKER_SIMD_PACKED
                     SCRIPT_DIR PAGE_SCRIPTS MEASUREMENT_SCRIPTS WORKER_SCRIPTS

Into the page's text go the styles, the module (its WebAssembly inside) and
the page's scripts (one script, in the order given); then the measurement's module and the map workers' SIMD
module (each packed, as pack_part.py writes it), the measurement's scripts
(which the page runs once the first chart is there, in the order given) and
the workers' scripts, as texts: an element <script type="text/plain"
id="NAME-script"> each, the measurement's marked data-runs and
data-measurement. PAGE_SCRIPTS, MEASUREMENT_SCRIPTS and WORKER_SCRIPTS are
names joined by commas, each SCRIPT_DIR/NAME.js. The page's
script has SCRIPT_DIR/page-calls.js (made from the modules' declarations)
before it; lab-calls.js comes first among the measurement's scripts (which
share the page's scope), and the page puts it before the scripts of the
workers that run the measurement's module. The policy
then allows the scripts the page runs by their SHA-256 hashes, and its one
style element by its own.
"""

import base64
import hashlib
import os
import re
import sys

from generated_file import write_generated


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def sha256(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


def part(text, what):
    # Either would end or change the <script> element that holds the part.
    for closing in ("</script", "<!--"):
        if closing in text:
            raise SystemExit(f"assemble_page.py: {what} holds {closing} and cannot stand inside the page")
    return text


def put(page, marker, text):
    if page.count(marker) != 1:
        raise SystemExit(f"assemble_page.py: the page has {page.count(marker)} of {marker}, not one")
    before, after = page.split(marker)
    return before + text + after


def main(argv):
    if len(argv) != 12:
        sys.stderr.write(__doc__)
        return 2
    (output, page_path, style, module, lab_module, lab_packed, worker_simd, script_dir, page_scripts,
     measurement_scripts, worker_scripts) = argv[1:]
    def script(name):
        return part(read(os.path.join(script_dir, f"{name}.js")), f"{name}.js")

    page = read(page_path)
    page = put(page, "/*STYLE*/", part(read(style), "the style"))
    page = put(page, "/*MODULE*/", part(read(module), "the module"))
    page = put(page, "/*SCRIPT*/", "\n".join(script(name) for name in ["page-calls", *page_scripts.split(",")]))
    page = put(page, "/*LAB_MODULE*/", part(read(lab_packed), "the measurement's module"))
    page = put(page, "/*WORKER_SIMD*/", part(read(worker_simd), "the map workers' module"))
    page = put(page, "<!--MEASUREMENT-SCRIPTS-->", "\n".join(
        f'<script type="text/plain" id="{name}-script" data-runs data-measurement>\n{script(name)}\n</script>'
        for name in ["lab-calls", *measurement_scripts.split(",")]))
    page = put(page, "<!--WORKER-SCRIPTS-->", "\n".join(
        f'<script type="text/plain" id="{name}-script">\n{script(name)}\n</script>'
        for name in worker_scripts.split(",")))
    # The scripts the page runs: each executed <script> element's text; a text
    # the page runs later as a script of its own (data-runs) too, and a packed
    # one by the text it was before it was packed. The workers' texts are data.
    hashes = [sha256(read(lab_module))]
    for m in re.finditer(r"<script([^>]*)>(.*?)</script>", page, re.S):
        tag, body = m.group(1), m.group(2)
        if "text/plain" not in tag or ("data-runs" in tag and "data-packed" not in tag):
            hashes.append(sha256(body))
    m = re.search(r"<style>(.*?)</style>", page, re.S)
    if not m:
        raise SystemExit(f"assemble_page.py: {page_path} has no <style> element")
    page = page.replace("/*STYLE_HASH*/", sha256(m.group(1)))
    if "/*SCRIPT_HASHES*/" not in page:
        raise SystemExit(f"assemble_page.py: {page_path} has no /*SCRIPT_HASHES*/ in its policy")
    page = page.replace("/*SCRIPT_HASHES*/", "".join(" " + h for h in hashes))
    write_generated(output, page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
