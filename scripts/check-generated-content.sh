#!/usr/bin/env bash
# Fails when the committed content under assets/ differs from what the authoring tool
# (game/tools/make_content.py and the level descriptions in levels.py) writes: it runs
# the tool into a temporary folder and compares every file it writes, and it rejects a
# file in a folder the tool owns (assets/Levels, assets/Materials/Game) that the tool
# does not write (a level left behind after a rename).
#   scripts/check-generated-content.sh [ROOT]     (ROOT defaults to the repository)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 "$root/game/tools/make_content.py" --out "$tmp/assets" >/dev/null

fail=0
while IFS= read -r f; do
  if [ ! -f "$root/assets/$f" ]; then
    echo "assets/$f: not committed, but the authoring tool writes it" >&2; fail=1
  elif ! cmp -s "$tmp/assets/$f" "$root/assets/$f"; then
    echo "assets/$f: differs from what the authoring tool writes:" >&2
    diff -u "$root/assets/$f" "$tmp/assets/$f" --label "assets/$f (committed)" --label "assets/$f (generated)" \
      | head -20 >&2 || true
    fail=1
  fi
done < <(cd "$tmp/assets" && find . -type f | sed 's|^\./||' | sort)

for owned in Levels Materials/Game; do
  [ -d "$root/assets/$owned" ] || continue
  while IFS= read -r f; do
    [ -f "$tmp/assets/$f" ] || { echo "assets/$f: the authoring tool does not write it (left behind?)" >&2; fail=1; }
  done < <(cd "$root/assets" && find "$owned" -type f | sort)
done

if [ "$fail" -ne 0 ]; then
  echo "The committed content is not what game/tools/make_content.py writes: edit game/tools/levels.py and run" \
       "python3 game/tools/make_content.py, rather than editing the generated JSON by hand." >&2
  exit 1
fi
echo "check-generated-content: assets/ matches the authoring tool's output"
