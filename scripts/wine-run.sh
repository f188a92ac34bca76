#!/usr/bin/env bash
# Runs a Windows program of the win64 build under Wine's 64-bit loader (CTest's emulator).
# The program writes to a file that is shown when it ends: Wine's background programs, which the
# first program of a session starts, would otherwise inherit CTest's output pipe and keep every
# test "running" until the whole Wine session ends.
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine64=$(orvalis_find_wine64) || { echo "wine64 is not installed: run scripts/install.sh" >&2; exit 127; }
out=$(mktemp "${TMPDIR:-/tmp}/orvalis-wine-XXXXXX")
trap 'rm -f "$out"' EXIT
"$wine64" "$@" >"$out" 2>&1
status=$?
cat "$out"
# An exception that no code handled, on any thread, fails the run even when the process still
# ends with 0 (Wine reports it and goes on with the debugger).
if [ "$status" -eq 0 ] && grep -q '^wine: Unhandled' "$out"; then
  echo "wine-run: an exception went unhandled" >&2
  status=1
fi
exit $status
