#!/usr/bin/env bash
# Builds the program (its test build, with the page hook the benchmarks use)
# from a git revision into a folder of its own and prints the binary's path,
# so that "main against the working tree" is one command:
#   node bench/host/ab-real.js "$(bash bench/host/build-revision.sh main)" build/bin/petalune-e2e
# The revision's files come from `git archive`: the repository and its
# worktrees are left as they are. A folder already built for the same commit
# is reused.
set -euo pipefail
rev=${1:?usage: build-revision.sh REVISION [FOLDER]}
repo=$(cd "$(dirname "$0")/../.." && pwd)
commit=$(git -C "$repo" rev-parse --verify "$rev^{commit}")
dir=${2:-${TMPDIR:-/tmp}/petalune-rev-${commit:0:12}}
if [ ! -x "$dir/build/bin/petalune-e2e" ]; then
  mkdir -p "$dir/src"
  git -C "$repo" archive "$commit" | tar -x -C "$dir/src"
  cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPETALUNE_BUILD_TESTS=ON >&2
  cmake --build "$dir/build" -j "${JOBS:-2}" --target petalune-e2e >&2
fi
echo "$dir/build/bin/petalune-e2e"
