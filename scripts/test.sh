#!/usr/bin/env bash
# Builds everything and runs every test: type check, layer rule (imports only
# downwards, no circles) and unit tests of the web application, host tests
# through CTest (the integration ones under Xvfb), and the browser tests in
# Debian's Chromium. Ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
set -e
bash scripts/setup.sh
bash scripts/build.sh
set +e
export NEXT_TELEMETRY_DISABLED=1
reports="$(mktemp -d)"
failed_steps=()

step() {
  local name="$1"; shift
  echo "== $name"
  if ! "$@"; then failed_steps+=("$name"); fi
}

step "type check" bash -c 'cd web && npx tsc --noEmit'
step "layer rule" bash -c 'cd web && npm run -s layers'
step "web unit tests" bash -c "cd web && npx vitest run --reporter=default --reporter=json --outputFile='$reports/vitest.json'"
step "host tests" bash -c "xvfb-run -a -s '-screen 0 1600x1200x24' dbus-run-session -- \
  ctest --test-dir build --output-on-failure -j $(nproc) ${CI:+--repeat until-pass:2} --output-junit '$reports/ctest.xml'"
# A free port of our own, so a server left running elsewhere never answers.
E2E_PORT="$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')"
export E2E_PORT
step "browser tests" bash -c "cd web && PLAYWRIGHT_JSON_OUTPUT_NAME='$reports/playwright.json' npx playwright test --reporter=list,json"

# Figures only: the benchmarks never fail the run.
echo "== benchmarks"
bash scripts/bench.sh

node scripts/summary.mjs "$reports"
if ((${#failed_steps[@]})); then
  echo "failed steps: ${failed_steps[*]}"
  exit 1
fi
