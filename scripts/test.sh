#!/usr/bin/env bash
# Builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and
# warnings on, and runs every test; then makes the Debian package in a
# release build of its own and tests it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/test
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKONTRA_SANITIZE=ON -DKONTRA_WERROR=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

package=build/package
[ -f "$package/CMakeCache.txt" ] || cmake -S . -B "$package" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$package" -j "$(nproc)"
ctest --test-dir "$package" --output-on-failure -L package
