#!/usr/bin/env bash
# Runs a Windows program of the win64 build under Wine's 64-bit loader (CTest's emulator).
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine64=$(orvalis_find_wine64) || { echo "wine64 is not installed: run scripts/install.sh" >&2; exit 127; }
exec "$wine64" "$@"
