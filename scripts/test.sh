#!/usr/bin/env bash
# Builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and
# warnings on, and runs every test; then the bus library alone with
# ThreadSanitizer and its many-threads test; then makes the Debian packages
# with dpkg-buildpackage (scripts/packages.sh, whose build runs every test
# again, on the packages' own build) and tests them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKONTRA_SANITIZE=ON -DKONTRA_WERROR=ON -DKONTRA_PACKAGE_TESTS=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE package

tsan=build/tsan
[ -f "$tsan/CMakeCache.txt" ] || cmake -S . -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DKONTRA_TSAN=ON -DKONTRA_WERROR=ON
cmake --build "$tsan" -j "$(nproc)" --target serbus_tests
ctest --test-dir "$tsan" --output-on-failure -j "$(nproc)" -R '^PortThreads\.'

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L package
