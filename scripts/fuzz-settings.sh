#!/usr/bin/env bash
# Builds the settings reader's fuzz target (clang, libFuzzer + ASan + UBSan)
# into build-fuzz/ and runs it for a bounded time: fuzz-settings.sh [seconds]
# (default 60). Fails on any crash, sanitizer finding or broken property; the
# input that broke it is written to build-fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPETALUNE_FUZZ=ON -DPETALUNE_SANITIZE=address,undefined \
  -DPETALUNE_BUILD_GTK=OFF -DPETALUNE_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "${JOBS:-2}" --target settings_reader_fuzz

# New inputs the fuzzer finds go to a working corpus in the build folder; the
# committed seeds are only read.
work=build-fuzz/corpus/settings_reader
mkdir -p "$work"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# A valid file is under a hundred bytes and the loader refuses anything over
# 64 KiB, so a few KiB reaches every path of the reader.
build-fuzz/host/fuzz/settings_reader_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build-fuzz/ \
  -dict=host/fuzz/settings.dict \
  "$work" host/fuzz/corpus/settings_reader
