#!/usr/bin/env bash
# Prints one hash over everything the web application's static export is made
# from: every file under web/ that git tracks or would track (sources,
# configuration, public files, the lock file), less the tests and benchmarks,
# plus the tool versions and build-time settings the export reads. Outside a
# git checkout it prints a fresh value, so the export is always rebuilt there.
set -euo pipefail
cd "$(dirname "$0")/../web"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  date +%s%N
  exit 0
fi
{
  echo "node $(node --version)"
  echo "APP_URL=${APP_URL:-}"
  # Files git lists but that are gone (deleted, not yet committed) are skipped;
  # their absence changes the list, and so the hash.
  git ls-files -z --cached --others --exclude-standard -- . \
      ':!:e2e/**' ':!:bench/**' ':!:**/__tests__/**' ':!:**/*.test.ts' ':!:**/*.test.tsx' \
      ':!:playwright.config.ts' ':!:vitest.config.ts' |
    sort -zu |
    while IFS= read -r -d '' f; do
      [[ -f "$f" ]] && printf '%s\0' "$f"
    done |
    xargs -0 -r sha256sum
} | sha256sum | cut -d' ' -f1
