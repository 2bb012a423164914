#!/usr/bin/env bash
# Builds KONTRA and starts it on the simulated site (COM2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/release
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target kontra
SERBUS_COM2=sim exec "$build/kontra/kontra"
