#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of CI).
#   bench.sh [google benchmark flags]  the store beside SQLite and SQLCipher, ratios at the end
#                                      (the first run makes the files of 1,000 to 100,000 accounts
#                                      in the temp folder; --fresh_rounds=N sets the rounds of
#                                      fresh processes, 0 leaves them out)
#   bench.sh logon                     the log-on to the account list with real windows, under
#                                      Wine inside Xvfb (ORVALIS_BENCH_ROUNDS rounds, 3 by default)
#   bench.sh import [accounts] [repetitions]
#                                      the import and export of accounts through their
#                                      procedures, beside SQLite's import
#   bench.sh import-wine [accounts] [repetitions]
#                                      the same under Wine (the win64 build), without SQLite
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
case "${1:-}" in
  logon)
    bash "$ORVALIS_ROOT/scripts/build.sh" win64 -j"${ORVALIS_JOBS:-3}" bench_logon wine_window_probe >/dev/null
    export ORVALIS_SOURCE_DIR=$ORVALIS_ROOT
    export ORVALIS_WINE_PROBE=${ORVALIS_WINE_PROBE:-$ORVALIS_BUILD/win64/bin/wine_window_probe.exe}
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$ORVALIS_ROOT/scripts/wine-session.sh" \
      bash "$ORVALIS_ROOT/scripts/wine-run.sh" "$ORVALIS_BUILD/win64/bin/bench_logon.exe" --gtest_brief=1 ;;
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
