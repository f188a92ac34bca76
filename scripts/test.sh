#!/usr/bin/env bash
# Installs what is missing, builds native, win64 and win32, and runs every test:
# native tests directly (ASan + UBSan), Windows tests under wine64 inside one Xvfb display,
# and a bounded run of each fuzz target. Ends with one summary line.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ORVALIS_ROOT"

passed=0
failed=0
summary() { echo; echo "$passed passed, $failed failed"; }
fail_step() { echo "FAILED: $1" >&2; failed=$((failed + 1)); summary; exit 1; }

bash scripts/install.sh || fail_step "installing the packages"
jobs=${ORVALIS_JOBS:-$(nproc)}

# ORVALIS_TEST_LOAD=N: N busy processes run beside the builds and tests, as on a machine whose
# cores other work keeps busy; they end with this script, also when it fails or is interrupted.
load_pids=()
stop_load() {
  [ "${#load_pids[@]}" -gt 0 ] || return 0
  kill "${load_pids[@]}" 2>/dev/null
  wait "${load_pids[@]}" 2>/dev/null
  load_pids=()
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
load=${ORVALIS_TEST_LOAD:-0}
if [ "$load" -gt 0 ] 2>/dev/null; then
  for ((i = 0; i < load; i++)); do
    (while :; do :; done) &
    load_pids+=($!)
  done
  echo "== load: $load busy processes beside the tests"
fi

# count_ctest <log>: adds a ctest run's figures to the totals.
count_ctest() {
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

logs=$ORVALIS_BUILD/logs
mkdir -p "$logs"

echo "== layering (a file includes only its own folder and those below it)"
if bash scripts/check-layers.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

echo "== native build"
bash scripts/build.sh native -j"$jobs" || fail_step "native build"
echo "== native tests"
ctest --test-dir "$ORVALIS_BUILD/native" -j"$jobs" --output-on-failure 2>&1 | tee "$logs/native.log"
count_ctest "$logs/native.log"

echo "== win64 build"
bash scripts/build.sh win64 -j"$jobs" || fail_step "win64 build"
# Windows tests run under wine64 inside an Xvfb display of their own. Wine prints why a window
# could not be made or a program crashed; its other messages stay off.
export WINEDEBUG=${ORVALIS_TEST_WINEDEBUG:--all,err+winediag}
export ORVALIS_WINE_PROBE=$ORVALIS_BUILD/win64/bin/wine_window_probe.exe
# wine_ctest <log> <ctest arguments...>: one Wine session (display, wine server) for one ctest run.
wine_ctest() {
  local log=$1
  shift
  xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/wine-session.sh \
    ctest --test-dir "$ORVALIS_BUILD/win64" --output-on-failure "$@" 2>&1 | tee "$log"
}
echo "== win64 tests (wine64, Xvfb)"
wine_ctest "$logs/win64.log" -j"$jobs" -E '^(gui|e2e)_'
count_ctest "$logs/win64.log"
# Each program of real windows gets a fresh Wine session, so that nothing one leaves behind (a
# program still running, Wine's desktop in a bad state) reaches the next. Wine under Xvfb now and
# then shows no window at all; the session's window probe tells (scripts/wine-session.sh prints
# "wine-session: Wine shows no window ..."), and only then does the program run once more, in a
# new session, and the log says so. Any other failure is the program's and fails the run.
for t in $(ctest --test-dir "$ORVALIS_BUILD/win64" -N -R '^(gui|e2e)_' | sed -nE 's/^ *Test +#[0-9]+: +([A-Za-z0-9_]+)$/\1/p'); do
  echo "== win64 $t (its own Wine session)"
  wine_ctest "$logs/win64-$t.log" -R "^$t\$"
  if ! grep -qE '100% tests passed, 0 tests failed out of 1$' "$logs/win64-$t.log"; then
    if grep -q '^wine-session: Wine shows no window' "$logs/win64-$t.log"; then
      echo "== $t failed, and Wine showed no window in its session (the window probe): once more in a new Wine session"
      echo "-- the machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); open files $(ulimit -n); processes $(ulimit -u)"
      df -h "${TMPDIR:-/tmp}" /dev/shm 2>&1 | sed 's/^/-- /'
      free -m 2>&1 | sed 's/^/-- /'
      pgrep -a -f 'wine|\.exe' 2>/dev/null | sed 's/^/-- still running: /' | head -n 20
      cp "$logs/win64-$t.log" "$logs/win64-$t.first.log"
      wine_ctest "$logs/win64-$t.log" -R "^$t\$"
    else
      echo "== $t failed; Wine shows windows (the window probe), so the failure is the program's: no second run"
    fi
  fi
  count_ctest "$logs/win64-$t.log"
done

echo "== win32 build (the shipped 32-bit program)"
bash scripts/build.sh win32 -j"$jobs" || fail_step "win32 build"

if ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  echo "== fuzz targets (bounded run)"
  bash scripts/build.sh fuzz -j"$jobs" || fail_step "fuzz build"
  bash scripts/fuzz.sh "${ORVALIS_FUZZ_SECONDS:-30}" && passed=$((passed + 1)) || failed=$((failed + 1))
fi

summary
[ "$failed" -eq 0 ]
