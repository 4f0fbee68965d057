#!/usr/bin/env bash
# Runs every benchmark once with few rounds and prints its figures. Figures
# are for reading, not for passing: a benchmark that fails to run is reported
# here but does not fail the test command.
set -uo pipefail
cd "$(dirname "$0")/.."
export ROUNDS="${ROUNDS:-3}" BENCH_RUNS="${BENCH_RUNS:-1}" RUNS="${RUNS:-3}"
broken=()

bench() {
  local name="$1"; shift
  echo "-- $name"
  if ! timeout 600 "$@"; then broken+=("$name"); fi
}

for b in parse check hostile link-head docx render canvas landing table prose pdf find hover exports drawing; do
  BENCH_PORT="$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')" \
    bench "web/$b" bash -c "cd web && node bench/$b.bench.mjs"
done
bench "host/commands" ./build/src/commands/commands_bench
bench "host/pdf" xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
  python3 tests/bench/pdf_export.py build/tolvane 2>/dev/null
bench "host/drawing" xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
  python3 tests/bench/drawing.py build/tolvane 2>/dev/null
bench "host/startup" xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
  python3 tests/bench/startup.py build/tolvane build/tests/tolvane_bench_bare 2>/dev/null

if ((${#broken[@]})); then echo "benchmarks that did not run: ${broken[*]}"; fi
exit 0
