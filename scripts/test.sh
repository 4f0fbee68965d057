#!/usr/bin/env bash
# Builds everything and runs every test: type check, unit tests of the web
# application, host tests through CTest (the integration ones under Xvfb),
# and the browser tests in Debian's Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export NEXT_TELEMETRY_DISABLED=1

echo "== type check"
(cd web && npx tsc --noEmit)

echo "== web unit tests"
(cd web && npx vitest run)

echo "== host tests"
xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
  ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== browser tests"
(cd web && npx playwright test)
