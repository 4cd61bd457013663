#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12; installs nothing already there.
set -euo pipefail

# Usage: scripts/setup.sh [windows]; "windows" installs the cross-build tools and Wine instead.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-wayland libgl-dev libxml2-dev libxcb1-dev
  libsqlite3-dev libsimdjson-dev sqlite3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool trayer xclip openbox fonts-dejavu-core imagemagick util-linux
  fp-utils
  shared-mime-info xdg-user-dirs desktop-file-utils libglib2.0-bin
  dpkg-dev lintian appstream xdg-utils
  clang libclang-rt-14-dev ccache
  git syncthing
)
if [ "${1:-}" = windows ]; then
  packages=(cmake ninja-build googletest g++-mingw-w64-x86-64-posix wine wine64)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
