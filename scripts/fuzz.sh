#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for a share of the given seconds (default 600),
# each from its corpus in tests/fuzz/corpus/<target>. Usage: fuzz.sh [seconds] [target]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
seconds=${1:-600}
only=${2:-}
bin=$ORVALIS_BUILD/fuzz/bin
[ -d "$bin" ] || bash "$ORVALIS_ROOT/scripts/build.sh" fuzz
targets=()
for t in "$bin"/fuzz_*; do
  [ -x "$t" ] || continue
  [ -z "$only" ] || [ "$(basename "$t")" = "$only" ] || continue
  targets+=("$t")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }
each=$(( seconds / ${#targets[@]} )); [ "$each" -ge 1 ] || each=1
status=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  seeds=$ORVALIS_ROOT/tests/fuzz/corpus/${name#fuzz_}
  work=$ORVALIS_BUILD/fuzz/corpus/${name#fuzz_}
  mkdir -p "$work"
  args=("$work")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "-- $name for ${each}s"
  if ! "$t" -max_total_time="$each" -print_final_stats=0 "${args[@]}" 2>"$ORVALIS_BUILD/fuzz/$name.log"; then
    tail -n 40 "$ORVALIS_BUILD/fuzz/$name.log"
    status=1
  fi
done
exit $status
