#!/usr/bin/env bash
# Sets up the machine, builds the release configuration and starts the game with the given arguments.
# Without a display (and without --headless given) the built-in player plays every level headless
# and the run is saved as a contact sheet of frames (out/run/contact-sheet.png) with its summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target mercury
exe=build/release/mercury
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  # No screen to show a window on: the built-in player plays every level once,
  # off-screen, and the run is kept as a contact sheet of frames and a summary.
  out="${MERCURY_OUT:-out/run}"
  mkdir -p "$out"
  rm -rf "$out/data"
  echo "run.sh: no display found; the built-in player plays all levels headless" >&2
  levels=$(grep -c '"Levels/' assets/Settings/LevelList.json)
  status=0
  "$exe" --headless --autoplay --level 0 --levels "$levels" --seconds 1500 --quiet \
    --data-dir "$out/data" --log "$out/log.txt" \
    --contact-sheet "$out/contact-sheet.png" --sheet-every 6 --sheet-only --progress \
    --summary "$out/summary.json" "$@" || status=$?
  echo "run.sh: contact sheet of the run: $out/contact-sheet.png" >&2
  echo "run.sh: summary: $out/summary.json, log: $out/log.txt" >&2
  exit $status
fi
exec "$exe" "$@"
