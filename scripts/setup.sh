#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and benchmarks need, and the extra
# packages named as arguments (scripts/screenshots.sh asks for pngquant this way).
# Safe to run again: when every package is already present it returns at once.
#   scripts/setup.sh [PACKAGE...]
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev
  qt6-charts-dev qt6-multimedia-dev qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-tools-dev qt6-l10n-tools qt6-qpa-plugins
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libzxing-dev libsodium-dev libbenchmark-dev libsqlite3-dev sqlite3
  gstreamer1.0-plugins-base
  fonts-inter fonts-liberation fonts-noto-color-emoji
  xvfb xauth poppler-utils dbus gnome-keyring openssl
  # tarvo-cloud's PostgreSQL tests start their own server from these (as "nobody" when root).
  postgresql util-linux
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
