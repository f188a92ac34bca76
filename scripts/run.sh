#!/usr/bin/env bash
# Installs what is missing, builds the win64 program and starts Orvalis.exe under Wine.
# With no display, starts Xvfb itself, saves a screenshot after a few seconds, says where,
# and ends the program. Data files live in $ORVALIS_DATA_DIR (default build/data).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ORVALIS_ROOT"
bash scripts/install.sh
bash scripts/build.sh win64 Orvalis
wine64=$(orvalis_find_wine64)
wineserver=$(dirname "$wine64")/wineserver
exe=$ORVALIS_BUILD/win64/bin/Orvalis.exe
data=${ORVALIS_DATA_DIR:-$ORVALIS_BUILD/data}
mkdir -p "$data"
# The generator's word list ships beside the program's data.
[ -f "$data/OVWRD.TPS" ] || cp "$ORVALIS_BUILD/win64/bin/OVWRD.TPS" "$data/"
cd "$data"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$wine64" "$exe" "$@"
fi

shots=$ORVALIS_BUILD/screenshots
mkdir -p "$shots"
shot=$shots/orvalis.png
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$wine64" "$exe" "$@" &
program=$!
sleep "${ORVALIS_SHOT_DELAY:-6}"
import -window root "$shot"
if kill -0 "$program" 2>/dev/null; then
  echo "Orvalis.exe is running under Xvfb ($DISPLAY); ending it now."
  "$wineserver" -k 2>/dev/null || true
  wait "$program" 2>/dev/null || true
else
  wait "$program" && status=0 || status=$?
  echo "Orvalis.exe ended with exit code $status."
fi
echo "Screenshot saved to $shot"
