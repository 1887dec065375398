#!/usr/bin/env bash
# Sets the machine up, builds, and starts Petalune on the current X11 desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec build/bin/petalune
