#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format python3
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
  libsqlite3-dev sqlite3 libsodium-dev libmuparser-dev libxlsxwriter-dev libminizip-dev libfreexl-dev
  libgtest-dev libgmock-dev googletest
  postgresql postgresql-client libpq-dev
  libxcb1-dev
  fonts-noto-cjk fonts-wqy-microhei poppler-utils xvfb xauth
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
