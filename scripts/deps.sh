#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Brenlow needs.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev qt6-connectivity-dev
  qcoro-qt6-dev
  nlohmann-json3-dev
  libserialport-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-14 libclang-rt-14-dev
  qt6-pdf-dev librtmidi-dev librlottie-dev libasound2-dev
  libfluidsynth-dev timgm6mb-soundfont
  libgif-dev
  util-linux mount xvfb xauth xdotool imagemagick
  openbox libxcb1-dev
  g++-mingw-w64-x86-64-posix
  libqcustomplot-dev
  libxlsxwriter-dev python3-openpyxl
  qt6-httpserver-dev qt6-webengine-dev
  fonts-noto-core
  qt6-translations-l10n
)

# One question to dpkg for all of them (a package it does not know is missing).
mapfile -t present < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  case " ${present[*]} " in
    *" $p "*) ;;
    *) missing+=("$p") ;;
  esac
done

# The block editor's library comes from the npm registry (Node 18 or later).
# Debian's nodejs and npm only when no npm is present: an image's own Node
# conflicts with Debian's npm.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locked block editor library, installed again only when the lock changed.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ ! -f "$root/node_modules/.package-lock.json" ] || [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
  (cd "$root" && npm ci --no-audit --no-fund)
fi
