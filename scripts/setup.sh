#!/usr/bin/env bash
# Installs on Debian 12 what the program needs to build and run, and with
# "test" (the default) also what the tests need:
#   bash scripts/setup.sh run    build and run only (scripts/run.sh)
#   bash scripts/setup.sh test   everything (scripts/test.sh)
# Idempotent: packages already present are skipped, and apt's lists are
# refreshed only when something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

purpose=${1:-test}
case "$purpose" in
  run | test) ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

# What building and running the program needs.
run_packages=(
  # build
  build-essential cmake pkg-config brotli libbrotli-dev nlohmann-json3-dev
  # Linux backend; on Wayland the overlay is a layer surface (gtk-layer-shell)
  # and the compositor is asked for layer-shell before GTK starts (libwayland)
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libgtk-layer-shell-dev libwayland-dev
  # the X server's screen saver state
  libxss-dev
  # Japanese glyphs for the menu labels and the about box
  fonts-ipafont-gothic
  # the site entry opens the browser through xdg-open
  xdg-utils
)

# What only the tests need.
test_packages=(
  # C++ unit tests; strace kills a save at each of its steps
  libgtest-dev libgmock-dev strace
  # end-to-end tests: display, window manager, compositor, input, inspection
  xvfb openbox picom xdotool x11-utils x11-apps dbus dbus-x11 imagemagick wmctrl
  # a display whose size RandR can change (Xephyr inside Xvfb), and xrandr
  xserver-xephyr x11-xserver-utils
  # the hosted-Mac job's checks on Linux: its workflow read as YAML
  python3-yaml
  # a stand-in logind on a private bus (Debian's python with GObject's D-Bus)
  python3-gi
  # a panel with a system tray, to show the status item's fallback icon
  tint2
  # openbox's XDG autostart runner (for the start-at-login test)
  python3-xdg
  # page tests (Debian's chromium, driven by playwright-core)
  chromium
  # Debian package test: control fields, dependencies, lint, the man page
  dpkg-dev lintian man-db
  # Wayland session test: headless sway with XWayland, screenshots, a native
  # client that logs its clicks, the virtual pointer's build
  sway xwayland grim weston x11-xserver-utils libwayland-dev libwayland-bin
  # KDE sessions: KWin on Wayland (headless, its fake-input protocol for the
  # pointer) and on X11 (on Xvfb)
  kwin-wayland plasma-wayland-protocols kwin-x11
  # GNOME sessions: the real GNOME Shell (Wayland and Xorg), its tray
  # extension, and the X settings daemon a session runs (scaled monitors)
  gnome-shell gnome-shell-extension-appindicator gnome-settings-daemon
  # sanitizer builds of the unit tests and the libFuzzer target: the release's
  # own clang (14 on Debian 12, 19 on 13) through the unversioned names
  clang libclang-rt-dev
  # macOS backend syntax check: clang against GNUstep's AppKit and libc++,
  # parsing for arm64 Macs with glibc's arm64 headers in place of Apple's libc;
  # gobjc brings the Objective-C runtime headers of the release's default GCC
  libgnustep-gui-dev gobjc libblocksruntime-dev libc++-dev libc++abi-dev
  libc6-dev-arm64-cross
)

packages=("${run_packages[@]}")
if [ "$purpose" = test ]; then
  packages+=("${test_packages[@]}")
  # Node.js may come from elsewhere than Debian (its npm then conflicts with
  # Debian's); install Debian's only when there is none.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Page test dependencies (playwright-core drives Debian's chromium; no browser download).
if [ "$purpose" = test ] && [ -f package.json ]; then
  if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi
fi
