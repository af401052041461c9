#!/usr/bin/env bash
# Configures and builds the libFuzzer targets (fuzz/) with clang, under
# AddressSanitizer and UndefinedBehaviorSanitizer, into FUZZ_BUILD_DIR
# (default: build-fuzz/ at the top of the repository). Only the libraries
# and the fuzz targets are built; the tests have their own trees.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}

"$root/scripts/setup.sh"
cxx=$(command -v clang++-14 || command -v clang++)
# fuzzer-no-link instruments every library for coverage; the targets link
# libFuzzer's main themselves. The library's checked containers turn an
# index past the end of a std::array into a stop, not a silent overwrite.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"
cmake -S "$root" -B "$fuzz_dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Fuzz \
      -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g $flags" \
      -DCMAKE_EXE_LINKER_FLAGS_FUZZ="-fsanitize=address,undefined" \
      -DDOOR_TESTS=OFF -DDOOR_BENCH=OFF -DDOOR_FUZZ=ON >/dev/null
cmake --build "$fuzz_dir" -j "$(nproc)" --target fuzzers
