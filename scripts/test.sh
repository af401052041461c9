#!/usr/bin/env bash
# Builds everything and runs every test: the in-process tests and the
# end-to-end runs of the real door as a caller and as a sysop; the same
# tests again in a tree built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, together with a few seconds of each fuzz
# target built in that tree (scripts/fuzz.sh runs them for longer).
#
# The normal tree is built first, with every core. The sanitizer tree is
# then built at the lowest priority while the normal tree's tests run: those
# mostly wait (on the door's time-outs, on its ptys), and the compiler takes
# the time they leave, without slowing them. Then the sanitizer tree's tests
# and fuzz runs. In each tree a test that computes holds one of the cores,
# while up to four end-to-end runs, which mostly wait, go on beside them
# (the "cpus" and "waits" of tests/CMakeLists.txt). The script ends in
# failure when any stage failed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
san_dir=${SAN_BUILD_DIR:-$build_dir-asan}
jobs=$(nproc)
waits=4

mkdir -p "$build_dir"
resources=$build_dir/test-resources.json
cat >"$resources" <<JSON
{"version": {"major": 1, "minor": 0},
 "local": [{"cpus": [{"id": "0", "slots": $jobs}], "waits": [{"id": "0", "slots": $waits}]}]}
JSON
run_tests() {
  (cd "$1" && ctest --output-on-failure -j "$((jobs + waits))" --resource-spec-file "$resources")
}

BUILD_DIR=$build_dir "$root/scripts/build.sh"

mkdir -p "$san_dir"
san_log=$san_dir/build.log
echo "== building the sanitizer tree in the background ($san_log)"
# In a process group of its own, so that an interrupted run leaves no
# compiler behind.
SAN_BUILD_DIR=$san_dir setsid nice -n 19 "$root/scripts/build-sanitized.sh" >"$san_log" 2>&1 &
san_build=$!
trap 'kill -- "-$san_build" 2>/dev/null || true' EXIT

failed=()
echo "== tests"
run_tests "$build_dir" || failed+=("tests")

if ! wait "$san_build"; then
  tail -n 60 "$san_log"
  echo "the sanitizer tree did not build (whole log: $san_log)" >&2
  exit 1
fi
trap - EXIT

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets, a few seconds each"
# A leak, a bad access or undefined behaviour fails the test that met it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_tests "$san_dir" || failed+=("sanitizer tests and fuzz targets")

if ((${#failed[@]} > 0)); then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
