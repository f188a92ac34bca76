#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of CI).
#   bench.sh [google benchmark flags, e.g. --benchmark_filter=Open]
#       the store beside SQLite, ratios at the end; the first run makes the files of 10,000 and
#       100,000 accounts in the temp folder
#   bench.sh import [accounts] [repetitions]
#       the import and export of accounts through their procedures, beside SQLite's import
#   bench.sh import-wine [accounts] [repetitions]
#       the same under Wine (the win64 build; ORVALIS_WINEPREFIX names the prefix), without SQLite
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
case "${1:-}" in
  import)
    shift
    bash "$ORVALIS_ROOT/scripts/build.sh" bench -j"${ORVALIS_JOBS:-3}" bench_import >/dev/null
    exec "$ORVALIS_BUILD/bench/bin/bench_import" "$@" ;;
  import-wine)
    shift
    bash "$ORVALIS_ROOT/scripts/build.sh" win64 -j"${ORVALIS_JOBS:-3}" bench_import >/dev/null
    exec bash "$ORVALIS_ROOT/scripts/wine-run.sh" "$ORVALIS_BUILD/win64/bin/bench_import.exe" "$@" ;;
esac
bash "$ORVALIS_ROOT/scripts/build.sh" bench -j"${ORVALIS_JOBS:-3}" >/dev/null
exec "$ORVALIS_BUILD/bench/bin/bench_store" "$@"
