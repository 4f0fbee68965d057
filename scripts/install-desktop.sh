#!/usr/bin/env bash
# Registers build/tolvane with the desktop so file managers and `gio open
# FILE.md` hand Markdown files to the running program. Becomes the default
# for text/markdown only when no other program is the default yet.
set -euo pipefail
cd "$(dirname "$0")/.."
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
binary="$(realpath build/tolvane)"
sed "s|^Exec=tolvane %U|Exec=\"$binary\" %U|" packaging/tolvane.desktop > "$apps/tolvane.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" || true
if command -v xdg-mime >/dev/null; then
  for type in text/markdown text/x-markdown; do
    current="$(xdg-mime query default "$type" 2>/dev/null || true)"
    [[ -z "$current" ]] && xdg-mime default tolvane.desktop "$type" || true
  done
fi
