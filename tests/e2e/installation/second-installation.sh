#!/usr/bin/env bash
# The second installation of tests/e2e/installation/InstallationTest.cpp, started by that test
# from inside Wine as a Unix program: it runs Orvalis.exe in a Wine prefix of its own (the test's
# prefix with "-second" after it, made here on first use), in a folder that holds only a copy of
# another installation's data file, types a wrong and then the right master password with xdotool,
# starts the program there once more, and writes what it saw to the result file, one name=value a
# line and "done" last. Screenshots go to the screenshots folder.
#   second-installation.sh <folder> <password> <wrong password> <result file> <screenshots folder>
set -u
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
folder=$1 password=$2 wrong=$3 result=$4 shots=$5
: >"$result.part"
say() { echo "$1" >>"$result.part"; }

wine64=
for w in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 /usr/bin/wine64; do
  [ -x "$w" ] && { wine64=$w; break; }
done
[ -n "$wine64" ] || wine64=$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -n 1)
wineserver=$(dirname "$wine64")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
export WINEPREFIX="${WINEPREFIX%/}-second"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="

finish() {
  "$wineserver" -k </dev/null >/dev/null 2>&1
  say done
  mv "$result.part" "$result"
}
trap finish EXIT

# The prefix, as scripts/install.sh makes the test's own: Wine draws the windows itself and a
# crash never waits for a click.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  "$wine64" wineboot -i </dev/null >/dev/null 2>&1
  "$wineserver" -w
fi
if ! grep -qs '^"Managed"="N"' "$WINEPREFIX/user.reg"; then
  "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f </dev/null >/dev/null 2>&1
  "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
  "$wineserver" -w
fi
say prefix=1

# Every wait below looks again every tenth of a second until what it waits for is there; its
# limit only keeps a broken run from hanging (the test waits for the result file longer still).
patience=240
# until <command...>: runs the command every tenth of a second until it succeeds; false when the
# limit passed first.
until_true() {
  local i
  for ((i = 0; i < patience * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# The first X window whose name is exactly $1.
window() {
  local id=
  found() { id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1); [ -n "$id" ]; }
  until_true found "$1" || return 1
  echo "$id"
}
absent() { ! xdotool search --name "^$1\$" >/dev/null 2>&1; }
gone() { until_true absent "$1"; }
shot() { import -window root "$shots/$1" >/dev/null 2>&1; }
# press <window> <command...>: gives the window the keyboard, waits until it has it, runs the
# command (which types into it).
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
press() {
  xdotool windowfocus "$1" >/dev/null 2>&1
  until_true focused "$1" || return 1
  shift
  "$@"
}

cd "$folder" || exit 1
"$wine64" "$ORVALIS_BINARY_DIR/bin/Orvalis.exe" </dev/null >/dev/null 2>&1 &

# The program explains, then asks for the master password in the typed log-on dialog.
w=$(window "Data File") || exit 0
say explained=1
shot second-installation-explained.png
press "$w" xdotool key Return
w=$(window "Open Data File") || exit 0
say asked=1
press "$w" xdotool type --delay 30 "$wrong"
shot second-installation-asked.png
xdotool key Return
w=$(window "Access Denied") || exit 0
say refused=1
shot second-installation-refused.png
press "$w" xdotool key Return
gone "Access Denied"
w=$(window "Open Data File") || exit 0
say asked_again=1
# The key this installation drew for itself at start, which does not open the file.
drawn=$(grep -s '^ProtectedOwnerKey=' Orvalis.INI)
press "$w" xdotool type --delay 30 "$password"
xdotool key Return
# Opened: the program keeps the file's key for this prefix's user in place of its own.
kept_anew() {
  local kept
  kept=$(grep -s '^ProtectedOwnerKey=' Orvalis.INI)
  [ -n "$kept" ] && [ "$kept" != "$drawn" ]
}
until_true kept_anew && say opened=1
window "Qel Orvalis" >/dev/null && say frame=1
shot second-installation-opened.png
"$wineserver" -k </dev/null >/dev/null 2>&1
"$wineserver" -w </dev/null >/dev/null 2>&1

# Started again, it opens the file without a question.
"$wine64" "$ORVALIS_BINARY_DIR/bin/Orvalis.exe" </dev/null >/dev/null 2>&1 &
asked_or_framed() {
  if xdotool search --name '^(Data File|Open Data File)$' >/dev/null 2>&1; then
    say second_asked=1
    return 0
  fi
  if xdotool search --name '^Qel Orvalis$' >/dev/null 2>&1; then
    say second_frame=1
    return 0
  fi
  return 1
}
until_true asked_or_framed
window "Wine System Tray" >/dev/null
shot second-installation-restarted.png
exit 0
