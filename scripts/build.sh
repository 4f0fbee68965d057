#!/usr/bin/env bash
# Builds the static export of the web application (web/out) and the program
# (build/tolvane) that embeds it. Each step runs only when its inputs changed:
# the export when the web application's sources, configuration or lock file
# did (a stamp keeps the hash of them), the screenshots after a new export,
# the program through CMake's own incremental build. FULL_BUILD=1 redoes the
# export whatever the stamp says.
set -euo pipefail
cd "$(dirname "$0")/.."
export NEXT_TELEMETRY_DISABLED=1

stamp=web/.next/export-inputs.sha256
if [[ "${FULL_BUILD:-}" == 1 || ! -f web/out/app.html || ! -f "$stamp" ||
      "$(cat "$stamp")" != "$(bash scripts/web-inputs.sh)" ]]; then
  rm -f "$stamp"
  (cd web && npx next build)
  # The landing page's screenshots are taken from the build just made, so they
  # always show the current interface (the committed copies stand in without Chromium).
  (cd web && node site/make-shots.mjs) || echo "screenshots not refreshed; the committed copies are used"
  # Written last, from the tree as the build left it (the framework may touch
  # its own configuration): an export stopped half-way is redone next time.
  mkdir -p "$(dirname "$stamp")"
  bash scripts/web-inputs.sh > "$stamp"
else
  echo "web export is up to date (web/out)"
fi

build_type="${BUILD_TYPE:-RelWithDebInfo}"
if [[ ! -f build/build.ninja ]] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$build_type" build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
fi
# Ninja configures again by itself when a CMake file changed.
cmake --build build
