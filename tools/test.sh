#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   bash tools/test.sh            the normal build in build/
#   BUILD_DIR=build-x bash tools/test.sh   another build folder
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/install-deps.sh

build=${BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" ${CTEST_ARGS:-}
