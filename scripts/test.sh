#!/usr/bin/env bash
# Builds everything and runs every test: the in-process tests and the
# end-to-end runs of the real door as a caller and as a sysop; the same
# tests again in a tree built with AddressSanitizer and
# UndefinedBehaviorSanitizer; then a few seconds of each fuzz target (built
# with clang in a tree of its own; scripts/fuzz.sh runs them for longer).
#
# The trees are built one after the other, each with every core, so that a
# small machine never compiles two trees at once.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
san_dir=${SAN_BUILD_DIR:-$build_dir-asan}
fuzz_dir=${FUZZ_BUILD_DIR:-$build_dir-fuzz}

BUILD_DIR=$build_dir "$root/scripts/build.sh"
SAN_BUILD_DIR=$san_dir "$root/scripts/build-sanitized.sh"
FUZZ_BUILD_DIR=$fuzz_dir "$root/scripts/build-fuzz.sh"

echo "== tests"
(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)")

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# A leak, a bad access or undefined behaviour fails the test that met it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$san_dir" && ctest --output-on-failure -j "$(nproc)")

echo "== fuzz targets, a few seconds each"
(cd "$fuzz_dir" && ctest --output-on-failure -j "$(nproc)")
