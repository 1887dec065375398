#!/usr/bin/env bash
# Runs GNOME session test files one after the other, and a file that fails
# once more: a real GNOME Shell on a loaded machine now and then loses a
# test's blossoms or clicks for a while, in ways not pinned down yet. Both
# runs' output stays in the log, so each first failure can still be read; a
# file that fails twice fails the suite.
#   bash tests/desktops/gnome/run.sh FILE.test.js...
set -u
status=0
for file in "$@"; do
  node --test --test-concurrency=1 "$file" && continue
  echo "---- $file failed; running it once more"
  node --test --test-concurrency=1 "$file" || status=1
done
exit "$status"
