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
  fonts-noto-cjk fonts-wqy-microhei poppler-utils xvfb xauth locales
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The Chinese locale: the tests run a server whose messages are Chinese (scripts/test.sh) and a client
# whose locale is.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
