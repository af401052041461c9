#!/usr/bin/env bash
# Configures and builds the door and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into SAN_BUILD_DIR (default: build-asan/ at the
# top of the repository). Any undefined behaviour stops the program, so a
# test that meets it fails instead of printing a warning and passing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
san_dir=${SAN_BUILD_DIR:-$root/build-asan}

"$root/scripts/setup.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Checked containers: an index past the end of a std::array stops the test.
flags+=" -D_GLIBCXX_ASSERTIONS"
# -O1 keeps the build quick and the stacks readable; the benchmarks measure
# nothing useful under the sanitizers.
cmake -S "$root" -B "$san_dir" -DCMAKE_BUILD_TYPE=Sanitize \
      -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g $flags" \
      -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$flags" \
      -DDOOR_BENCH=OFF >/dev/null
cmake --build "$san_dir" -j "$(nproc)"
