#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: scripts/fuzz.sh TARGET [SECONDS]
# TARGET is the name after "fuzz_" (collection, ...). Crashers land in fuzz/crashers/TARGET/;
# turn each into a fixture under tests/data.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}"
seconds="${2:-600}"
scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELVOR_FUZZ=ON -DPELVOR_GUI=OFF -DPELVOR_TESTS=OFF -DPELVOR_BENCH=OFF
cmake --build build-fuzz --target "fuzz_$target"
mkdir -p "build-fuzz/corpus/$target" "fuzz/crashers/$target"
seeds=()
[ -d "fuzz/seeds/$target" ] && seeds+=("fuzz/seeds/$target")
exec "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="fuzz/crashers/$target/" "build-fuzz/corpus/$target" "${seeds[@]}"
