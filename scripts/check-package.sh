#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as Debian's tools do: lintian with
# no error or warning, the desktop entry with desktop-file-validate, the AppStream metadata
# with appstreamcli. Usage: scripts/check-package.sh [build-dir]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/pelvor_*.deb)"
echo "== $(basename "$deb")"

status=0
echo "== lintian"
# Running as root is what the test machines do; lintian only says it is not recommended.
lintian --fail-on error,warning --display-level ">=warning" "$deb" >"$work/lintian.log" 2>&1 || status=1
grep -v 'running with root privileges is not recommended' "$work/lintian.log" || true

dpkg-deb -x "$deb" "$work/root"
echo "== desktop-file-validate"
out="$(desktop-file-validate "$work/root/usr/share/applications/pelvor.desktop" 2>&1)" || status=1
[ -z "$out" ] || { echo "$out"; status=1; }
echo "== appstreamcli validate"
appstreamcli validate --no-net --pedantic "$work"/root/usr/share/metainfo/*.metainfo.xml || status=1
exit "$status"
