#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build the door and run its
# tests. Quick when everything is there: only missing packages are fetched.
set -euo pipefail

# clang-14 and libclang-rt-14-dev: the compiler and libFuzzer runtime of the
# fuzz targets. dpkg-dev and file: the Debian package's dependencies
# (cpack -G DEB). groff-base: the manual page's check. strace: holds the door
# at its first signal handler, so a test can send a signal before it.
# socat: the README's serial-line recipe, run by the check of its command
# lines.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libncurses-dev
          libbenchmark-dev python3 python3-pexpect tmux
          clang-14 libclang-rt-14-dev dpkg-dev file groff-base strace socat)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg -s "$pkg" >/dev/null 2>&1; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup: these packages are missing and apt-get is not available: ${missing[*]}" >&2
  exit 1
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
