#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine:
# system packages through apt-get, web packages through npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev libcurl4-openssl-dev
  libbrotli-dev nlohmann-json3-dev libssl-dev libgtest-dev libgmock-dev
  xvfb xauth dbus-x11 xdotool xclip libglib2.0-bin poppler-utils qpdf pandoc imagemagick python3
  at-spi2-core python3-gi gir1.2-atspi-2.0
  libreoffice-writer-nogui
  chromium webkit2gtk-driver
  fonts-noto-color-emoji fonts-liberation2 fonts-dejavu-core
  nodejs npm
)

# One query for all of them: a query per package costs seconds on a busy machine.
declare -A installed=()
while read -r name status; do
  [[ "$status" == "install ok installed" ]] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${APT_PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${APT_PACKAGES[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done
# The machine's own Node.js may come from outside Debian; keep it when present.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
if ((${#missing[@]})); then
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd web
if [[ ! -d node_modules ]] || [[ package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
