#!/usr/bin/env bash
# Builds the portable host libraries and their unit tests with sanitizers
# (clang), without the GTK program, and runs them:
#   sanitizer-tests.sh address   AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
#   sanitizer-tests.sh thread    ThreadSanitizer, in build-tsan/
# Every finding stops the test that made it, which then fails.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  address)
    folder=build-asan sanitize=address,undefined
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    ;;
  thread)
    folder=build-tsan sanitize=thread
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    ;;
  *)
    echo "usage: $0 address|thread" >&2
    exit 2
    ;;
esac

cmake -S . -B "$folder" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPETALUNE_SANITIZE="$sanitize" -DPETALUNE_BUILD_GTK=OFF >/dev/null
cmake --build "$folder" -j "${JOBS:-2}"
ctest --test-dir "$folder" --output-on-failure -j "${JOBS:-2}" --timeout 300
