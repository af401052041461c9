#!/usr/bin/env bash
# Builds everything and runs every test: the in-process tests and the
# end-to-end runs of the real door as a caller and as a sysop.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

BUILD_DIR=$build_dir "$root/scripts/build.sh"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)"
