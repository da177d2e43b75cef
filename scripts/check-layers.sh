#!/usr/bin/env bash
# Fails on an #include that goes up the layers. Each folder may include itself and the
# folders listed for it; the engine layer includes no folder of the game or its library.
#   scripts/check-layers.sh [ROOT]     (ROOT defaults to the repository)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# folder -> the top-level folders it may include (besides engine/, which every folder may use)
declare -A allowed=(
  [engine]=""
  [collections]=""
  [core]="collections"
  [input]="core collections"
  [sound]="core input collections"
  [services]="core input collections"
  [performance]="core input collections"
  [physics]="core input collections"
  [scene]="core input collections"
  [liquid]="core input collections physics"
  [game]="core input collections physics scene sound services performance liquid"
)
system="collections core input sound services performance physics scene liquid game"

bad=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r line; do
    file="${line%%:*}"
    rest="${line#*:}"; lineno="${rest%%:*}"
    inc=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${rest#*:}")
    top="${inc%%/*}"
    [ "$top" = "$inc" ] && continue            # a header next to the file
    [ "$top" = "$folder" ] && continue
    [ "$top" = engine ] && [ "$folder" != engine ] && continue
    [[ " $system " == *" $top "* ]] || continue  # not a project folder (a library header)
    if [ "$folder" = engine ] || [[ " ${allowed[$folder]} " != *" $top "* ]]; then
      echo "$file:$lineno: $folder/ must not include \"$inc\" ($top/ is above it)"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' "$folder" || true)
done
if [ "$bad" -ne 0 ]; then
  echo "check-layers: includes that go up the layers (see the table at the top of scripts/check-layers.sh)" >&2
  exit 1
fi
echo "check-layers: every include goes down or sideways"
