#!/bin/bash
# Playlist manager at folder size under Wine: add 10,000 items, load a
# 10,000-line M3U, shuffle 30,000, remove all; each again at twice the size,
# with the ratio. Builds the benchmark first; prints its figures.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
arch="$(kova_test_arch)"
kova_build_windows "$arch" ON >/dev/null
cmake --build "$KOVA_BUILD/$arch" --target playlist_bench >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$KOVA_ROOT/scripts/kova-wine" $flag "$KOVA_BUILD/$arch/bin/playlist_bench.exe"
