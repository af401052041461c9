#!/usr/bin/env bash
# Runs every fuzz target for longer than the test command does: each for
# SECONDS (default 300), as many at once as there are cores, each growing
# its corpus in the fuzz tree (FUZZ_BUILD_DIR, default build-fuzz/) from the
# seeds in fuzz/corpus/. Prints seconds, runs, corpus size and crashes per
# target; a crash's input is kept under fuzz-artifacts/ in the fuzz tree.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-300}
shift || true

FUZZ_BUILD_DIR=$fuzz_dir "$root/scripts/build-fuzz.sh" >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

logs=$fuzz_dir/fuzz-logs
mkdir -p "$logs" "$fuzz_dir/fuzz-artifacts"
run_one() {
  local t=$1
  mkdir -p "$fuzz_dir/fuzz-corpus/$t"
  "$fuzz_dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$fuzz_dir/fuzz-artifacts/$t-" \
      "$fuzz_dir/fuzz-corpus/$t" "$root/fuzz/corpus/$t" >"$logs/$t.log" 2>&1 || true
}
export -f run_one
export fuzz_dir root seconds logs
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}'

status=0
printf '%-24s %8s %12s %8s %8s\n' target seconds runs corpus crashes
for t in "${targets[@]}"; do
  log=$logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  corpus=$(find "$fuzz_dir/fuzz-corpus/$t" "$root/fuzz/corpus/$t" -type f | wc -l)
  crashes=$(find "$fuzz_dir/fuzz-artifacts" -name "$t-*" -type f | wc -l)
  printf '%-24s %8s %12s %8s %8s\n' "$t" "${took:-?}" "${runs:-?}" "$corpus" "$crashes"
  ((crashes == 0)) || status=1
done
exit $status
