#!/usr/bin/env bash
# Renders a few frames of every sample and demo scene headless and puts them on
# one contact sheet, out/gallery.png, with each scene's name under its frames.
#
#     scripts/gallery.sh [FRAMES]      (default 240 frames a scene; three frames shown)
#
# The scene list is `mercury --list-scenes` (every scene under assets/Scenes, the
# samples included), less Empty, which has nothing to show. A scene that needs a
# person is driven by the scripted input next to it (assets/Scenes/NAME.input,
# see "Scripted input" in the README). A scene that fails to run keeps its grey
# cell on the sheet and its log in out/gallery/NAME/log.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-240}"
every=$(( frames / 4 > 0 ? frames / 4 : 1 ))

cmake --preset release >/dev/null
cmake --build --preset release -j6 --target mercury contact_sheet >/dev/null
bin=build/release/mercury
work=out/gallery
rm -rf "$work"
mkdir -p "$work"
manifest="$work/manifest.txt"
: >"$manifest"

# One scene: its frames and log under out/gallery/NAME/.
run_scene() {
    local name="$1" dir="$work/$1"
    mkdir -p "$dir"
    local input=()
    [ -f "assets/Scenes/$name.input" ] && input=(--input "assets/Scenes/$name.input")
    if ! "$bin" --headless --quiet --scene "$name" --frames "$frames" --record "$dir" --every "$every" \
        --log "$dir/log.txt" --seed 1 "${input[@]}" >/dev/null 2>"$dir/stderr.txt"; then
        echo "gallery: $name did not run cleanly (see $dir/stderr.txt)" >&2
    fi
}
export -f run_scene
export bin work frames every

scenes=$("$bin" --list-scenes | awk '$1 != "Empty" { print $1 }')
# Three at a time: the machine is shared, and each run is one busy thread.
printf '%s\n' $scenes | xargs -P 3 -I{} bash -c 'run_scene "$1"' _ {}

for name in $scenes; do
    # The last three recorded frames (the first one is often the scene before it starts).
    shots=$(ls "$work/$name"/frame_*.png 2>/dev/null | sort | tail -n 3 | tr '\n' '\t' || true)
    printf '%s\t%s\n' "$name" "$shots" >>"$manifest"
done

build/release/contact_sheet out/gallery.png assets/Fonts/VL-PGothic-Regular.ttf "$manifest" 3 180
