#!/usr/bin/env bash
# One frame of every level on one labelled sheet, out/levels.png: each level played
# by the built-in player for a few seconds at a phone's 1080 x 1920, its frame taken
# once the intro card has gone, with "index name (world)" under it.
#
#     scripts/level-sheet.sh [FRAMES]      (default 300: the frame at 5 s)
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-300}"

cmake --preset release >/dev/null
cmake --build --preset release -j6 --target mercury contact_sheet >/dev/null
bin=build/release/mercury
work=out/levels
rm -rf "$work"
mkdir -p "$work"

count=$(python3 -c "import json; print(len(json.load(open('assets/Settings/LevelList.json'))['fields']['Levels']))")
run_level() {
    local i="$1" dir="$work/$(printf %02d "$1")"
    mkdir -p "$dir"
    "$bin" --headless --quiet --width 1080 --height 1920 --autoplay --level "$i" --data-dir "$dir/data" \
        --frames "$frames" --record "$dir" --every "$frames" --log "$dir/log.txt" >/dev/null 2>"$dir/stderr.txt" ||
        echo "level-sheet: level $i did not run cleanly (see $dir/stderr.txt)" >&2
}
export -f run_level
export bin work frames
# Three at a time: the machine is shared, and each run is one busy thread.
seq 0 $((count - 1)) | xargs -P 3 -I{} bash -c 'run_level "$1"' _ {}

python3 - "$work" <<'PY' >"$work/manifest.txt"
import glob, json, sys
work = sys.argv[1]
levels = json.load(open("assets/Settings/LevelList.json"))["fields"]["Levels"]
worlds = json.load(open("assets/Settings/Worlds.json"))["fields"]["_worlds"]
names = [w["_name"] for w in worlds for _ in range(w["_levelCount"])]
for i, path in enumerate(levels):
    level = json.load(open("assets/%s.json" % path))
    title = [c for c in level["components"] if c["type"] == "Level"][0]["fields"].get("_levelName", path)
    shots = sorted(glob.glob("%s/%02d/frame_*.png" % (work, i)))[-1:]
    world = names[i] if i < len(names) else "?"
    print("%d %s (%s)\t%s" % (i, title, world, "\t".join(shots)))
PY
build/release/contact_sheet out/levels.png assets/Fonts/VL-PGothic-Regular.ttf "$work/manifest.txt" 6 240
echo "out/levels.png"
