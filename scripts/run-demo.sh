#!/usr/bin/env bash
# Builds the door (and nothing else: the tests are scripts/test.sh's) and
# starts the demo slide-show in local mode on this terminal, as the sysop at
# the console would see it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target kivo
# The door finds its page files and writes its log in the current directory.
cd "$root/demo"
exec "$build_dir/kivo" kivo.cfg LOCAL
