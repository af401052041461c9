#!/usr/bin/env bash
# Builds the door and starts the demo slide-show in local mode on this
# terminal, as the sysop at the console would see it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

BUILD_DIR=$build_dir "$root/scripts/build.sh"
# The door finds its page files and writes its log in the current directory.
cd "$root/demo"
exec "$build_dir/kivo" kivo.cfg LOCAL
