#!/usr/bin/env bash
# Registers build/tolvane with the desktop so file managers and `gio open
# FILE.md` hand Markdown files to the running program. Becomes the default
# for text/markdown only when no other program is the default yet.
set -euo pipefail
cd "$(dirname "$0")/.."
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
binary="$(realpath "${TOLVANE_BINARY:-build/tolvane}")"
sed "s|^Exec=tolvane %U|Exec=\"$binary\" %U|" packaging/tolvane.desktop > "$apps/tolvane.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" || true
# The icon in the user's icon theme, for the launcher, the task switcher and
# the .desktop entry.
icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor"
for size in 32x32 128x128 256x256; do
  mkdir -p "$icons/$size/apps"
  cp "packaging/icons/$size.png" "$icons/$size/apps/tolvane.png"
done
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$icons" 2>/dev/null || true
if command -v xdg-mime >/dev/null; then
  for type in text/markdown text/x-markdown; do
    current="$(xdg-mime query default "$type" 2>/dev/null || true)"
    [[ -z "$current" ]] && xdg-mime default tolvane.desktop "$type" || true
  done
fi
