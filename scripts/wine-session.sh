#!/usr/bin/env bash
# Runs a command (the win64 tests) inside one Wine session: the wine server and Wine's own
# background programs are started first with their output sent nowhere, so that no test's output
# pipe is held open by them (CTest would otherwise wait for those programs to end before it
# counts a test as finished), and the session is ended afterwards.
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine64=$(orvalis_find_wine64) || { echo "wine64 is not installed: run scripts/install.sh" >&2; exit 127; }
wineserver=$(dirname "$wine64")/wineserver
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine64" wineboot </dev/null >/dev/null 2>&1
# The test command names a probe that waits until Wine can show a window, and says why not.
if [ -n "${ORVALIS_WINE_PROBE:-}" ] && [ -f "$ORVALIS_WINE_PROBE" ]; then
  bash "$(dirname "${BASH_SOURCE[0]}")/wine-run.sh" "$ORVALIS_WINE_PROBE" </dev/null || true
fi
"$@"
status=$?
"$wineserver" -k </dev/null >/dev/null 2>&1
exit $status
