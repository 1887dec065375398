#!/usr/bin/env bash
# Splits what Petalune wrote to standard error into lines that macOS itself
# logs through the program's process, which are not ours and say nothing
# about it, and everything else. Prints each known system line it dropped,
# so a reader of the job sees them, and writes the rest to REST_FILE: an
# empty REST_FILE means the program wrote nothing of its own.
#
#   bash tests/macos/filter-stderr.sh STDERR_FILE REST_FILE
#
# Only the exact lines listed below are dropped, and only with NSLog's
# prefix for this program ("2024-12-01 16:46:52.952 Petalune[13464:338806] ").
set -euo pipefail
input=$1
rest=$2

# The known system lines, as extended regular expressions over the message
# after NSLog's prefix. Each entry says where it comes from.
known_lines=(
  # InputMethodKit, since macOS 15, when AppKit first makes a text input
  # context (an application becoming active, a web view's first page).
  '\+\[IMKClient subclass\]: chose IMKClient_(Modern|Legacy)'
  '\+\[IMKInputSession subclass\]: chose IMKInputSession_(Modern|Legacy)'
)

prefix='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]+ Petalune\[[0-9]+:[0-9a-f]+\] '
pattern="^${prefix}($(IFS='|'; echo "${known_lines[*]}"))\$"

: >"$rest"
while IFS= read -r line || [ -n "$line" ]; do
  if [[ $line =~ $pattern ]]; then
    echo "filtered a known system line from standard error: $line"
  else
    printf '%s\n' "$line" >>"$rest"
  fi
done <"$input"
