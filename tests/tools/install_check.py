#!/usr/bin/env python3
"""Installs the built tree into a fresh temporary prefix, as a sysop's
`cmake --install` would, and checks what landed there: the door in bin/ runs
and tells its version, the manual page kivo(1) is in share/man/man1/ and
renders without warnings, the demo pages with their configuration are in
share/kivo/ and the installed door lists them; the door kit's public headers,
archives, CMake package and pkg-config file are in include/ and lib/, and a
door built with `pkg-config --cflags --libs kivodoor` runs; and nothing else
(no test, benchmark or fuzz program) was installed. The door's component
alone (the kivo package) installs the door's files and nothing of the kit.
`kivo --help` names a manual page that is there, for the installed door and
for the build tree's (whose page is in build/man/). Of the two Debian
packages cpack builds, kivo holds a stripped door and a description that
names what a sysop looks for, and libkivodoor-dev the kit.

usage: install_check.py <cmake> <build dir> <version> <demo dir> build-a-door|headers-only
(headers-only in a sanitizer tree, whose archives no plain compiler links)
"""

import filecmp
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=60, **kwargs)


def installed_files(prefix):
    found = set()
    for dirpath, _, files in os.walk(prefix):
        for name in files:
            found.add(os.path.relpath(os.path.join(dirpath, name), prefix))
    return found


def check_door(prefix, version, demo_dir):
    kivo = os.path.join(prefix, "bin", "kivo")
    answer = run([kivo, "--version"])
    check(answer.returncode == 0 and answer.stdout == f"kivo {version}\n",
          f"kivo --version: rc {answer.returncode}, {answer.stdout!r} {answer.stderr!r}")
    answer = run([kivo, "--help"])
    check(answer.returncode == 0 and answer.stdout.startswith("usage: kivo <config>"),
          f"kivo --help: rc {answer.returncode}, {answer.stdout[:80]!r}")
    page = os.path.join(prefix, "share", "man", "man1", "kivo.1.gz")
    check(answer.stdout.endswith(f"See kivo(1): man {page}\n"),
          f"the installed kivo --help does not name {page}: {answer.stdout[-120:]!r}")
    pages = sorted(n for n in os.listdir(demo_dir) if n.endswith(".dat"))
    answer = run([kivo, "--pages", os.path.join(prefix, "share", "kivo")])
    check(answer.returncode == 0
          and answer.stdout.startswith(f"{len(pages)} pages shown to callers."),
          f"kivo --pages of the installed pages: rc {answer.returncode}, "
          f"{answer.stdout[:80]!r} {answer.stderr!r}")


def check_man_page(prefix):
    page = os.path.join(prefix, "share", "man", "man1", "kivo.1.gz")
    if not os.path.isfile(page):
        check(False, "share/man/man1/kivo.1.gz is missing")
        return
    with gzip.open(page, "rt", encoding="utf-8") as f:
        text = f.read()
    check(text.startswith(".\\\"") and "\n.TH KIVO 1 " in text, "kivo.1 is not a manual page")
    check("@" not in text, "kivo.1 holds an unfilled @...@ field")
    # The page names where the demo pages were installed.
    check(os.path.join(prefix, "share", "kivo") in text,
          "kivo.1 does not name the installed share/kivo")
    warnings = render_warnings(text)
    if warnings is None:
        print("install_check: groff is missing, the page's rendering is not checked")
        return
    check(not warnings, f"kivo.1 renders with warnings: {warnings}")


def render_warnings(text):
    """groff's complaints about a manual page; None without groff."""
    groff = shutil.which("groff")
    if groff is None:
        return None
    rendered = run([groff, "-man", "-Tutf8", "-ww", "-z"], input=text)
    return rendered.stderr if rendered.returncode == 0 else f"rc {rendered.returncode}"


def check_build_tree_manual(build_dir):
    """The build tree's door points to the build tree's page, which is
    there before any install and reads as a manual page."""
    kivo = os.path.join(build_dir, "kivo")
    page = os.path.join(build_dir, "man", "kivo.1")
    answer = run([kivo, "--help"])
    check(answer.stdout.endswith(f"See kivo(1): man {page}\n"),
          f"the build tree's kivo --help does not name {page}: {answer.stdout[-120:]!r}")
    if not os.path.isfile(page):
        check(False, f"{page} is missing")
        return
    with open(page, encoding="utf-8") as f:
        text = f.read()
    check("\n.TH KIVO 1 " in text and "@" not in text, f"{page} is not a filled-in manual page")
    warnings = render_warnings(text)
    check(not warnings, f"{page} renders with warnings: {warnings}")


def elf_section_names(path):
    """The section names of a 64-bit little-endian ELF file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        return None
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    def header(i):
        return struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize)
    strtab_offset = header(shstrndx)[4]
    names = []
    for i in range(shnum):
        name_at = strtab_offset + header(i)[0]
        names.append(data[name_at:data.index(b"\0", name_at)].decode())
    return names


def check_package(build_dir):
    """cpack -G DEB as the README has it, into a directory of its own: the
    door in it has no symbols and no debugging data, whatever the build
    type, and the description names telnet sockets and UTF-8."""
    cpack, dpkg_deb = shutil.which("cpack"), shutil.which("dpkg-deb")
    if cpack is None or dpkg_deb is None:
        print("install_check: cpack or dpkg-deb is missing, the package is not checked")
        return
    out = tempfile.mkdtemp(prefix="kivo-package-")
    try:
        answer = subprocess.run([cpack, "-G", "DEB", "--config",
                                 os.path.join(build_dir, "CPackConfig.cmake"), "-B", out],
                                capture_output=True, text=True, timeout=300)
        debs = sorted(n for n in os.listdir(out) if n.endswith(".deb"))
        names = [n.split("_")[0] for n in debs]
        if answer.returncode != 0 or names != ["kivo", "libkivodoor-dev"]:
            check(False, f"cpack -G DEB: rc {answer.returncode}, {debs}, {answer.stderr[-400:]}")
            return
        dev = os.path.join(out, debs[1])
        dev_files = run([dpkg_deb, "-c", dev]).stdout
        for name in ("usr/include/kivo/door.h", "usr/lib/libkivodoor.a",
                     "usr/lib/cmake/KivoDoor/KivoDoorConfig.cmake"):
            check(name in dev_files, f"libkivodoor-dev does not hold {name}")
        check("usr/bin/" not in dev_files, "libkivodoor-dev holds a program")
        deb = os.path.join(out, debs[0])
        description = run([dpkg_deb, "-f", deb, "Description"]).stdout
        for words in ("telnet socket", "UTF-8"):
            check(words in description, f"the package's description does not name {words!r}:\n"
                  + description)
        tree = os.path.join(out, "tree")
        run([dpkg_deb, "-x", deb, tree])
        sections = elf_section_names(os.path.join(tree, "usr", "bin", "kivo"))
        check(sections is not None, "the package's usr/bin/kivo is not a 64-bit ELF program")
        kept = [n for n in sections or () if n == ".symtab" or n.startswith(".debug")]
        check(not kept, f"the package's door is not stripped: {kept}")
    finally:
        shutil.rmtree(out, ignore_errors=True)


def check_data(prefix, demo_dir):
    share = os.path.join(prefix, "share", "kivo")
    expected = sorted(n for n in os.listdir(demo_dir)
                      if n.endswith(".dat") or n in ("kivo.cfg", "DOOR.SYS"))
    check(os.path.isdir(share) and sorted(os.listdir(share)) == expected,
          f"share/kivo holds {sorted(os.listdir(share)) if os.path.isdir(share) else None}, "
          f"not {expected}")
    _, mismatch, errors = filecmp.cmpfiles(demo_dir, share, expected, shallow=False)
    check(not mismatch and not errors, f"installed copies differ: {mismatch + errors}")


DOOR_FILES = ("bin/kivo", "share/kivo/", "share/man/man1/kivo.1.gz", "share/doc/kivo/")
KIT_FILES = ("include/kivo/", "lib/libkivodoor.a", "lib/libkivodoor_testing.a",
             "lib/cmake/KivoDoor/", "lib/pkgconfig/kivodoor.pc",
             "share/doc/libkivodoor-dev/writing-a-door.md")


def check_nothing_else(prefix, allowed, what):
    stray = sorted(f for f in installed_files(prefix)
                   if not any(f == a or (a.endswith("/") and f.startswith(a)) for a in allowed))
    check(not stray, f"installed besides {what}: {stray}")


# A door on the kit's surface alone, built the pkg-config way.
PKG_CONFIG_DOOR = r"""
#include <kivo/door.h>
int main(int argc, char** argv) {
  return door::RunDoorProgram(argc, argv, {.name = "Check", .shortName = "CHECK", .version = "0.1"},
                              [] { door::ColorPrint("hi", {.fg = door::Color::kYellow}); });
}
"""


def check_kit(prefix, source_include, build_a_door):
    want = sorted(os.path.relpath(os.path.join(d, n), source_include)
                  for d, _, names in os.walk(source_include) for n in names if n.endswith(".h"))
    got_dir = os.path.join(prefix, "include")
    got = sorted(os.path.relpath(os.path.join(d, n), got_dir)
                 for d, _, names in os.walk(got_dir) for n in names)
    check(got == want, f"installed headers {got}, not the public ones {want}")
    for name in ("lib/libkivodoor.a", "lib/libkivodoor_testing.a",
                 "lib/cmake/KivoDoor/KivoDoorConfig.cmake",
                 "lib/cmake/KivoDoor/KivoDoorConfigVersion.cmake",
                 "lib/pkgconfig/kivodoor.pc"):
        check(os.path.isfile(os.path.join(prefix, name)), f"{name} is not installed")
    if not build_a_door:
        return
    pkg_config, cxx = shutil.which("pkg-config"), shutil.which("c++")
    if pkg_config is None or cxx is None:
        print("install_check: pkg-config or c++ is missing, the pkg-config door is not built")
        return
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"))
    flags = run([pkg_config, "--cflags", "--libs", "kivodoor"], env=env)
    check(flags.returncode == 0 and "-lkivodoor" in flags.stdout,
          f"pkg-config kivodoor: rc {flags.returncode}, {flags.stdout!r} {flags.stderr!r}")
    work = tempfile.mkdtemp(prefix="kivo-pc-door-")
    try:
        source = os.path.join(work, "check.cpp")
        with open(source, "w") as f:
            f.write(PKG_CONFIG_DOOR)
        door = os.path.join(work, "check")
        built = subprocess.run([cxx, "-std=c++20", "-o", door, source] + flags.stdout.split(),
                               capture_output=True, text=True, timeout=120)
        check(built.returncode == 0, f"the pkg-config door does not build: {built.stderr[-2000:]}")
        if built.returncode == 0:
            answer = run([door, "--version"])
            check(answer.returncode == 0 and answer.stdout == "check 0.1\n",
                  f"the pkg-config door's --version: {answer.returncode} {answer.stdout!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    cmake, build_dir, version, demo_dir, mode = sys.argv[1:]
    source_include = os.path.join(os.path.dirname(os.path.abspath(demo_dir)), "include")
    prefix = tempfile.mkdtemp(prefix="kivo-install-")
    door_prefix = tempfile.mkdtemp(prefix="kivo-install-door-")
    try:
        answer = run([cmake, "--install", build_dir, "--prefix", prefix])
        if answer.returncode != 0:
            print(answer.stdout, answer.stderr)
            sys.exit("install_check: cmake --install failed")
        check_door(prefix, version, demo_dir)
        check_man_page(prefix)
        check_data(prefix, demo_dir)
        check_kit(prefix, source_include, mode == "build-a-door")
        check_nothing_else(prefix, DOOR_FILES + KIT_FILES, "the door's and the kit's files")
        # The kivo package: the door's component, exactly the door's files.
        answer = run([cmake, "--install", build_dir, "--prefix", door_prefix, "--component", "door"])
        check(answer.returncode == 0, f"cmake --install --component door: {answer.stderr}")
        check_door(door_prefix, version, demo_dir)
        check_data(door_prefix, demo_dir)
        check_nothing_else(door_prefix, DOOR_FILES, "the door's files")
        check_build_tree_manual(build_dir)
        check_package(build_dir)
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(door_prefix, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
