#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of CI): the store beside SQLite, ratios at the end.
# The first run makes the files of 10,000 and 100,000 accounts in the temp folder.
# Usage: bench.sh [google benchmark flags, e.g. --benchmark_filter=Open]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$ORVALIS_ROOT/scripts/build.sh" bench -j"${ORVALIS_JOBS:-3}" >/dev/null
exec "$ORVALIS_BUILD/bench/bin/bench_store" "$@"
