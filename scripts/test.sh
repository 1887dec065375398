#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test suite. Every suite runs even
# when an earlier one fails; the exit status is non-zero when any failed.
#   bash scripts/test.sh           everything (what CI runs)
#   bash scripts/test.sh --quick   the C++ and page unit tests only: no apt, no
#                                  desktop, a minute or two on a machine set up once
set -uo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --quick ]; then
  bash scripts/build.sh || exit 1
  ctest --test-dir build --output-on-failure -j 2 && node --test tests/page/
  exit
fi

bash scripts/setup.sh || exit 1

# The other Debian releases' root file systems (see below) are made in the
# background from here on, at a lower priority: making one is mostly
# fetching and unpacking packages, which overlaps well with the host's
# builds. Their output goes to a log each, shown when the roots are used.
releases=(trixie forky)
roots_log=$(mktemp -d "${TMPDIR:-/tmp}/petalune-roots-log.XXXXXX")
trap 'rm -rf "$roots_log"' EXIT
(
  for release in "${releases[@]}"; do
    nice -n 10 bash tests/desktops/roots/root.sh ensure "$release" >"$roots_log/$release.log" 2>&1
    echo $? >"$roots_log/$release.status"
  done
) &
# Waits for a release's root and shows how its making went.
root_ready() {
  while [ ! -e "$roots_log/$1.status" ]; do sleep 5; done
  cat "$roots_log/$1.log"
  return "$(cat "$roots_log/$1.status")"
}
export roots_log
export -f root_ready

bash scripts/build.sh || exit 1

failed=()
# Runs one suite, says how long it took, and notes it when it fails. A suite
# that hangs is ended after SUITE_LIMIT seconds (20 minutes), so that one
# stuck session cannot hold up every suite after it.
suite() {
  local name=$1 started=$SECONDS status=0 limit=${SUITE_LIMIT:-1200}
  shift
  echo "==== $name"
  # (A function of this script runs in a bash of its own, for timeout.)
  if declare -F "$1" >/dev/null; then set -- bash -c '"$@"' "$1" "$@"; fi
  timeout --kill-after=30 "$limit" "$@" || status=$?
  [ "$status" -eq 124 ] && echo "---- $name: stopped after $limit s"
  echo "---- $name: $((SECONDS - started)) s"
  [ "$status" -eq 0 ] || failed+=("$name")
  return "$status"
}

suite "C++ unit tests" ctest --test-dir build --output-on-failure -j 2
suite "macOS syntax check" timeout 600 bash scripts/check-macos.sh
suite "macOS syntax check catches planted mistakes" timeout 600 bash scripts/check-macos-teeth.sh
suite "hosted-Mac job: workflow and scripts" node --test tests/macos/
# The portable host libraries' tests again, instrumented (own build folders).
suite "C++ unit tests, ASan + UBSan" bash scripts/sanitizer-tests.sh address
suite "C++ unit tests, TSan" bash scripts/sanitizer-tests.sh thread
suite "settings reader fuzzing (60 s)" bash scripts/fuzz-settings.sh 60
# A user's Debug build and a packager's Release build (Debian's flags, in the
# package suite), both held to no warnings here; the Release one becomes the
# package under test. The suites before the browser tests are the
# compiler-bound ones, which the roots' making in the background does not
# disturb; from the browser tests on, timing matters more.
suite "Debug build" bash -c 'cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug -DPETALUNE_WERROR=ON \
  -DPETALUNE_BUILD_TESTS=OFF >/dev/null && cmake --build build-debug -j 2 --target petalune >/dev/null'
[ -d tests/page ] && suite "page unit tests" node --test tests/page/
[ -d tests/browser ] && suite "browser tests" node --test --test-concurrency=1 tests/browser/
[ -d tests/e2e ] && suite "end-to-end tests" node --test --test-concurrency=1 tests/e2e/
suite "Debian package" env PETALUNE_WERROR=ON node --test --test-concurrency=1 tests/package/
# The desktop sessions: one folder each under tests/desktops/ (common/ holds
# what they share).
suite "Wayland session (sway)" node --test --test-concurrency=1 tests/desktops/sway/
suite "Wayland session (KWin)" node --test --test-concurrency=1 tests/desktops/kwin/
suite "KDE Plasma X11 session (kwin_x11)" node --test --test-concurrency=1 tests/desktops/kwin-x11/
suite "GNOME sessions (Wayland, Xorg)" bash tests/desktops/gnome/run.sh tests/desktops/gnome/*.test.js

# Other Debian releases, each in a root file system of its own
# (tests/desktops/roots/root.sh): made once with mmdebstrap and the set-up
# as a newcomer runs it, and cached. In each: the README's run command and
# install, the build with the release's compiler and warnings as errors, the
# Debian package installed with apt, and the same desktop suites as above.
# (Files are named, not folders: newer Node reads a folder as a module.)
in_root() {
  PETALUNE_BUILD_DIR=build-$release bash tests/desktops/roots/root.sh run "$release" "$@"
}
export -f in_root
for release in "${releases[@]}"; do
  export release
  case $release in trixie) name="Debian 13" ;; forky) name="Debian testing" ;; esac
  suite "$name: the set-up in a fresh root (waited for)" root_ready "$release" || continue
  suite "$name: scripts/run.sh and cmake --install" env PETALUNE_ROOT_RELEASE=$release \
    node --test tests/desktops/roots/newcomer.test.js
  suite "$name: build (the release's compiler, warnings as errors)" in_root bash scripts/build.sh || continue
  suite "$name: C++ unit tests" in_root ctest --test-dir "build-$release" --output-on-failure -j 2
  suite "$name: Debian package" in_root env PETALUNE_WERROR=ON PACKAGE_BUILD_DIR=build-$release-package \
    node --test --test-concurrency=1 tests/package/*.test.js
  suite "$name: Wayland session (sway)" in_root node --test --test-concurrency=1 tests/desktops/sway/*.test.js
  suite "$name: Wayland session (KWin)" in_root node --test --test-concurrency=1 tests/desktops/kwin/*.test.js
  suite "$name: KDE Plasma X11 session (kwin_x11)" in_root \
    node --test --test-concurrency=1 tests/desktops/kwin-x11/*.test.js
  suite "$name: GNOME sessions" in_root bash tests/desktops/gnome/run.sh tests/desktops/gnome/*.test.js
done
wait

if [ "${#failed[@]}" -gt 0 ]; then
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
