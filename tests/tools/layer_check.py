#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own, or
from a library that its folder's library does not name in CMakeLists.txt,
and when one of the door kit's public headers (include/kivo/) includes
anything but the standard library and the other public headers.

The layers, lowest first, are the layer table of ARCHITECTURE.md; a folder
may include its own headers and those of lower layers only. Folders on one
level (clreol, lines and nodeconsole) do not include each other.

usage: layer_check.py <source root>
"""

import pathlib
import re
import sys

# folder -> layer, numbered as the layer table numbers them (1 lowest);
# the tests sit on top and may use anything, the fuzz targets and the
# benchmarks above them use the test doubles too.
LEVELS = {
    "console": 1,
    "support": 2,
    "scrsave": 2,
    "serial": 3,
    "base": 4,
    "getsys": 5,
    "putsys": 6,
    "dropfile": 7,
    "display": 8,
    "clreol": 9,
    "lines": 9,
    "nodeconsole": 9,
    "jmblin": 10,
    "kivo": 11,
    "tests": 12,
    "bench": 13,  # uses the test doubles of tests/support/
    "fuzz": 13,  # the same
    "doortest": 13,  # the installed test kit, over the test doubles
}

# The folder whose library is built under another name.
LIBRARY_OF = {"kivo": "kivoapp", "doortest": "kivodoor_testing"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def declared_links(cmake_text):
    """library -> the libraries it names, from door_library() and
    target_link_libraries() calls."""
    links = {}
    for name, rest in re.findall(r"door_library\((\w+)([^)]*)\)", cmake_text):
        links.setdefault(name, set()).update(rest.split())
    for name, rest in re.findall(
            r"target_link_libraries\((\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)([^)]*)\)", cmake_text):
        links.setdefault(name, set()).update(rest.split())
    return links


def header_folder(root, source, include):
    """The top folder the include resolves to, or None for a header outside
    the tree."""
    for base in (source.parent, root, root / "tests"):
        candidate = (base / include).resolve()
        if candidate.is_file():
            try:
                return candidate.relative_to(root).parts[0]
            except ValueError:
                return None
    return None


def check(root):
    links = declared_links((root / "CMakeLists.txt").read_text())
    problems = []
    for folder, level in LEVELS.items():
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for include in INCLUDE.findall(source.read_text(errors="replace")):
                target = header_folder(root, source, include)
                if target is None or target == folder:
                    continue
                where = f"{source.relative_to(root)}: #include \"{include}\""
                if target not in LEVELS:
                    problems.append(f"{where}: {target}/ is in no layer")
                elif LEVELS[target] >= level:
                    problems.append(f"{where}: {target}/ is not below {folder}/")
                elif level < LEVELS["tests"]:
                    library = LIBRARY_OF.get(folder, folder)
                    if target not in links.get(library, set()):
                        problems.append(f"{where}: {library} does not link {target}")
    problems += check_public_headers(root)
    return problems


# The door kit's public headers (include/kivo/), installed for door authors:
# they include the standard library and each other only, never a header of
# the framework's folders.
PUBLIC_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^>"]+)[>"]', re.MULTILINE)


def check_public_headers(root):
    problems = []
    for header in sorted((root / "include").rglob("*.h")):
        for include in PUBLIC_INCLUDE.findall(header.read_text(errors="replace")):
            if "/" not in include and "." not in include:
                continue  # a standard header
            if include.startswith("kivo/") and (root / "include" / include).is_file():
                continue
            problems.append(f"{header.relative_to(root)}: #include {include}: not a public header")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layers")
        return 1
    print("every include points to the same or a lower layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
