#!/usr/bin/env bash
# Builds everything and starts Tolvane, optionally with Markdown files to open.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display is available, so the desktop program cannot open a window."
  echo "Serving the browser build of the same application instead."
  exec node web/e2e/serve.mjs --port "${PORT:-4173}"
fi
# Lets file managers and `gio open` hand Markdown files to the program.
bash scripts/install-desktop.sh || true
args=()
for f in "$@"; do args+=("$(realpath -- "$f")"); done
exec ./build/tolvane "${args[@]+"${args[@]}"}"
