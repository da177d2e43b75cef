#!/usr/bin/env bash
# One frame of every level on one labelled sheet, out/levels.png: each level played
# by the built-in player at a phone's 1080 x 1920, with "number name" under it
# (numbered as the game's level label; five levels a row).
#
#     scripts/level-sheet.sh            (the frame half-way through the player's clear:
#                                        where levels differ most, past the intro card)
#     scripts/level-sheet.sh FRAMES     (the frame FRAMES into each level instead)
#     MERCURY_BUILD=build/ci-release scripts/level-sheet.sh
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-}"
if [ -n "$frames" ]; then
  # The recorder saves frames 1, 1 + every, ...: this saves the first and the last, and
  # the sheet takes the last.
  [ "$frames" -ge 2 ] || { echo "level-sheet: FRAMES is at least 2" >&2; exit 1; }
  every=$((frames - 1))
  limit="--frames $frames"
else
  # A frame a second until the level is cleared (or 150 s); the sheet takes the middle one.
  every=60
  limit="--levels 1 --seconds 150"
fi

# MERCURY_BUILD=DIR uses the mercury and contact_sheet already built in DIR instead of
# building the release preset.
build="${MERCURY_BUILD:-}"
if [ -z "$build" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j6 --target mercury contact_sheet >/dev/null
    build=build/release
fi
bin="$build/mercury"
work=out/levels
rm -rf "$work"
mkdir -p "$work"

count=$(python3 -c "import json; print(len(json.load(open('assets/Settings/LevelList.json'))['fields']['Levels']))")
run_level() {
    local i="$1" dir="$work/$(printf %02d "$1")"
    mkdir -p "$dir"
    "$bin" --assets "$PWD/assets" --headless --quiet --width 1080 --height 1920 --autoplay --level "$i" --data-dir "$dir/data" \
        $limit --record "$dir" --every "$every" --log "$dir/log.txt" >/dev/null 2>"$dir/stderr.txt" ||
        echo "level-sheet: level $i did not run cleanly (see $dir/stderr.txt)" >&2
}
export -f run_level
export bin work limit every
# Three at a time: the machine is shared, and each run is one busy thread.
seq 0 $((count - 1)) | xargs -P 3 -I{} bash -c 'run_level "$1"' _ {}

python3 - "$work" "$frames" <<'PY' >"$work/manifest.txt"
import glob, json, sys
work, fixed = sys.argv[1], sys.argv[2] != ""
levels = json.load(open("assets/Settings/LevelList.json"))["fields"]["Levels"]
for i, path in enumerate(levels):
    level = json.load(open("assets/%s.json" % path))
    title = [c for c in level["components"] if c["type"] == "Level"][0]["fields"].get("_levelName", path)
    shots = sorted(glob.glob("%s/%02d/frame_*.png" % (work, i)))
    shots = shots[-1:] if fixed else shots[len(shots) // 2:len(shots) // 2 + 1]
    # Numbered from 1 as the game's level label is; the world shows in its palette and
    # in its rows (five levels a row, two rows a world of ten).
    print("%d %s\t%s" % (i + 1, title, "\t".join(shots)))
PY
"$build/contact_sheet" out/levels.png assets/Fonts/VL-PGothic-Regular.ttf "$work/manifest.txt" 5 300
echo "out/levels.png"
