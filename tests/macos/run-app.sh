#!/usr/bin/env bash
# Runs a built Petalune.app on a Mac (the hosted-Mac job) and checks what
# only a running program shows: it stays up with nothing on standard error;
# its windows are one overlay at level 5 covering the main display and a
# status-bar window; choosing in its menu writes settings.json; SIGTERM ends
# it. Leaves the program's output, its window list and a screenshot in
# OUT_DIR.
#
#   bash tests/macos/run-app.sh PATH/TO/Petalune.app OUT_DIR
set -euo pipefail
app=$1
out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"

plist="$app/Contents/Info.plist"
executable="$app/Contents/MacOS/$(plutil -extract CFBundleExecutable raw "$plist")"
settings="$HOME/Library/Application Support/$(plutil -extract CFBundleIdentifier raw "$plist")/settings.json"
rm -f "$settings"

clang -Wall -Wextra -Werror "$root/tests/macos/overlay_windows.c" \
  -framework CoreGraphics -framework CoreFoundation -o "$out/overlay_windows"

"$executable" >"$out/stdout.log" 2>"$out/stderr.log" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null || true' EXIT

# Runs a command for at most SECONDS: a permission prompt that nobody answers
# on the runner must fail the step, not hang the job. (macOS has no
# timeout(1); perl's alarm ends the exec'd command.)
within() {
  perl -e 'alarm shift; exec @ARGV or die "cannot run $ARGV[0]: $!\n"' "$@"
}

# Alive and not a zombie (a child that ended stays one until it is waited for).
running() {
  local state
  state=$(ps -o stat= -p "$pid") || return 1
  [[ $state != Z* ]]
}

# Fails the run when the program has ended or has written to stderr.
expect_healthy() {
  local when=$1 status=0
  if ! running; then
    wait "$pid" || status=$?
    echo "::error::Petalune ended $when (status $status)"
    cat "$out/stderr.log"
    exit 1
  fi
  if [ -s "$out/stderr.log" ]; then
    echo "::error::Petalune wrote to standard error $when"
    cat "$out/stderr.log"
    exit 1
  fi
  echo "Petalune (pid $pid) is running $when, nothing on standard error"
}

# Start-up: the window, the web view's first load and the status item.
sleep 8
expect_healthy "8 seconds after its start"

"$out/overlay_windows" "$pid" | tee "$out/windows.txt"

# The screenshot is evidence for a person, not a check: without the
# screen-recording permission it shows the desktop without the overlay.
within 30 screencapture -x "$out/screen.png" || echo "::warning::screencapture failed"

# The menu, driven as a user would: needs accessibility access, which a
# runner may not grant. Without it this says so instead of passing quietly.
accessibility=$(within 30 osascript -l JavaScript -e 'Application("System Events").uiElementsEnabled()' || true)
if [ "$accessibility" = true ]; then
  within 60 osascript -l JavaScript "$root/tests/macos/choose-in-menu.js" magic
  within 60 osascript -l JavaScript "$root/tests/macos/choose-in-menu.js" night
  sleep 1
  cat "$settings"
  python3 - "$settings" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    settings = json.load(f)
expected = {"night": True, "mode": "magic", "focus": "normal"}
if settings != expected:
    sys.exit(f"settings.json holds {settings}, expected {expected}")
PY
  echo "the menu wrote night and mode to settings.json"
else
  echo "::notice::the menu was not driven: no accessibility access for System Events on this runner"
fi

expect_healthy "after the checks"
kill -TERM "$pid"
for _ in $(seq 50); do
  running || break
  sleep 0.2
done
if running; then
  echo "::error::Petalune is still running 10 seconds after SIGTERM"
  exit 1
fi
trap - EXIT
status=0
wait "$pid" || status=$?
echo "Petalune ended on SIGTERM (status $status)"
