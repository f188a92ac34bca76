#!/usr/bin/env bash
# Installs what is missing, builds the win64 program and starts Orvalis.exe under Wine, in the
# data folder $ORVALIS_DATA_DIR (default build/data), with the Wine prefix of scripts/env.sh.
#
# With a display, the program simply runs there. With none, this starts an X server of its own,
# waits until the program's first window is drawn (the setup wizard on a first start, else its
# icon in the notification area), saves a screenshot, says what it shows and ends the program
# (only this program: other programs of the same Wine prefix go on). ORVALIS_KEEP=1 keeps the
# program and its X server running instead, until the program ends or Ctrl+C.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ORVALIS_ROOT"
bash scripts/install.sh
bash scripts/build.sh win64 Orvalis
wine64=$(orvalis_find_wine64)
exe=$ORVALIS_BUILD/win64/bin/Orvalis.exe
data=${ORVALIS_DATA_DIR:-$ORVALIS_BUILD/data}
mkdir -p "$data"
data=$(cd "$data" && pwd)
cd "$data"
echo "Data folder: $data (ORVALIS_DATA_DIR moves it)"
echo "Wine prefix: $WINEPREFIX (ORVALIS_WINEPREFIX moves it)"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$wine64" "$exe" "$@"
fi

shots=$ORVALIS_BUILD/screenshots
mkdir -p "$shots"
shot=$shots/orvalis.png
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=""
finish() {
  [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
  kill "$xvfb" 2>/dev/null || true
}
trap finish EXIT
trap 'exit 130' INT TERM
export DISPLAY=$display
until xdpyinfo >/dev/null 2>&1; do
  kill -0 "$xvfb" 2>/dev/null || { echo "The X server $display did not start." >&2; exit 1; }
  sleep 0.1
done
"$wine64" "$exe" "$@" &
program=$!

# The first window of the program: the setup wizard while no master password is stored (always
# when the data folder holds no data file yet); once one is, the program starts hidden and only its
# icon shows, in Wine's notification area.
# (Window names are patterns: the wizard's title ends with what it does, "Setup Wizard (New)".)
expected="^Wine System Tray\$"
[ -f Orvalis.TPS ] || expected="^Setup Wizard"
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
echo "Waiting for the program's first window (a new Wine prefix takes a while on its first start)..."
until shown "^Setup Wizard" || shown "$expected"; do
  if ! kill -0 "$program" 2>/dev/null; then
    wait "$program" && status=0 || status=$?
    program=""
    import -window root "$shot"
    echo "Orvalis.exe ended with exit code $status before it showed a window. Screenshot: $shot"
    exit 1
  fi
  sleep 0.2
done
# Drawn: two screenshots in a row show the same picture (a blinking caret may keep them from it:
# after a minute the last one stands).
import -window root "$shot.previous.png"
for _ in $(seq 120); do
  import -window root "$shot"
  cmp -s "$shot" "$shot.previous.png" && break
  mv "$shot" "$shot.previous.png"
  sleep 0.5
done
rm -f "$shot.previous.png"
first=tray
shown "^Setup Wizard" && first=wizard

case $first in
  wizard)
    echo "It shows the setup wizard: a first start in this data folder. Its pages choose the master"
    echo "password and the settings; once it is closed the program lives in the notification area." ;;
  *)
    echo "It runs hidden in the notification area (Wine's tray window at the top left of the screen):"
    echo "a master password is stored in this data folder. Win+S or a double click on its icon opens"
    echo "it and asks for the master password." ;;
esac
echo "Screenshot saved to $shot"
if [ "${ORVALIS_KEEP:-0}" = 1 ]; then
  echo "The program keeps running on DISPLAY=$display until it ends (Exit in its tray menu) or Ctrl+C;"
  echo "drive it with xdotool and take screenshots with import there."
  wait "$program" || true
  program=""
else
  echo "Ending Orvalis.exe (ORVALIS_KEEP=1 keeps it running)."
fi
