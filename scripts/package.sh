#!/usr/bin/env bash
# Builds the program as Debian would (Release, with dpkg-buildflags' hardening
# flags, no tests) into build-package/ and makes the Debian package there.
# Prints the package's path. Needs the run set-up plus dpkg-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PACKAGE_BUILD_DIR:-build-package}

CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPETALUNE_BUILD_TESTS=OFF \
  -DPETALUNE_WERROR="${PETALUNE_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "${JOBS:-2}" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/petalune_*.deb
