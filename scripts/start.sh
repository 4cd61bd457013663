#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -x build/bin/pelvor ]; then
  exec build/bin/pelvor "$@"
fi
exec build/bin/plvtool "$@"
