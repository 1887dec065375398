#!/usr/bin/env bash
# Builds and runs the settings-file benchmark against the core library of
# build/ (run scripts/build.sh first): settings-file.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/bench
mkdir -p "$out"
c++ -std=c++20 -O2 -Ihost/src -Ihost bench/host/settings_file.cpp build/host/libpetalune_core.a \
  -pthread -o "$out/settings_file"
"$out/settings_file" "${1:-8}"
