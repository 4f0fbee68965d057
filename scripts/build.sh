#!/usr/bin/env bash
# Builds the static export of the web application (web/out) and the program
# (build/tolvane) that embeds it.
set -euo pipefail
cd "$(dirname "$0")/.."
export NEXT_TELEMETRY_DISABLED=1
(cd web && npx next build)
# The landing page's screenshots are taken from the build just made, so they
# always show the current interface (the committed copies stand in without Chromium).
(cd web && node site/make-shots.mjs) || echo "screenshots not refreshed; the committed copies are used"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build
