#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds and runs every test: the full build (widget tests
# offscreen, the few that need an X server under Xvfb), then the standard-C++ core again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and, where the MinGW-w64 cross compiler and
# Wine are installed (scripts/setup.sh windows), once more built for Windows and run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs="$(nproc)"
scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$jobs" --label-exclude x11)
if (cd build && ctest --show-only=json-v1 --label-regex x11 | grep '"name"' >/dev/null); then
  (cd build && xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
     ctest --output-on-failure --label-regex x11)
fi

source scripts/compiler-cache.sh
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug "${cache_options[@]}" \
  -DPELVOR_GUI=OFF -DPELVOR_SANITIZE=ON -DPELVOR_BENCH=OFF
cmake --build build-sanitize --parallel "$jobs"
(cd build-sanitize && ctest --output-on-failure --parallel "$jobs")

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wineserver >/dev/null; then
  scripts/test-windows.sh
else
  echo "Skipping the Windows build of the core: MinGW-w64 or Wine is not installed (scripts/setup.sh windows)."
fi
