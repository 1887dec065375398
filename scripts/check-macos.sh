#!/usr/bin/env bash
# Syntax-checks the macOS backend (Objective-C++ with ARC) on Linux: every
# .mm file is parsed and type-checked by clang against GNUstep's AppKit and
# Foundation headers plus our own declarations of the Apple API GNUstep lacks
# (host/src/platform/macos/compat, never on a real Mac's include path). So is
# every plain C++ file outside the Linux backend whose code differs on a Mac
# (it tests __APPLE__, __linux__ or __GLIBC__): main.cpp, the one-copy launch
# and the POSIX helpers, whose Mac branches Linux never compiles; and the
# hosted-Mac job's Objective-C tools, which only that job compiles.
# Nothing is compiled to code or linked; a real macOS build is the full proof.
#
# Clang parses for the Mac itself (-target arm64-apple-macosNN at the
# bundle's deployment target, Apple's Objective-C runtime), so __APPLE__ is
# defined, availability attributes are enforced (an API newer than the
# deployment target without an @available check is an error) and libc++
# applies its macOS availability markup. Debian's glibc for arm64 stands in
# for Apple's C library.
#
#   bash scripts/check-macos.sh [FILE ...]   (default: all of the above)
#
# MACOS_CHECK_ARCH=x86_64 parses for an Intel Mac instead (with the host's
# own glibc headers).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
backend="$root/host/src/platform/macos"

if [ "$#" -eq 0 ]; then
  mapfile -t files < <(
    {
      find "$backend" -maxdepth 1 -name '*.mm'
      # the hosted-Mac job's own AppKit tool
      find "$root/tests/macos" -maxdepth 1 -name '*.m'
      grep -rlE '__(APPLE|linux|GLIBC)__' "$root/host/src" --include='*.cpp' |
        grep -vE '/platform/gtk/|/tests/'
    } | sort
  )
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

# The oldest macOS the bundle supports: CMake's one setting of it.
deployment_target=$(sed -nE 's/^set\(CMAKE_OSX_DEPLOYMENT_TARGET "([0-9.]+)".*/\1/p' "$root/CMakeLists.txt")
if [ -z "$deployment_target" ]; then
  echo "check-macos: cannot read CMAKE_OSX_DEPLOYMENT_TARGET from CMakeLists.txt" >&2
  exit 1
fi
# glibc's headers for the target's architecture, in place of Apple's libc.
case "${MACOS_CHECK_ARCH:-arm64}" in
  arm64) c_library=/usr/aarch64-linux-gnu/include ;;
  x86_64) c_library=/usr/include/x86_64-linux-gnu ;;
  *) echo "check-macos: MACOS_CHECK_ARCH is arm64 or x86_64" >&2; exit 1 ;;
esac
[ -f "$c_library/bits/wordsize.h" ] || {
  echo "check-macos: glibc's headers for ${MACOS_CHECK_ARCH:-arm64} are missing in $c_library (scripts/setup.sh)" >&2
  exit 1
}

gcc_include=$(gcc -print-file-name=include)
generated=$(mktemp -d)
trap 'rm -rf "$generated"' EXIT
mkdir -p "$generated/objc"

# version.hpp, which CMake writes from project(VERSION), written the same way.
version=$(sed -nE 's/^project\(petalune VERSION ([0-9.]+)[ )].*/\1/p' "$root/CMakeLists.txt")
if [ -z "$version" ]; then
  echo "check-macos: cannot read project(VERSION) from CMakeLists.txt" >&2
  exit 1
fi
sed "s/@PROJECT_VERSION@/$version/" "$root/host/version.hpp.in" >"$generated/version.hpp"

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
# headers), the patched runtime.h, GNUstep, then the system folders with
# libc++, then glibc's architecture folder and GCC's folder last, so that
# only GCC's objc/ headers are used. All are system headers, as Apple's SDK
# is. The warnings are the project's own (petalune_warnings), a few that only
# Objective-C has, and unguarded availability as an error, as in the build.
#
# What parsing for Apple on glibc needs: clang's Darwin target predefines
# __nonnull (a nullability qualifier there, a function attribute in glibc);
# _GNU_SOURCE exposes the POSIX functions that Apple's libc declares by
# default; compat/xlocale.h gives libc++ the header it includes on Apple.
export CHECK_MACOS_FLAGS
CHECK_MACOS_FLAGS=$(printf '%s\n' \
  -target "${MACOS_CHECK_ARCH:-arm64}-apple-macos$deployment_target" \
  -x objective-c++ -std=c++20 -stdlib=libc++ -fsyntax-only \
  "-fobjc-runtime=macosx-$deployment_target" -fobjc-arc -fblocks -fobjc-exceptions \
  -DGNUSTEP -DGNUSTEP_BASE_LIBRARY=1 -DGNU_GUI_LIBRARY=1 -DGNU_RUNTIME=1 -DNO_GNUSTEP=1 \
  -U__nonnull -D_GNU_SOURCE \
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wconversion -Wno-sign-conversion \
  -Wundeclared-selector -Wmethod-signatures -Werror=unguarded-availability \
  "-I$backend" "-I$root/host/src" "-I$root/host" \
  -isystem "$backend/compat" -isystem "$generated" -isystem /usr/include/GNUstep \
  -idirafter "$c_library" -idirafter "$gcc_include")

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
