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
# The test command names a probe that waits until Wine can show a window, and says why not. It
# runs first, and again when the command failed: a line "wine-session: Wine shows no window ..."
# then says that the failure was Wine's (the test script runs such a program once more, in a new
# session).
probe() {
  [ -n "${ORVALIS_WINE_PROBE:-}" ] && [ -f "$ORVALIS_WINE_PROBE" ] || return 0
  bash "$(dirname "${BASH_SOURCE[0]}")/wine-run.sh" "$ORVALIS_WINE_PROBE" </dev/null
}
shows=1
probe || shows=0
"$@"
status=$?
if [ "$status" -ne 0 ]; then
  if [ "$shows" -eq 0 ]; then
    echo "wine-session: Wine shows no window in this session (the window probe before the tests)"
  elif ! probe; then
    echo "wine-session: Wine shows no window in this session any more (the window probe after the tests)"
  fi
fi
"$wineserver" -k </dev/null >/dev/null 2>&1
exit $status
