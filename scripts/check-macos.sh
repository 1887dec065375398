#!/usr/bin/env bash
# Syntax-checks the macOS backend (Objective-C++ with ARC) on Linux: every
# .mm file is parsed and type-checked by clang against GNUstep's AppKit and
# Foundation headers plus our own declarations of the Apple API GNUstep lacks
# (host/src/platform/macos/compat, never on a real Mac's include path).
# Nothing is compiled to code or linked; a real macOS build is the full proof.
#
#   bash scripts/check-macos.sh [FILE.mm ...]   (default: every backend .mm)
#
# MACOS_CHECK_STDLIB=libstdc++ checks against GCC's library instead of libc++.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
backend="$root/host/src/platform/macos"

if [ "$#" -eq 0 ]; then
  mapfile -t files < <(find "$backend" -maxdepth 1 -name '*.mm' | sort)
else
  files=("$@")
fi
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-macos: no .mm files to check" >&2
  exit 1
fi

for tool in clang++ gcc; do
  command -v "$tool" >/dev/null || { echo "check-macos: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done
[ -d /usr/include/GNUstep/AppKit ] || {
  echo "check-macos: GNUstep's AppKit headers are missing (scripts/setup.sh)" >&2
  exit 1
}

gcc_include=$(gcc -print-file-name=include)
generated=$(mktemp -d)
trap 'rm -rf "$generated"' EXIT
mkdir -p "$generated/objc"

# GCC's objc/runtime.h does not compile under ARC (it reads isa directly and
# takes Protocol ** without an ownership qualifier). A patched copy is searched
# before GCC's own folder. Every substitution must hit, or the check is void.
runtime_h="$gcc_include/objc/runtime.h"
patches=(
  's|#include "objc.h"|#include <objc/objc.h>|'
  's|#include "objc-decls.h"|#include <objc/objc-decls.h>|'
  's|return object->class_pointer;|return Nil;|'
  's|Protocol \*\*|Protocol *__unsafe_unretained *|g'
)
patched="$generated/objc/runtime.h"
cp "$runtime_h" "$patched"
for patch in "${patches[@]}"; do
  before=$(md5sum <"$patched")
  sed -i -e "$patch" "$patched"
  if [ "$(md5sum <"$patched")" = "$before" ]; then
    echo "check-macos: the runtime.h patch '$patch' no longer applies to $runtime_h" >&2
    echo "check-macos: GCC's Objective-C runtime header changed; update the patch" >&2
    exit 2
  fi
done

# Search order: our declarations (compat, which #include_next GNUstep's
# headers), the patched runtime.h, GNUstep, and GCC's folder last so that only
# its objc/ headers are used. All are system headers, as Apple's SDK is.
# The warnings are the project's own (petalune_warnings) plus a few that only
# Objective-C has.
export CHECK_MACOS_FLAGS
CHECK_MACOS_FLAGS=$(printf '%s\n' \
  -x objective-c++ -std=c++20 "-stdlib=${MACOS_CHECK_STDLIB:-libc++}" -fsyntax-only \
  -fobjc-runtime=gnustep-2.0 -fobjc-arc -fblocks -fobjc-exceptions \
  -DGNUSTEP -DGNUSTEP_BASE_LIBRARY=1 -DGNU_GUI_LIBRARY=1 -DGNU_RUNTIME=1 -DNO_GNUSTEP=1 \
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wconversion -Wno-sign-conversion \
  -Wundeclared-selector -Wmethod-signatures \
  "-I$backend" "-I$root/host/src" "-I$root/host" \
  -isystem "$backend/compat" -isystem "$generated" -isystem /usr/include/GNUstep \
  -idirafter "$gcc_include")

check_one() {
  local file=$1 flags
  mapfile -t flags <<<"$CHECK_MACOS_FLAGS"
  if clang++ "${flags[@]}" "$file"; then
    echo "ok      $file"
  else
    echo "FAILED  $file"
    return 1
  fi
}
export -f check_one

# Two files at a time: the machines that run this have two cores.
if printf '%s\0' "${files[@]}" | xargs -0 -n1 -P2 bash -c 'check_one "$0"'; then
  echo "check-macos: ${#files[@]} file(s) passed"
else
  echo "check-macos: some files failed the check" >&2
  exit 1
fi
