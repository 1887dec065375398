#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12.
# Idempotent: packages already present are skipped, and apt's lists are
# refreshed only when something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  build-essential cmake pkg-config brotli libbrotli-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  # sanitizer builds of the unit tests and the libFuzzer targets
  clang-14 libclang-rt-14-dev
  # Linux backend
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  # end-to-end tests: display, window manager, compositor, input, inspection
  xvfb openbox picom xdotool x11-utils x11-apps dbus dbus-x11 imagemagick
  # Japanese glyphs for the menu labels and the about box
  fonts-ipafont-gothic
  # page tests (Debian's chromium, driven by playwright-core)
  chromium
)
# Node.js may come from elsewhere than Debian (its npm then conflicts with
# Debian's); install Debian's only when there is none.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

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
if [ -f package.json ]; then
  if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi
fi
