#!/bin/bash
# Kova's start-up under Wine: from starting Kova.exe to the first answer 1234
# to 0x4D2 from the published main window (what a second instance waits
# for), RUNS times (default 5) in a fresh prefix with its own wineserver; the
# first run also pays for Wine's first look at the program. Builds first.
#
#   scripts/bench/startup.sh [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
runs="${1:-5}"
arch="$(kova_test_arch)"
kova_build_windows "$arch" ON >/dev/null
cmake --build "$KOVA_BUILD/$arch" --target Kova kova_start_probe >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
bin="$KOVA_BUILD/$arch/bin"
"$KOVA_ROOT/scripts/kova-wine-fresh" $flag "$bin/kova_start_probe.exe" "$bin/Kova.exe" "$runs" |
  awk '{ print } / ms$/ { ms[n++] = $3 }
       END { if (n > 1) { asort(ms); printf "median of %d: %s ms (min %s, max %s)\n", n, ms[int((n + 1) / 2)], ms[1], ms[n] } }'
