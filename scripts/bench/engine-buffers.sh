#!/bin/bash
# Stream-buffer throughput against memcpy, and player-queue events per second,
# under Wine. Builds the benchmark first; prints its figures.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
arch="$(kova_test_arch)"
kova_build_windows "$arch" ON >/dev/null
cmake --build "$KOVA_BUILD/$arch" --target playerlib_bench >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
"$KOVA_ROOT/scripts/kova-wine" $flag "$KOVA_BUILD/$arch/bin/playerlib_bench.exe"
