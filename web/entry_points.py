#!/usr/bin/env python3
"""The page's calls of its modules, made from their C++ declarations.

    entry_points.py [--page | --lab] entry_points.h OUT.js [OUT.d.ts]

Reads the entry points that web/entry_points.h declares, in its sections
"Both modules", "The page's module" and "The measurement's module", and
writes velkoraPageCalls(module) and velkoraLabCalls(module) (with --page or
--lab, only that one): for each entry point of that module a function of its
C++ name that calls it through module.heapCall with the argument types its
declaration gives (a velkora_text a string, anything else a number), typed
for TypeScript's check in a JSDoc typedef; where OUT.d.ts is given, their declarations for TypeScript
too (a worker's check, in a scope of its own, reads them). Fails with the
line of a declaration it cannot read.
"""

import re
import sys

from generated_file import write_generated

DECLARATION = re.compile(r"^EMSCRIPTEN_KEEPALIVE +([^\n(]+?) *\b(velkora_[a-z0-9_]+)\(([^)]*)\);", re.M)


def kind(c_type):
    c_type = " ".join(c_type.split())
    if c_type == "velkora_text":
        return "string"
    if c_type == "void":
        return None
    if c_type in ("int", "double", "float") or c_type.endswith("*"):
        return "number"
    raise ValueError(c_type)


def main(argv):
    which_module = None
    if len(argv) > 1 and argv[1] in ("--page", "--lab"):
        which_module = argv[1][2:]
        argv = argv[:1] + argv[2:]
    if len(argv) not in (3, 4):
        sys.stderr.write("usage: entry_points.py [--page | --lab] entry_points.h OUT.js [OUT.d.ts]\n")
        return 2
    header, out = argv[1:3]
    with open(header, encoding="utf-8") as f:
        text = f.read()
    sections = {"both": [], "page": [], "lab": []}
    section = None
    for m in re.finditer(r"^// --- (.*)$|" + DECLARATION.pattern, text, re.M):
        if m.group(1) is not None:
            title = m.group(1)
            section = "both" if title.startswith("Both") else "page" if "page's" in title else "lab"
            continue
        line = text.count("\n", 0, m.start()) + 1
        returned, name, parameters = m.group(2), m.group(3), m.group(4)
        try:
            arguments = []
            for p in [p.strip() for p in parameters.split(",") if p.strip()]:
                c_type, argument = p.rsplit(" ", 1)
                arguments.append((argument.strip("*"), kind(c_type.strip() + ("*" if argument.startswith("*") else ""))))
            answer = kind(returned)
        except ValueError as error:
            sys.stderr.write(f"{header}:{line}: {name}: the type {error} is neither a velkora_text nor a number\n")
            return 1
        if section is None:
            sys.stderr.write(f"{header}:{line}: {name} stands before any section\n")
            return 1
        sections[section].append((name, arguments, answer))
    js_type = {"string": "string", "number": "number", None: "void"}
    lines = ["// Made from web/entry_points.h by web/entry_points.py; not to be edited.", "'use strict';"]
    for factory, parts, which, module_kind in (("velkoraPageCalls", ("both", "page"), "the page's module (createVelkora)",
                                                "page"),
                                        ("velkoraLabCalls", ("both", "lab"), "the measurement's module (createVelkoraLab)",
                                         "lab")):
        if which_module not in (None, module_kind):
            continue
        typedef = "Velkora" + factory[len("velkora"):]
        lines += ["/**", f" * @typedef {{{{"]
        for part in parts:
            for name, arguments, answer in sections[part]:
                signature = ", ".join(f"{a}: {js_type[k]}" for a, k in arguments)
                lines.append(f" *   {name}: ({signature}) => {js_type[answer]},")
        lines += [f" * }}}} {typedef}", " */",
                  "/**", f" * The entry points of {which}, each called with the types its C++ declares.",
                  " * @param {{ heapCall: (name: string, returnType: ?string, types: string[], args: unknown[]) => any }} module",
                  f" * @returns {{{typedef}}}", " */", f"function {factory}(module) {{", "  const calls = {};",
                  "  for (const [name, returned, types] of /** @type {[string, ?string, string[]][]} */ (["]
        for part in parts:
            for name, arguments, answer in sections[part]:
                types = ", ".join(f"'{k[0]}'" for _, k in arguments)
                returned = "null" if answer is None else f"'{answer[0]}'"
                lines.append(f"    ['{name}', {returned}, [{types}]],")
        lines += ["  ])) {", "    const kind = (t) => (t === 's' ? 'string' : 'number');",
                  "    const answer = returned && kind(returned);", "    const full = types.map(kind);",
                  "    calls[name] = (...args) => module.heapCall(name, answer, full, args);",
                  "  }", f"  return /** @type {{{typedef}}} */ (calls);", "}"]
    write_generated(out, "\n".join(lines) + "\n")
    if len(argv) == 4:
        declarations = ["// Made from web/entry_points.h by web/entry_points.py; not to be edited.",
                        "type VelkoraHeapCaller = { heapCall: (name: string, returnType: string | null, types: string[], "
                        "args: unknown[]) => any };"]
        for factory, parts in (("velkoraPageCalls", ("both", "page")), ("velkoraLabCalls", ("both", "lab"))):
            declarations.append(f"declare function {factory}(module: VelkoraHeapCaller): {{")
            for part in parts:
                for name, arguments, answer in sections[part]:
                    signature = ", ".join(f"{a}: {js_type[k]}" for a, k in arguments)
                    declarations.append(f"  {name}({signature}): {js_type[answer]};")
            declarations.append("};")
        write_generated(argv[3], "\n".join(declarations) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
