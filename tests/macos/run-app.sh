#!/usr/bin/env bash
# Runs a built Petalune.app on a Mac (the hosted-Mac job) the way a user
# does and checks what only a running program shows:
# - opened through LaunchServices (open, as Finder does) while another
#   application has the keyboard, that application stays active, keeps its
#   key window and gets what is typed;
# - it stays up with nothing on standard error but the known system lines
#   that filter-stderr.sh lists;
# - its windows are one overlay at level 5 covering the main display and a
#   status-bar window, also after the main display changed its resolution;
# - a second copy (open -n, or started from Terminal) says that one is
#   running and ends with status 0, leaving one;
# - its lock and action socket are in the user's private temporary folder;
# - choosing in its menu writes settings.json (with accessibility access);
# - osascript's about dialog comes to the front, with no consent prompt;
# - `Petalune --action=quit` ends it.
# Leaves the program's output, its window lists and a screenshot in OUT_DIR.
#
#   bash tests/macos/run-app.sh PATH/TO/Petalune.app OUT_DIR
set -euo pipefail
app=$1
out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"

plist="$app/Contents/Info.plist"
name=$(plutil -extract CFBundleExecutable raw "$plist")
executable="$app/Contents/MacOS/$name"
settings="$HOME/Library/Application Support/$(plutil -extract CFBundleIdentifier raw "$plist")/settings.json"
rm -f "$settings"

tools=(-Wall -Wextra -Werror -mmacosx-version-min=11.0)
clang "${tools[@]}" "$root/tests/macos/overlay_windows.c" \
  -framework CoreGraphics -framework CoreFoundation -o "$out/overlay_windows"
clang "${tools[@]}" "$root/tests/macos/display_mode.c" \
  -framework CoreGraphics -framework CoreFoundation -o "$out/display_mode"
clang "${tools[@]}" -fobjc-arc "$root/tests/macos/key_catcher.m" -framework AppKit \
  -o "$out/key_catcher"

pid=""
catcher=""
mode_to_restore=""
cleanup() {
  if [ -n "$mode_to_restore" ]; then "$out/display_mode" restore "$mode_to_restore" || true; fi
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; fi
  if [ -n "$catcher" ]; then kill -TERM "$catcher" 2>/dev/null || true; fi
}
trap cleanup EXIT

# Runs a command for at most SECONDS: a permission prompt that nobody answers
# on the runner must fail the step, not hang the job. (macOS has no
# timeout(1); perl's alarm ends the exec'd command.)
within() {
  perl -e 'alarm shift; exec @ARGV or die "cannot run $ARGV[0]: $!\n"' "$@"
}

running() {
  ps -p "$pid" >/dev/null 2>&1
}

# Fails the run when the program has ended or has written to stderr
# anything but the known system lines.
expect_healthy() {
  local when=$1
  if ! running; then
    echo "::error::Petalune ended $when"
    cat "$out/stderr.log"
    exit 1
  fi
  bash "$root/tests/macos/filter-stderr.sh" "$out/stderr.log" "$out/stderr-ours.log"
  if [ -s "$out/stderr-ours.log" ]; then
    echo "::error::Petalune wrote to standard error $when"
    cat "$out/stderr-ours.log"
    exit 1
  fi
  echo "Petalune (pid $pid) is running $when, nothing of its own on standard error"
}

# Waits up to 10 seconds for one overlay covering the main display and a
# status-bar window, the display's bounds read afresh each time.
expect_windows() {
  local what=$1
  for _ in $(seq 20); do
    if "$out/overlay_windows" "$pid" >"$out/windows.txt" 2>&1; then
      cat "$out/windows.txt"
      echo "windows as expected: $what"
      return 0
    fi
    sleep 0.5
  done
  cat "$out/windows.txt"
  echo "::error::Petalune's windows are not as expected: $what"
  exit 1
}

# The last status the stand-in application wrote, a second after asking.
keyboard_status() {
  sleep 1
  cat "$out/keyboard.txt" 2>/dev/null || true
}

accessibility=$(within 30 osascript -l JavaScript -e 'Application("System Events").uiElementsEnabled()' || true)
[ "$accessibility" = true ] || echo "::notice::no accessibility access for System Events on this runner: no typing, no menu"

# Usage, from the executable itself: no window, status 0.
"$executable" --help

# The application the user works in, active with its key window first.
"$out/key_catcher" "$out/keyboard.txt" &
catcher=$!
keyboard_check=false
for _ in $(seq 20); do
  if grep -q '^active=1 key=1 ' "$out/keyboard.txt" 2>/dev/null; then
    keyboard_check=true
    break
  fi
  sleep 0.5
done
$keyboard_check || echo "::warning::the stand-in application never became active with a key window ($(keyboard_status)); the keyboard is not checked"

# Opened as Finder opens it: LaunchServices asks for its activation.
open --stdout "$out/stdout.log" --stderr "$out/stderr.log" "$app"
for _ in $(seq 40); do
  pid=$(pgrep -x "$name" | head -n 1 || true)
  [ -n "$pid" ] && break
  sleep 0.25
done
[ -n "$pid" ] || { echo "::error::Petalune did not start"; exit 1; }

# Start-up: the window, the web view's first load and the status item.
sleep 8
expect_healthy "8 seconds after its start"
expect_windows "after the start"

if $keyboard_check; then
  status=$(keyboard_status)
  echo "the stand-in application: $status"
  case $status in
    "active=1 key=1 "*) echo "the application that had the keyboard still has it" ;;
    *) echo "::error::Petalune took the keyboard from the active application"; exit 1 ;;
  esac
  if [ "$accessibility" = true ]; then
    within 30 osascript -e 'tell application "System Events" to keystroke "blossom"'
    status=$(keyboard_status)
    case $status in
      *"text=blossom"*) echo "typed keys reached the active application" ;;
      *) echo "::error::typed keys did not reach the active application: $status"; exit 1 ;;
    esac
  fi
fi

# The screenshot is evidence for a person, not a check: without the
# screen-recording permission it shows the desktop without the overlay.
within 30 screencapture -x "$out/screen.png" || echo "::warning::screencapture failed"

# A new resolution of the main display: AppKit tells the program, which lays
# the overlay over the display again. A virtual display may offer one size.
if switched=$(within 30 "$out/display_mode" switch 2>"$out/display-mode.err"); then
  mode_to_restore=${switched%% *}
  echo "the main display now has ${switched#* } points"
  expect_windows "after the main display changed its resolution"
  within 30 "$out/display_mode" restore "$mode_to_restore"
  mode_to_restore=""
  expect_windows "after the main display's resolution was restored"
else
  echo "::notice::the main display's resolution could not be changed here: $(cat "$out/display-mode.err")"
fi

# A second copy, opened as a new instance: it says so on standard error and
# ends at once, and the first keeps its one overlay and status item.
within 60 open -n -W --stdout "$out/second-stdout.log" --stderr "$out/second-stderr.log" "$app"
cat "$out/second-stderr.log"
grep -qx 'Petalune is already running' "$out/second-stderr.log" ||
  { echo "::error::a second copy did not say that one is running"; exit 1; }
# Started from Terminal instead: the same words, and status 0.
third=0
within 30 "$executable" 2>"$out/third-stderr.log" || third=$?
cat "$out/third-stderr.log"
[ "$third" = 0 ] && grep -qx 'Petalune is already running' "$out/third-stderr.log" ||
  { echo "::error::a copy started from Terminal ended with $third and did not say that one is running"; exit 1; }
copies=$(pgrep -x "$name" | wc -l | tr -d ' ')
[ "$copies" = 1 ] || { echo "::error::$copies copies of Petalune are running"; exit 1; }
expect_windows "after a second copy was opened"

# The lock and the action socket, in the user's private temporary folder.
private=$(getconf DARWIN_USER_TEMP_DIR)
echo "private temporary folder: $private ($(stat -f '%Su %Lp' "$private"))"
[ "$(stat -f %Su "$private")" = "$(id -un)" ] && [ "$(stat -f %Lp "$private")" = 700 ] ||
  { echo "::error::$private is not private to $(id -un)"; exit 1; }
[ -f "$private/com.petalune.lock" ] && [ -S "$private/com.petalune.actions" ] ||
  { echo "::error::no lock or action socket in $private"; exit 1; }

# The menu, driven as a user would: needs accessibility access.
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
fi

# The about box's way of coming forward: osascript activates itself first.
# It addresses no other application, so no consent is asked for, and it
# must be the front application while its dialog is open.
within 30 osascript -e activate -e 'display dialog "Petalune" buttons {"OK"} giving up after 4' \
  >"$out/about.txt" &
about=$!
sleep 2
front=$(lsappinfo info -only name "$(lsappinfo front)" || true)
echo "front application while the dialog is open: $front"
wait "$about" || { echo "::error::the about dialog's osascript failed"; exit 1; }
case $front in
  *osascript*) echo "the dialog came to the front" ;;
  *) echo "::error::the dialog stayed behind $front"; exit 1 ;;
esac

expect_healthy "after the checks"

# Quit from the command line, through the action socket.
within 30 "$executable" --action=quit
for _ in $(seq 50); do
  running || break
  sleep 0.2
done
if running; then
  echo "::error::Petalune is still running 10 seconds after --action=quit"
  exit 1
fi
pid=""
echo "Petalune ended on --action=quit"
