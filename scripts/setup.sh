#!/usr/bin/env bash
# Installs on a Debian machine whatever the build, the tests and the
# benchmarks need; does nothing when all of it is there.
set -euo pipefail

packages=(
  build-essential cmake
  qt6-base-dev qt6-svg-dev libgl-dev fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-private-dev sigrok-cli xvfb xauth strace libxtst-dev openbox
  dpkg-dev lintian man-db file pkgconf fakeroot git
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
