#!/usr/bin/env python3
"""Builds the example door against the installed kit, as a door author
would: `cmake --install` of the tree into a fresh temporary prefix, the
example configured as a separate project with -DCMAKE_PREFIX_PATH (its
CMakeLists.txt finds the kit with find_package(KivoDoor)), built, and its
own tests run with ctest. Any fault of the installed headers, archives or
CMake package fails here.

usage: example_check.py <cmake> <build dir> <example source dir>
"""

import os
import shutil
import subprocess
import sys
import tempfile


def run(command, **kwargs):
    print("+", " ".join(command), flush=True)
    # A failing test may print what the door sent: PC characters, not UTF-8.
    answer = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=280,
                            **kwargs)
    if answer.returncode != 0:
        print(answer.stdout[-6000:])
        print(answer.stderr[-6000:])
        sys.exit(f"example_check: failed ({answer.returncode}): {' '.join(command)}")
    return answer


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cmake, build_dir, example = sys.argv[1:]
    ctest = os.path.join(os.path.dirname(cmake), "ctest")
    work = tempfile.mkdtemp(prefix="kivo-example-")
    try:
        prefix = os.path.join(work, "kit")
        run([cmake, "--install", build_dir, "--prefix", prefix])
        example_build = os.path.join(work, "build")
        run([cmake, "-S", example, "-B", example_build, f"-DCMAKE_PREFIX_PATH={prefix}",
             "-DCMAKE_BUILD_TYPE=RelWithDebInfo"])
        run([cmake, "--build", example_build, "-j", "2"])
        answer = run([ctest, "--output-on-failure"], cwd=example_build)
        print(answer.stdout)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
