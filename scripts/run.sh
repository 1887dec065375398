#!/usr/bin/env bash
# Installs what building and running need (no test tools), builds the
# program, and starts Petalune on the current X11 desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build.sh run
exec "${PETALUNE_BUILD_DIR:-build}/bin/petalune"
