# Sourced by the scripts: where things are. Every value can be overridden from outside.
ORVALIS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ORVALIS_ROOT
export ORVALIS_BUILD=${ORVALIS_BUILD:-$ORVALIS_ROOT/build}
# Wine: one prefix of the project's own, made once by the install script.
export WINEPREFIX=${ORVALIS_WINEPREFIX:-${HOME:-/root}/.local/share/orvalis/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=;mshtml="}
# Debian puts Wine's 64-bit loader beside Wine's libraries, not on PATH.
orvalis_find_wine64() {
  local w
  for w in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 /usr/bin/wine64; do
    [ -x "$w" ] && { echo "$w"; return 0; }
  done
  w=$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -n 1)
  [ -n "$w" ] && [ -x "$w" ] && { echo "$w"; return 0; }
  return 1
}
