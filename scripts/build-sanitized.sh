#!/usr/bin/env bash
# Configures and builds the door, its tests and the libFuzzer targets with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer into SAN_BUILD_DIR
# (default: build-asan/ at the top of the repository). Any undefined
# behaviour stops the program, so a test that meets it fails instead of
# printing a warning and passing. The tests and the fuzz targets share one
# build of the libraries.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
san_dir=${SAN_BUILD_DIR:-$root/build-asan}

"$root/scripts/setup.sh"
cxx=$(command -v clang++-14 || command -v clang++)
# A tree configured with another compiler (g++ built this tree before) is
# configured afresh.
cache=$san_dir/CMakeCache.txt
if [[ -f $cache ]] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$cache"; then
  rm -rf "$cache" "$san_dir/CMakeFiles"
fi
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Checked containers: an index past the end of a std::array stops the test.
flags+=" -D_GLIBCXX_ASSERTIONS"
# -O1 keeps the build quick; line tables alone (-g1) are enough for the
# file and line of every frame in a sanitizer's report. The benchmarks
# measure nothing useful under the sanitizers.
cmake -S "$root" -B "$san_dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Sanitize \
      -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1 $flags" \
      -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$flags" \
      -DDOOR_BENCH=OFF -DDOOR_FUZZ=ON >/dev/null
cmake --build "$san_dir" -j "$(nproc)"
