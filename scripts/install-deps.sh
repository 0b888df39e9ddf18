#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Orvane needs.
# Idempotent: does nothing (and prints nothing) when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools linguist-qt6 libgl-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev libspdlog-dev libfmt-dev
  libcpp-httplib-dev libssl-dev openssl libarchive-dev libarchive-tools
  libsdl2-dev libx11-dev libxtst-dev libre2-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-translations-l10n
  curl xvfb xauth fonts-noto-cjk openbox trayer
  wine wine64 g++-mingw-w64-x86-64-posix
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing; run this script as root to install them: ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
