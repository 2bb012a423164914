#!/usr/bin/env bash
# Builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and
# warnings on, and runs every test; then the bus library alone with
# ThreadSanitizer and its many-threads test; then makes the Debian packages
# in a release build of its own and tests them (a second build from a clone
# in another folder among the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/test
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKONTRA_SANITIZE=ON -DKONTRA_WERROR=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

tsan=build/tsan
[ -f "$tsan/CMakeCache.txt" ] || cmake -S . -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DKONTRA_TSAN=ON -DKONTRA_WERROR=ON
cmake --build "$tsan" -j "$(nproc)" --target serbus_tests
ctest --test-dir "$tsan" --output-on-failure -j "$(nproc)" -R '^PortThreads\.'

# Configured every time: the packages' time stamps are the last commit's.
package=build/package
cmake -S . -B "$package" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$package" -j "$(nproc)"
ctest --test-dir "$package" --output-on-failure -L package
