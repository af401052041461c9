#!/usr/bin/env python3
"""Installs the built tree into a fresh temporary prefix, as a sysop's
`cmake --install` would, and checks what landed there: the door in bin/ runs
and tells its version, the manual page kivo(1) is in share/man/man1/ and
renders without warnings, the demo pages with their configuration are in
share/kivo/ and the installed door lists them, and nothing else (no test,
benchmark or fuzz program) was installed.

usage: install_check.py <cmake> <build dir> <version> <demo dir>
"""

import filecmp
import gzip
import os
import shutil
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
    groff = shutil.which("groff")
    if groff is None:
        print("install_check: groff is missing, the page's rendering is not checked")
        return
    rendered = run([groff, "-man", "-Tutf8", "-ww", "-z"], input=text)
    check(rendered.returncode == 0 and rendered.stderr == "",
          f"kivo.1 renders with warnings: {rendered.stderr}")


def check_data(prefix, demo_dir):
    share = os.path.join(prefix, "share", "kivo")
    expected = sorted(n for n in os.listdir(demo_dir)
                      if n.endswith(".dat") or n in ("kivo.cfg", "DOOR.SYS"))
    check(os.path.isdir(share) and sorted(os.listdir(share)) == expected,
          f"share/kivo holds {sorted(os.listdir(share)) if os.path.isdir(share) else None}, "
          f"not {expected}")
    _, mismatch, errors = filecmp.cmpfiles(demo_dir, share, expected, shallow=False)
    check(not mismatch and not errors, f"installed copies differ: {mismatch + errors}")


def check_nothing_else(prefix):
    allowed = ("bin/kivo", "share/kivo/", "share/man/man1/kivo.1.gz", "share/doc/kivo/")
    stray = sorted(f for f in installed_files(prefix)
                   if not any(f == a or (a.endswith("/") and f.startswith(a)) for a in allowed))
    check(not stray, f"installed besides the door's files: {stray}")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    cmake, build_dir, version, demo_dir = sys.argv[1:]
    prefix = tempfile.mkdtemp(prefix="kivo-install-")
    try:
        answer = run([cmake, "--install", build_dir, "--prefix", prefix])
        if answer.returncode != 0:
            print(answer.stdout, answer.stderr)
            sys.exit("install_check: cmake --install failed")
        check_door(prefix, version, demo_dir)
        check_man_page(prefix)
        check_data(prefix, demo_dir)
        check_nothing_else(prefix)
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
