#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds and runs every test: the full build (widget tests
# offscreen, the few that need an X server under Xvfb), then the standard-C++ core again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs="$(nproc)"
scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$jobs" --label-exclude x11)
if (cd build && ctest --show-only=json-v1 --label-regex x11 | grep -q '"name"'); then
  (cd build && xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
     ctest --output-on-failure --label-regex x11)
fi

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPELVOR_GUI=OFF -DPELVOR_SANITIZE=ON -DPELVOR_BENCH=OFF
cmake --build build-sanitize --parallel "$jobs"
(cd build-sanitize && ctest --output-on-failure --parallel "$jobs")
