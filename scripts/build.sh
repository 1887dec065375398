#!/usr/bin/env bash
# Configures and builds into build/, or the folder PETALUNE_BUILD_DIR names
# (sized for a two-core machine).
#   bash scripts/build.sh        everything, tests included, warnings as errors
#   bash scripts/build.sh run    the program and what installing it needs (its
#                                man page), as a user builds it
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PETALUNE_BUILD_DIR:-build}
options=(-DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}")
# A compiler cache, where one is installed, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null 2>&1; then
  options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ "${1:-test}" != run ]; then
  options+=(-DPETALUNE_BUILD_TESTS=ON -DPETALUNE_WERROR=ON)
fi
cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j "${JOBS:-2}"
