#!/usr/bin/env python3
"""Checks that every library and tool includes only what its build declares.

A target owns the folder of the CMakeLists.txt that declares it and every
folder below it that has no CMakeLists.txt of its own. A source file of a
target may include headers of its own folders and of the targets it names
in its DEPS (nuv_library) or target_link_libraries, and of what those name in
turn; any other project header is a layering fault. Prints each fault as
FILE:LINE and exits 1 when there is one.

    check_layers.py [ROOT]
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
NOT_PRODUCT = ("tests", "bench", "docs", "resources", "cmake")

LIBRARY_RE = re.compile(r"nuv_library\(\s*(\w+)(?:\s+DEPS\s+([^)]*))?\)")
EXECUTABLE_RE = re.compile(r"add_(?:executable|library)\(\s*([\w-]+)")
LINK_RE = re.compile(r"target_link_libraries\(\s*([\w-]+)\s+(?:PUBLIC|PRIVATE|INTERFACE)?\s*([^)]*)\)")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def build_lists():
    for path in sorted(ROOT.rglob("CMakeLists.txt")):
        rel = path.relative_to(ROOT)
        if rel.parts[0] in NOT_PRODUCT or rel.parts[0].startswith("build") or len(rel.parts) == 1:
            continue
        yield rel.parent, path.read_text()


def targets():
    """Target name -> (folder, declared dependencies)."""
    found = {}
    for folder, text in build_lists():
        text = re.sub(r"#.*", "", text)
        for match in LIBRARY_RE.finditer(text):
            found[match.group(1)] = (folder, set((match.group(2) or "").split()))
        for match in EXECUTABLE_RE.finditer(text):
            found.setdefault(match.group(1), (folder, set()))
        for match in LINK_RE.finditer(text):
            if match.group(1) in found:
                deps = set(match.group(2).replace("PRIVATE", " ").replace("PUBLIC", " ").split())
                found[match.group(1)][1].update(deps)
    return found


def closure(name, found, seen=None):
    seen = set() if seen is None else seen
    for dep in found.get(name, (None, set()))[1]:
        if dep in found and dep not in seen:
            seen.add(dep)
            closure(dep, found, seen)
    return seen


def main():
    found = targets()
    # Several targets may share a folder (a tool's executable and its library):
    # they are one unit for this check.
    by_folder = {}
    for name, (folder, _) in found.items():
        by_folder.setdefault(folder, set()).add(name)
    folders = sorted(by_folder, key=lambda f: len(f.parts), reverse=True)

    def owner(rel):
        for folder in folders:
            if rel.parts[: len(folder.parts)] == folder.parts:
                return folder
        return None

    faults = []
    for folder, names in sorted(by_folder.items()):
        allowed = {folder}
        for name in names:
            allowed.update(found[dep][0] for dep in closure(name, found))
        for source in sorted((ROOT / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp") or owner(source.relative_to(ROOT)) != folder:
                continue
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE_RE.match(line)
                if not match:
                    continue
                target = ROOT / match.group(1)
                if not target.exists():
                    continue  # a generated header or one beside the file
                to = owner(target.relative_to(ROOT))
                if to is not None and to not in allowed:
                    faults.append(f"{source.relative_to(ROOT)}:{number}: includes {match.group(1)}, "
                                  f"but {'/'.join(folder.parts)} does not declare {'/'.join(to.parts)} "
                                  f"({', '.join(sorted(by_folder[to]))}) as a dependency")
    for fault in faults:
        print(fault)
    if not found:
        print("no targets found", file=sys.stderr)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
