#!/usr/bin/env bash
# Sets up the machine, builds the release configuration and starts the game with the given arguments.
# Without a display (and without --headless given) it plays headless and records frames.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target mercury
exe=build/release/mercury
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  out="${MERCURY_OUT:-out/run}"
  mkdir -p "$out"
  echo "run.sh: no display found, playing headless; frames and summary go to $out" >&2
  exec "$exe" --headless "$@"
fi
exec "$exe" "$@"
