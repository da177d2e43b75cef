#!/usr/bin/env bash
# Installs every Debian package the build, the tests and headless runs need.
# Idempotent: when every package is already installed, apt-get is not called.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config locales
  libbullet-dev libbox2d-dev
  libsdl2-dev libepoxy-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libgles-dev
  nlohmann-json3-dev libstb-dev libtinygltf-dev
  libopenal-dev libsndfile1-dev
  libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps
  python3  # the authoring tool under game/tools and its round-trip check (CTest)
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "setup-deps: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/mercury-apt.log 2>&1 || { cat /tmp/mercury-apt.log >&2; exit 1; }
