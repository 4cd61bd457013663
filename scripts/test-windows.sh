#!/usr/bin/env bash
# Cross-builds the standard-C++ core and its tests for Windows with MinGW-w64 into build-windows/
# and runs them under Wine: in a fresh temporary Wine prefix, without a display, with Russian as
# the system language (ANSI code page 1251) and one wineserver kept up for the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows

jobs="$(nproc)"
source scripts/compiler-cache.sh
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cache_options[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DPELVOR_GUI=OFF -DPELVOR_BENCH=OFF -DPELVOR_EXCHANGE=OFF
cmake --build build-windows --parallel "$jobs"

prefix_root="$(mktemp -d)"
export WINEPREFIX="$prefix_root/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Wine takes the system language from the locale variables; the locale need not be installed.
russian=(env LC_ALL=ru_RU.UTF-8)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix_root"
}
trap cleanup EXIT

mkdir -p "$WINEPREFIX"
wineserver --persistent
"${russian[@]}" wineboot --init >/dev/null 2>&1
(cd build-windows && "${russian[@]}" ctest --output-on-failure --parallel "$jobs" "$@")
