#!/usr/bin/env bash
# Shows that scripts/check-macos.sh catches the mistakes it exists for: each
# case copies a real backend file, plants one mistake with sed, and expects
# the check to fail with the matching diagnostic. The same files without
# the mistake must pass, so a failure is the planted mistake's and nothing
# else's. A case whose sed no longer changes its file fails too: the backend
# moved on and the case must follow.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
backend="$root/host/src/platform/macos"

# file (in the backend's folder, or from the repository's root when it names
# a folder) | sed expression | what the check must report
cases=(
  "overlay_window.mm|s/setIgnoresMouseEvents:ignore/setIgnoresMouseEvent:ignore/|declares the selector 'setIgnoresMouseEvent:'"
  "overlay_window.mm|s/initWithSource:bridge_source/initWithSource:bridge::kPageBridgeScript/|cannot initialize a parameter of type 'NSString \*"
  "overlay_window.mm|s/setURLSchemeHandler:scheme_handler/setURLSchemeHandler:configuration/|parameter of type 'id<WKURLSchemeHandler>"
  "page_scheme_handler.mm|s/stopURLSchemeTask:(id/stopURLSchemeTsk:(id/|in protocol 'WKURLSchemeHandler' not implemented"
  "page_scheme_handler.mm|s/didReceiveData:content\]/didReceiveData:nil]/|null passed to a callee that requires a non-null argument"
  "navigation_observer.mm|s/didFinishNavigation:(null_unspecified WKNavigation\*)navigation/didFinishNavigation:(NSString*)navigation/|conflicting parameter types"
  "status_menu.mm|s/\[image setTemplate:NO\]/image.template = NO/|expected"
  "status_menu.mm|s/return Error{std::string(kNotUtf8)};/return Error{kNotUtf8};/|no viable conversion"
  "main_queue.mm|s/^    dispatch_async(dispatch_get_main_queue(), block);/&\n    dispatch_release(dispatch_get_main_queue());/|'dispatch_release' is unavailable"
  "overlay_window.mm|s/if (@available(macOS 12.0, \\*))/if (true)/|is only available on macOS 12.0 or newer"
  "macos_shell.mm|s/value = NSApplicationActivationPolicyAccessory;/value = 1;/|assigning to 'NSApplicationActivationPolicy' from incompatible type 'int'"
  "overlay_window.mm|s/addObserverForName:NSApplicationDidChangeScreenParametersNotification/addObserverForName:NSApplicationDidChangeScreenParameterNotification/|undeclared identifier 'NSApplicationDidChangeScreenParameterNotification'"
  "overlay_window.mm|s/usingBlock:^(NSNotification\*)/usingBlock:^(NSString*)/|cannot initialize a parameter of type .*NSNotification"
  "overlay_window.mm|s/NSWindowCollectionBehaviorIgnoresCycle;/NSWindowCollectionBehaviourIgnoresCycle;/|undeclared identifier 'NSWindowCollectionBehaviourIgnoresCycle'"
  "power_watch.mm|s/if (@available(macOS 12.0, \\*))/if (true)/|'isLowPowerModeEnabled' is only available on macOS 12.0 or newer"
  "power_watch.mm|s/(__bridge NSString\*)source/(NSString*)source/|requires a bridged cast"
  "power_watch.mm|s/IOPSNotificationCreateRunLoopSource(&PowerWatch::on_power_source_changed, this)/IOPSNotificationCreateRunLoopSource(this)/|no matching function for call to 'IOPSNotificationCreateRunLoopSource'"
  # Mac branches of plain C++ files, which no Linux build compiles.
  "host/src/process/launch.cpp|s/confstr(_CS_DARWIN_USER_TEMP_DIR,/confstr(_CS_DARWIN_USER_TMP_DIR,/|undeclared identifier '_CS_DARWIN_USER_TMP_DIR'"
  "host/src/main.cpp|s/Supervision::none/Supervision::never/|no member named 'never'"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source_of() {
  case $1 in
    */*) echo "$root/$1" ;;
    *) echo "$backend/$1" ;;
  esac
}
export -f source_of

run_case() {
  local index=$1 spec=$2 file expression expected dir source
  IFS='|' read -r file expression expected <<<"$spec"
  dir="$work/case-$index"
  mkdir -p "$dir"
  source=$(source_of "$file")
  file=$(basename "$file")
  sed -e "$expression" "$source" >"$dir/$file"
  if cmp -s "$source" "$dir/$file"; then
    echo "VOID    case $index ($file): '$expression' changes nothing; update the case"
    return 1
  fi
  if bash "$root/scripts/check-macos.sh" "$dir/$file" >"$dir/planted.log" 2>&1; then
    echo "MISSED  case $index ($file, $expression): the check passed"
    return 1
  fi
  if ! grep -qE -- "$expected" "$dir/planted.log"; then
    echo "FAILED  case $index ($file, $expression): the check failed without reporting '$expected'"
    grep -E 'error:' "$dir/planted.log" | head -5
    return 1
  fi
  echo "caught  case $index: $file, $expression"
}
export -f run_case
export root backend work

# The files the cases plant their mistakes in must pass as they are.
mapfile -t planted_files < <(printf '%s\n' "${cases[@]}" | cut -d'|' -f1 | sort -u |
  while read -r file; do source_of "$file"; done)
if ! bash "$root/scripts/check-macos.sh" "${planted_files[@]}"; then
  echo "check-macos-teeth: the unchanged backend files do not pass the check" >&2
  exit 1
fi

# Two cases at a time, for two cores.
for i in "${!cases[@]}"; do printf '%s\0%s\0' "$i" "${cases[$i]}"; done |
  xargs -0 -n2 -P2 bash -c 'run_case "$0" "$1"' && status=0 || status=1
if [ "$status" -ne 0 ]; then
  echo "check-macos-teeth: the check missed a planted mistake or a case is broken" >&2
  exit 1
fi
echo "check-macos-teeth: all ${#cases[@]} planted mistakes caught; the unchanged files pass"
