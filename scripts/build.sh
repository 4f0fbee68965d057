#!/usr/bin/env bash
# Builds the static export of the web application (web/out) and the program
# (build/tolvane) that embeds it.
set -euo pipefail
cd "$(dirname "$0")/.."
export NEXT_TELEMETRY_DISABLED=1
(cd web && npx next build)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build
