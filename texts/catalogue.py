#!/usr/bin/env python3
"""Turns the catalogue of texts (one gettext .po file per language) into C++.

    catalogue.py OUT_DIR de.po en.po [more.po ...]

Each entry's msgid is the text's name (a C++ identifier); its msgstr the text
in that language, with placeholders {name}; an entry with msgid_plural has a
form for one and one for several. German comes first and is complete, as is
English; another language may leave entries out (they are English then).
Texts named sim... are velkora-sim's own (its help, its messages): they
form a part of the catalogue of their own, which only velkora-sim links.
A plural has as many forms as the header's Plural-Forms names, and its
expression chooses the form for a count. The texts flagged "first-screen"
(those of the page's first screen) come first and are unpacked first.
Writes catalogue.h (the names and the languages), sim_catalogue.h (the
names of velkora-sim's texts), catalogue.cpp and catalogue_sim.cpp (the
texts, compressed) and catalogue_names.cpp (the names as texts, for the
tests). Fails with the file and line of the first fault.
"""

import os
import re
import sys
import zlib

PLACEHOLDER = re.compile(r"\{([A-Za-z][A-Za-z0-9]*)\}")
NAME = re.compile(r"^[a-z][A-Za-z0-9]*$")
# velkora-sim's own texts: its help and its messages.
SIM_NAME = re.compile(r"^sim[A-Z]")
GENERATED = "// Made from the catalogue (texts/*.po) by texts/catalogue.py; not to be edited."
class Fault(Exception):
    pass


def unquote(text, where):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise Fault(f"{where}: a quoted string was expected")
    out = []
    i = 1
    body = text[1:-1]
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            i += 1
            if i >= len(body):
                raise Fault(f"{where}: a backslash ends the string")
            e = body[i]
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(e))
            if out[-1] is None:
                raise Fault(f"{where}: unknown escape \\{e}")
        elif c == '"':
            raise Fault(f"{where}: an unescaped quote inside the string")
        else:
            out.append(c)
        i += 1
    return "".join(out)


def read_po(path):
    """The entries of a .po file: a list of dicts with line, msgid, plural, forms, comments."""
    entries = []
    entry = None
    field = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    def finish():
        nonlocal entry
        if entry is not None and "msgid" in entry:
            entries.append(entry)
        entry = None
    for number, raw in enumerate(lines, 1):
        line = raw.strip()
        where = f"{path}:{number}"
        if not line:
            finish()
            field = None
            continue
        if line.startswith("#"):
            if entry is not None and "msgid" in entry and field is not None:
                finish()
            if entry is None:
                entry = {"line": number, "comments": []}
            entry["comments"].append(line)
            continue
        if entry is None:
            entry = {"line": number, "comments": []}
        m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")$', line)
        if m:
            key, index, value = m.group(1), m.group(2), unquote(m.group(3), where)
            if key == "msgctxt":
                raise Fault(f"{where}: the catalogue names each text by its msgid; msgctxt is not used")
            if key == "msgid":
                if "msgid" in entry:
                    raise Fault(f"{where}: msgid without a blank line after the entry before")
                entry["msgid"] = value
                entry["line"] = number
                field = ("msgid", None)
            elif key == "msgid_plural":
                entry["plural"] = value
                field = ("msgid_plural", None)
            else:
                slot = int(index) if index is not None else 0
                entry.setdefault("forms", {})
                if slot in entry["forms"]:
                    raise Fault(f"{where}: msgstr[{slot}] twice")
                entry["forms"][slot] = value
                field = ("msgstr", slot)
            continue
        if line.startswith('"') and field is not None:
            value = unquote(line, where)
            kind, slot = field
            if kind == "msgid":
                entry["msgid"] += value
            elif kind == "msgid_plural":
                entry["plural"] += value
            else:
                entry["forms"][slot] += value
            continue
        raise Fault(f"{where}: {line[:40]!r} is no part of a .po entry")
    finish()
    return entries


def header_fields(entry, path):
    fields = {}
    for part in entry.get("forms", {}).get(0, "").split("\n"):
        if ":" in part:
            k, v = part.split(":", 1)
            fields[k.strip()] = v.strip()
    if "Language" not in fields:
        raise Fault(f"{path}:{entry['line']}: the header names no Language")
    return fields


# A Plural-Forms expression: C on the count n (numbers, n, ( ), ! and the
# binary operators of C's precedence, and ?:), read into a tree that is
# written back as fully parenthesised C++ and evaluated here to check it.
BINARY = [["||"], ["&&"], ["==", "!="], ["<", "<=", ">", ">="], ["+", "-"], ["*", "/", "%"]]
TOKEN = re.compile(r"\s*(\d+|n|\|\||&&|==|!=|<=|>=|[<>+\-*/%!?:()])")


def parse_plural(text, fault):
    tokens, at = [], 0
    text = text.strip()
    while at < len(text):
        m = TOKEN.match(text, at)
        if not m:
            raise fault(f"{text[at:at + 10]!r} is not part of a plural expression")
        tokens.append(m.group(1))
        at = m.end()
        while at < len(text) and text[at].isspace():
            at += 1
    pos = 0

    def peek():
        return tokens[pos] if pos < len(tokens) else None

    def take(expected=None):
        nonlocal pos
        token = peek()
        if token is None or (expected is not None and token != expected):
            raise fault(f"expected {expected or 'more'} in the plural expression")
        pos += 1
        return token

    def conditional():
        test = binary(0)
        if peek() == "?":
            take("?")
            yes = conditional()
            take(":")
            return ("?", test, yes, conditional())
        return test

    def binary(level):
        if level == len(BINARY):
            return unary()
        left = binary(level + 1)
        while peek() in BINARY[level]:
            left = (take(), left, binary(level + 1))
        return left

    def unary():
        token = take()
        if token == "!":
            return ("!", unary())
        if token == "(":
            inner = conditional()
            take(")")
            return inner
        if token == "n" or token.isdigit():
            return token
        raise fault(f"{token!r} where a number or n was expected in the plural expression")

    tree = conditional()
    if pos != len(tokens):
        raise fault(f"{tokens[pos]!r} after the end of the plural expression")
    return tree


def plural_cpp(tree):
    if isinstance(tree, str):
        return tree if tree == "n" else f"{tree}ULL"
    if tree[0] == "?":
        return f"({plural_cpp(tree[1])} ? {plural_cpp(tree[2])} : {plural_cpp(tree[3])})"
    if tree[0] == "!":
        return f"(!{plural_cpp(tree[1])})"
    return f"({plural_cpp(tree[1])} {tree[0]} {plural_cpp(tree[2])})"


def plural_value(tree, n):
    if isinstance(tree, str):
        return n if tree == "n" else int(tree)
    op = tree[0]
    if op == "?":
        return plural_value(tree[2], n) if plural_value(tree[1], n) else plural_value(tree[3], n)
    if op == "!":
        return int(not plural_value(tree[1], n))
    a, b = plural_value(tree[1], n), plural_value(tree[2], n)
    if op in ("/", "%") and b == 0:
        raise ZeroDivisionError
    return {"||": lambda: int(bool(a or b)), "&&": lambda: int(bool(a and b)), "==": lambda: int(a == b),
            "!=": lambda: int(a != b), "<": lambda: int(a < b), "<=": lambda: int(a <= b), ">": lambda: int(a > b),
            ">=": lambda: int(a >= b), "+": lambda: a + b, "-": lambda: a - b, "*": lambda: a * b,
            "/": lambda: a // b, "%": lambda: a % b}[op]()


def plural_rule(fields, path, line):
    """The header's Plural-Forms: how many forms a plural has, and which one a
    count takes (C++ on n); checked on the counts 0 to 1000."""
    forms = fields.get("Plural-Forms", "nplurals=2; plural=(n != 1);")
    m = re.match(r"^nplurals\s*=\s*(\d+)\s*;\s*plural\s*=\s*(.*?);?\s*$", forms)
    if not m or not 1 <= int(m.group(1)) <= 6:
        raise Fault(f"{path}:{line}: Plural-Forms {forms!r} is not \"nplurals=N; plural=EXPRESSION;\" with N of 1 to 6")
    count = int(m.group(1))
    tree = parse_plural(m.group(2), lambda why: Fault(f"{path}:{line}: Plural-Forms: {why}"))
    for n in range(1001):
        try:
            value = plural_value(tree, n)
        except ZeroDivisionError:
            raise Fault(f"{path}:{line}: Plural-Forms divides by zero for n = {n}")
        if not 0 <= value < count:
            raise Fault(f"{path}:{line}: Plural-Forms gives form {value} for n = {n}, of {count}")
    return {"forms": count, "cpp": plural_cpp(tree)}


def load(path):
    entries = read_po(path)
    header = next((e for e in entries if e["msgid"] == ""), None)
    if header is None:
        raise Fault(f"{path}:1: the catalogue has no header entry (msgid \"\")")
    fields = header_fields(header, path)
    language = fields["Language"].replace("-", "_").split("_")[0].lower()
    rule = plural_rule(fields, path, header["line"])
    texts = {}
    for e in entries:
        if e["msgid"] == "":
            continue
        where = f"{path}:{e['line']}"
        name = e["msgid"]
        if not NAME.match(name):
            raise Fault(f"{where}: {name!r} is no text name (a C++ identifier, beginning lower case)")
        if name in texts:
            raise Fault(f"{where}: {name} twice")
        forms = e.get("forms", {})
        plural = "plural" in e
        wanted = list(range(rule["forms"])) if plural else [0]
        if sorted(forms) != wanted:
            raise Fault(f"{where}: {name} needs " + (f"msgstr[0] to msgstr[{rule['forms'] - 1}]" if plural
                                                     else "one msgstr"))
        flags = {f.strip() for c in e["comments"] if c.startswith("#,") for f in c[2:].split(",")}
        texts[name] = {"forms": [forms[k] for k in wanted], "plural": plural, "line": e["line"],
                       "fuzzy": "fuzzy" in flags, "firstScreen": "first-screen" in flags, "comments": e["comments"]}
    return {"path": path, "language": language, "rule": rule, "texts": texts, "fields": fields}


def placeholders(text):
    return sorted(set(PLACEHOLDER.findall(text)))


def check(catalogues):
    german = next((c for c in catalogues if c["language"] == "de"), None)
    english = next((c for c in catalogues if c["language"] == "en"), None)
    if german is None or english is None:
        raise Fault("the catalogue needs de.po and en.po")
    names = list(english["texts"])
    for c in catalogues:
        for name, t in c["texts"].items():
            where = f"{c['path']}:{t['line']}"
            if name not in english["texts"]:
                raise Fault(f"{where}: {name} is not in {english['path']}")
            e = english["texts"][name]
            if t["plural"] != e["plural"]:
                raise Fault(f"{where}: {name} has a plural form in one language only")
            if t["firstScreen"] != e["firstScreen"]:
                raise Fault(f"{where}: {name} is flagged first-screen in one language only")
            for form in t["forms"]:
                if not form and c is not english:
                    continue
                # A plural's form for one may say "one" where the others say {count}.
                if placeholders(form) != placeholders(e["forms"][0]) and not (
                        t["plural"] and placeholders(form) == placeholders(e["forms"][-1])):
                    raise Fault(f"{where}: {name} has the placeholders {placeholders(form)}, "
                                f"English {placeholders(e['forms'][0])}")
    for c in (german, english):
        for name in names:
            t = c["texts"].get(name)
            if t is None or any(not f for f in t["forms"]) or t["fuzzy"]:
                raise Fault(f"{c['path']}: {name} has no text (German and English are complete)")
    return names


def cpp_string(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def part_tables(catalogues, english, names, first_screen, prefix, slot):
    """A part's tables: whether each text has a plural, and each language's
    forms in one string, compressed (raw DEFLATE) and inflated on first use:
    a language of F plural forms gives text i the forms F*i to F*i + F - 1
    (a text without a plural its one form first, the others empty), each
    ended by a NUL; an empty one is missing."""
    out = [f"static const bool {prefix}IsPlural[{len(names)}] = {{"]
    out += [f"    {'true' if english['texts'][n]['plural'] else 'false'}," for n in names]
    out += ["};", ""]
    rows = []
    for c in catalogues:
        code = c["language"]
        count = c["rule"]["forms"]
        joined = bytearray()
        first_bytes = 0
        for i, n in enumerate(names):
            if i == first_screen:
                first_bytes = len(joined)
            t = c["texts"].get(n)
            for form_slot in range(count):
                form = ""
                if t is not None and not t["fuzzy"] and form_slot < len(t["forms"]):
                    form = t["forms"][form_slot]
                joined += form.encode("utf-8") + b"\0"
        if first_screen >= len(names):
            first_bytes = len(joined)
        packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
        packed = packer.compress(bytes(joined)) + packer.flush()
        out.append(f"static const unsigned char {prefix}_{code}_packed[{len(packed)}] = {{")
        for i in range(0, len(packed), 24):
            out.append("    " + ", ".join(str(b) for b in packed[i:i + 24]) + ",")
        out += ["};", ""]
        rows.append(f"    {{{cpp_string(code)}, {prefix}_{code}_packed, sizeof {prefix}_{code}_packed, {first_bytes}, "
                    f"{count}, [](unsigned long long n) -> std::size_t {{ return static_cast<std::size_t>("
                    f"{c['rule']['cpp']}); }}}},")
    out.append(f"static const LanguageTexts {prefix}Languages[languageCount] = {{")
    out += rows
    out += ["};", "", f"const Part {prefix}Texts = {{{slot}, {len(names)}, {first_screen}, {prefix}IsPlural, "
            f"{prefix}Languages}};", ""]
    return out


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    if len(argv) < 4:
        sys.stderr.write("usage: catalogue.py OUT_DIR de.po en.po [more.po ...]\n")
        return 2
    out_dir = argv[1]
    try:
        catalogues = [load(p) for p in argv[2:]]
        seen = set()
        for c in catalogues:
            if c["language"] in seen:
                raise Fault(f"{c['path']}: the language {c['language']} twice")
            seen.add(c["language"])
        names = check(catalogues)
    except (Fault, OSError, UnicodeDecodeError) as fault:
        sys.stderr.write(f"catalogue.py: {fault}\n")
        return 1
    # German first: the window's language and the one taken where none is asked for.
    catalogues.sort(key=lambda c: (c["language"] != "de", c["language"] != "en", c["language"]))
    english = next(c for c in catalogues if c["language"] == "en")
    # The texts flagged first-screen (the page's first screen shows them) come first: they are unpacked before the rest.
    sim_first = [n for n in names if SIM_NAME.match(n) and english["texts"][n]["firstScreen"]]
    if sim_first:
        sys.stderr.write(f"catalogue.py: {english['path']}:{english['texts'][sim_first[0]]['line']}: {sim_first[0]} is "
                         "velkora-sim's and cannot be on the page's first screen\n")
        return 1
    # velkora-sim's own texts (named sim...) are a part of their own, which only it links.
    sim_names = [n for n in names if SIM_NAME.match(n)]
    program_names = ([n for n in names if english["texts"][n]["firstScreen"]] +
                     [n for n in names if not SIM_NAME.match(n) and not english["texts"][n]["firstScreen"]])
    first_screen = sum(1 for n in names if english["texts"][n]["firstScreen"])

    header = ["#pragma once", GENERATED, "", "#include <cstddef>", "#include <cstdint>", "", "namespace velkora {", "",
              "// The name of each text of the catalogue.",
              "enum class Text : std::uint16_t {"]
    header += [f"    {n}," for n in program_names]
    header += ["};", "", f"inline constexpr std::size_t textCount = {len(program_names)};",
               "// The first texts, those of the page's first screen, are unpacked before the rest.",
               f"inline constexpr std::size_t firstScreenTexts = {first_screen};", "",
               "// The catalogue's languages, German first.",
               "enum class Language : std::uint8_t {"]
    header += [f"    {c['language']}," for c in catalogues]
    header += ["};", "", f"inline constexpr std::size_t languageCount = {len(catalogues)};", "",
               "} // namespace velkora", ""]
    sim_header = ["#pragma once", GENERATED, "", "#include <cstddef>", "#include <cstdint>", "",
                  "namespace velkora {", "", "// The name of each of velkora-sim's own texts.",
                  "enum class SimText : std::uint16_t {"]
    sim_header += [f"    {n}," for n in sim_names]
    sim_header += ["};", "", f"inline constexpr std::size_t simTextCount = {len(sim_names)};", "",
                   "} // namespace velkora", ""]

    body = ["#include \"texts/catalogue_tables.h\"", "", "namespace velkora::catalogue {", ""]
    body += part_tables(catalogues, english, program_names, first_screen, "program", 0)
    # Each language's name in itself, kept apart: a choice of language needs no language inflated.
    body.append("const char* const languageNames[languageCount] = {")
    for c in catalogues:
        t = c["texts"].get("languageName")
        body.append(f"    {cpp_string(t['forms'][0] if t else c['language'])},")
    body += ["};", "", "} // namespace velkora::catalogue", ""]
    sim_body = ["#include \"texts/sim_texts.h\"", "#include \"texts/catalogue_tables.h\"", "",
                "namespace velkora::catalogue {", ""]
    sim_body += part_tables(catalogues, english, sim_names, 0, "sim", 1)
    sim_body += ["} // namespace velkora::catalogue", ""]

    # The names, for the tests alone: the program asks for a text by its enumerator.
    names_body = ["#include \"texts/catalogue_tables.h\"", "#include \"texts/sim_texts.h\"", "",
                  "namespace velkora::catalogue {", "", "const char* const textNames[textCount] = {"]
    names_body += [f"    {cpp_string(n)}," for n in program_names]
    names_body += ["};", "", "const char* const simTextNames[simTextCount] = {"]
    names_body += [f"    {cpp_string(n)}," for n in sim_names]
    names_body += ["};", "", "} // namespace velkora::catalogue", ""]

    os.makedirs(os.path.join(out_dir, "texts"), exist_ok=True)
    write_if_changed(os.path.join(out_dir, "texts", "catalogue.h"), "\n".join(header))
    write_if_changed(os.path.join(out_dir, "texts", "sim_catalogue.h"), "\n".join(sim_header))
    write_if_changed(os.path.join(out_dir, "texts", "catalogue.cpp"), "\n".join([GENERATED, ""] + body))
    write_if_changed(os.path.join(out_dir, "texts", "catalogue_sim.cpp"), "\n".join([GENERATED, ""] + sim_body))
    write_if_changed(os.path.join(out_dir, "texts", "catalogue_names.cpp"), "\n".join([GENERATED, ""] + names_body))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
