#!/usr/bin/env bash
# Brings a Debian machine to a working state for building and testing Orvalis: the packages
# below, then a Wine prefix made once. Quick when everything is already there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

packages=(
  cmake ninja-build g++ ccache clang libclang-rt-14-dev     # native build, sanitizers, libFuzzer
  googletest libbenchmark-dev libssl-dev libsqlite3-dev      # tests, benchmarks, native crypto
  libsqlcipher-dev                                           # the benchmarks' encrypted peer
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix        # the two Windows builds
  wine64 fonts-wine                                          # running the win64 build
  xvfb xauth xdotool x11-apps x11-utils imagemagick          # real windows, input, screenshots
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

# A fresh prefix takes a few seconds to create; later starts are quick.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wine64=$(orvalis_find_wine64)
  "$wine64" wineboot -i >/dev/null 2>&1 || true
  wineserver=$(dirname "$wine64")/wineserver
  [ -x "$wineserver" ] || wineserver=wineserver
  "$wineserver" -w || true
  [ -f "$WINEPREFIX/system.reg" ] || { echo "Could not create the Wine prefix $WINEPREFIX" >&2; exit 1; }
fi

# Xvfb runs no window manager: Wine manages the windows itself and draws their captions and borders
# (screenshots show them), and does not wait for a window manager that never answers (hiding or
# closing a window would take two seconds each).
# A program that crashes ends with its report on the console; Wine's crash dialog would wait for
# a click that never comes and hold the test run until its time-out.
if ! grep -qs '^"Decorated"="N"' "$WINEPREFIX/user.reg" || ! grep -qs '^"Managed"="N"' "$WINEPREFIX/user.reg" ||
  ! grep -qs '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg"; then
  wine64=$(orvalis_find_wine64)
  "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
  "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
  wineserver=$(dirname "$wine64")/wineserver
  [ -x "$wineserver" ] || wineserver=wineserver
  "$wineserver" -w || true
fi
