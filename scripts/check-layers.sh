#!/usr/bin/env bash
# Fails when a file of the program includes a folder above its own. The folders from the top
# down (docs/building.md says what each holds); a folder includes only its own and those below
# it. Folders on one line are side by side: they include neither each other, unless the line
# starts with "+", where they do (the runtime's base, the kits).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

levels=(
  "app"
  "frame"
  "accounts"
  "logon"
  "utilities"
  "desktop"
  "session"
  "data"
  "querywiz reportwiz"
  "platform"
  "+ platform/kits"
  "platform/classlib"
  "platform/ui"
  "platform/store"
  "+ platform/core platform/os"
)

declare -A rank shared
for i in "${!levels[@]}"; do
  line=${levels[$i]}
  together=0
  if [[ $line == "+ "* ]]; then together=1; line=${line#+ }; fi
  for folder in $line; do rank[$folder]=$i; shared[$folder]=$together; done
done

# The folder of a path: its first part, or platform/<part> under platform/.
folder_of() {
  local path=$1 first rest
  first=${path%%/*}
  rest=${path#*/}
  if [ "$first" = platform ] && [[ $rest == */* ]]; then echo "platform/${rest%%/*}"; else echo "$first"; fi
}

bad=0
while IFS= read -r file; do
  from=$(folder_of "$file")
  [ -n "${rank[$from]+x}" ] || continue
  while IFS= read -r inc; do
    to=$(folder_of "$inc")
    [ -n "${rank[$to]+x}" ] || continue
    [ "$to" = "$from" ] && continue
    if [ "${rank[$to]}" -lt "${rank[$from]}" ] ||
       { [ "${rank[$to]}" -eq "${rank[$from]}" ] && [ "${shared[$from]}" -eq 0 ]; }; then
      echo "$file includes $inc: $to is not below $from" >&2
      bad=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
done < <(git ls-files -- '*.cpp' '*.h' | grep -vE '^(tests|bench|tools)/')

if [ "$bad" -ne 0 ]; then
  echo "Layering check failed: move the code down, or pass the call in at start-up." >&2
  exit 1
fi
echo "Layering check: every file includes only its own folder and those below it."
