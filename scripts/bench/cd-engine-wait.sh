#!/bin/bash
# The main thread's processor time while the CD/DVD engine client waits the
# full 5 seconds for a greeting that never comes (the simulated engine told to
# stay silent). Goal: under 2% of the wall time.
#   scripts/bench/cd-engine-wait.sh [ARCH]   (ARCH: the build to use, default i686)
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
here="$KOVA_ROOT"
arch="${1:-i686}"
cmake --build "$KOVA_BUILD/$arch" --target cd_engine_wait_bench >/dev/null
bench="$KOVA_BUILD/$arch/bin/cd_engine_wait_bench.exe"
[ -f "$bench" ] || { echo "build $arch with its tests first: $bench is missing" >&2; exit 1; }
wine_flag=""
[ "$arch" = x86_64 ] && wine_flag=--win64
"$here/scripts/kova-wine" $wine_flag "$bench" | tr -d '\r'
