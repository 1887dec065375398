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

# Alive and not a zombie (a child that ended stays one until it is waited for).
running() {
  local state
  state=$(ps -o stat= -p "$pid") || return 1
  [[ $state != Z* ]]
}

# Start-up: the window, the web view's first load and the status item.
sleep 8
if ! running; then
  status=0
  wait "$pid" || status=$?
  echo "::error::Petalune ended within 8 seconds of its start (status $status)"
  cat "$out/stderr.log"
  exit 1
fi
if [ -s "$out/stderr.log" ]; then
  echo "::error::Petalune wrote to standard error"
  cat "$out/stderr.log"
  exit 1
fi
echo "Petalune (pid $pid) is running, nothing on standard error"

"$out/overlay_windows" "$pid" | tee "$out/windows.txt"

# The screenshot is evidence for a person, not a check: without the
# screen-recording permission it shows the desktop without the overlay.
screencapture -x "$out/screen.png" || echo "::warning::screencapture failed"

# The menu, driven as a user would: needs accessibility access, which a
# runner may not grant. Without it this says so instead of passing quietly.
if [ "$(osascript -l JavaScript -e 'Application("System Events").uiElementsEnabled()')" = true ]; then
  osascript -l JavaScript "$root/tests/macos/choose-in-menu.js" magic
  osascript -l JavaScript "$root/tests/macos/choose-in-menu.js" night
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
