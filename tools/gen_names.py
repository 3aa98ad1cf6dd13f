#!/usr/bin/env python3
"""Writes the class list of docs/NAMES.md from the product headers.

Every class and struct that a header of the program, its libraries or its
tools defines at namespace scope gets one line: its namespace-qualified name
and the first sentence of the comment right above it (or, without one, of the
header's opening comment). The lines are grouped by folder. What stands in
docs/NAMES.md above the line "## Every class, by folder" is written by hand
and kept as it is.

    gen_names.py            rewrites docs/NAMES.md
    gen_names.py --check    writes nothing; exit 1 when a header defines a
                            class the list lacks, or two classes share a name
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
NAMES = ROOT / "docs" / "NAMES.md"
MARKER = "## Every class, by folder"
# Folders that hold no product code.
SKIPPED = ("tests", "bench", "build", "docs", "resources", "cmake", ".git")

CLASS_RE = re.compile(r"^\s*(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\b([^;(]*)$")
NAMESPACE_RE = re.compile(r"^\s*namespace\s+([\w:]+)\s*\{")


def product_headers():
    for path in sorted(ROOT.rglob("*.h")):
        rel = path.relative_to(ROOT)
        if rel.parts[0] in SKIPPED or rel.parts[0].startswith("build"):
            continue
        yield rel


def without_template_head(code):
    """The line without a leading template<...> parameter list (which may itself name classes)."""
    stripped = code.lstrip()
    if not stripped.startswith("template"):
        return code
    start = stripped.find("<")
    if start < 0:
        return code
    depth = 0
    for k in range(start, len(stripped)):
        depth += {"<": 1, ">": -1}.get(stripped[k], 0)
        if depth == 0:
            return stripped[k + 1:]
    return ""


def first_sentence(lines):
    text = " ".join(line.strip() for line in lines if line.strip())
    text = re.sub(r"\s+", " ", text)
    match = re.match(r"(.+?[.:;])(\s|$)", text)
    sentence = match.group(1) if match else text
    return sentence.rstrip(":;").rstrip() + ("." if not sentence.endswith(".") else "")


def opening_comment(lines):
    block = []
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("#pragma"):
            continue
        if stripped.startswith("//"):
            block.append(stripped[2:])
            continue
        break
    return block


def definitions(rel):
    """(namespace, name, description) of each namespace-scope class in a header."""
    lines = (ROOT / rel).read_text(encoding="utf-8", errors="replace").splitlines()
    opening = opening_comment(lines)
    header_text = first_sentence(opening) if opening else ""
    # An opening comment may list its classes as "Name   what it is".
    listed = {}
    for entry in opening:
        row = re.match(r"\s*(\w+)\s{2,}(\S.*)$", entry)
        if row:
            listed[row.group(1)] = row.group(2).strip()
    found = []
    namespaces = []  # (name, brace depth at which it opened)
    depth = 0
    comment = []
    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        code = re.sub(r"//.*", "", line)
        code = re.sub(r'"(?:\\.|[^"\\])*"', '""', code)
        ns = NAMESPACE_RE.match(code)
        cls = CLASS_RE.match(without_template_head(code))
        if ns:
            namespaces.append((ns.group(1), depth))
        elif cls and depth == sum(1 for _ in namespaces) and not code.rstrip().endswith(";"):
            # A definition: the body's brace follows on this line or a later one
            # before any ';' (a forward declaration ends in ';').
            rest = code
            j = i
            while "{" not in rest and ";" not in rest and j + 1 < len(lines):
                j += 1
                rest += re.sub(r"//.*", "", lines[j])
            specialization = cls.group(3).lstrip().startswith("<")
            if "{" in rest.split(";")[0] and not specialization:
                namespace = "::".join(n for n, _ in namespaces)
                name = cls.group(2)
                if comment:
                    text = first_sentence(comment)
                elif name in listed:
                    text = first_sentence([listed[name]])
                else:
                    text = header_text
                found.append((namespace, name, text))
        if stripped.startswith("//"):
            comment.append(stripped[2:])
        elif stripped:
            comment = []
        opened = code.count("{")
        closed = code.count("}")
        depth += opened - closed
        while namespaces and depth <= namespaces[-1][1]:
            namespaces.pop()
        i += 1
    return found


def collect():
    by_folder = {}
    for rel in product_headers():
        for namespace, name, text in definitions(rel):
            folder = str(rel.parent)
            by_folder.setdefault(folder, []).append((name, namespace, text, rel.name))
    return by_folder


def render(by_folder):
    out = [MARKER, "",
           "Made by `tools/gen_names.py` from the headers (do not edit below this line by hand:",
           "run the script). Each line: the class, its namespace, the header, and the first",
           "sentence of the comment above it (or of the header's opening comment).", ""]
    for folder in sorted(by_folder):
        out.append(f"### `{folder}/`")
        out.append("")
        for name, namespace, text, header in sorted(by_folder[folder], key=lambda r: (r[0].lower(), r[3])):
            qualified = f"{namespace}::{name}" if namespace else name
            out.append(f"- `{qualified}` (`{header}`): {text}".rstrip())
        out.append("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    by_folder = collect()
    current = NAMES.read_text(encoding="utf-8")
    if MARKER not in current:
        print(f"{NAMES}: the line '{MARKER}' is missing", file=sys.stderr)
        return 1
    head = current[: current.index(MARKER)]
    if not args.check:
        NAMES.write_text(head + render(by_folder), encoding="utf-8")
        return 0
    status = 0
    listed = set(re.findall(r"^- `([\w:]+)` \(`([^`]+)`\)", current[current.index(MARKER):], re.M))
    owners = {}
    for folder, rows in by_folder.items():
        for name, namespace, _, header in rows:
            qualified = f"{namespace}::{name}" if namespace else name
            owners.setdefault(name, []).append(f"{folder}/{header}")
            if (qualified, header) not in listed:
                print(f"{folder}/{header}: {qualified} is missing from docs/NAMES.md (run tools/gen_names.py)")
                status = 1
    for name, places in sorted(owners.items()):
        if len(places) > 1:
            print(f"{name} is defined in {len(places)} headers: {', '.join(places)}; give one a name of its own")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
