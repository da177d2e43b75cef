#!/usr/bin/env bash
# The generated-content check passes on a copy of the tool and its output, and fails,
# naming the file, on each planted fault: a level edited by hand, a generated file
# missing, and a level file the tool does not write.
set -euo pipefail
src="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
check="$src/scripts/check-generated-content.sh"

make_tree() {
  rm -rf "$tmp/t"; mkdir -p "$tmp/t/game" "$tmp/t/assets"
  cp -r "$src/game/tools" "$tmp/t/game/"
  # The worlds' palettes are written by hand; the tool only fills in their level counts.
  mkdir -p "$tmp/t/assets/Settings" && cp "$src/assets/Settings/Worlds.json" "$tmp/t/assets/Settings/"
  python3 "$tmp/t/game/tools/make_content.py" --out "$tmp/t/assets" >/dev/null
}

make_tree
"$check" "$tmp/t" >/dev/null 2>&1 || { echo "FAIL: the tool's own output was rejected"; exit 1; }

fail=0
plant() {  # name, file the message must name, command that plants the fault
  local name="$1" file="$2"; shift 2
  make_tree
  (cd "$tmp/t/assets" && "$@")
  if out=$("$check" "$tmp/t" 2>&1); then
    echo "FAIL: $name was accepted"; fail=1
  elif [[ "$out" != *"assets/$file"* ]]; then
    echo "FAIL: the message on $name does not name assets/$file: $out"; fail=1
  fi
}
first=$(cd "$tmp/t/assets/Levels" && ls | head -1)
plant "a hand edit" "Levels/$first" sed -i '0,/"_timeLimit": [0-9.]*/s//"_timeLimit": 1234/' "Levels/$first"
plant "a missing file" Settings/LevelList.json rm Settings/LevelList.json
plant "a stray level" Levels/Stray.json cp "Levels/$first" Levels/Stray.json

[ "$fail" -eq 0 ] && echo "check_generated_content_test: the tool's output accepted, 3 planted faults rejected"
exit "$fail"
