#!/bin/bash
# Kova's start-up under Wine: from starting Kova.exe to the first answer 1234
# to 0x4D2 from the published main window (what a second instance waits
# for), RUNS times (default 5) in a fresh prefix with its own wineserver; the
# first run also pays for Wine's first look at the program. Builds first.
# Prints each run and the median. The probe starts with the tip and the guide
# turned off, asks the window to close after each run and checks that the
# program ends with 0 within 5 s; a run that does not is a fault, which the
# probe names and which makes this script fail. Goal: a median under 500 ms.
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
status=0
out="$("$KOVA_ROOT/scripts/kova-wine-fresh" $flag "$bin/kova_start_probe.exe" "Z:${bin//\//\\}\\Kova.exe" "$runs")" ||
  status=$?
out="$(echo "$out" | tr -d '\r')"
echo "$out"
times="$(echo "$out" | awk '/ ms$/ { print $3 }' | sort -n)"
n="$(echo "$times" | grep -c .)"
if [ "$n" -gt 1 ]; then
  echo "median of $n: $(echo "$times" | sed -n "$(((n + 1) / 2))p") ms" \
    "(min $(echo "$times" | head -n1), max $(echo "$times" | tail -n1); goal under 500 ms)"
fi
if [ "$status" -ne 0 ]; then
  echo "FAULT: the probe ended with $status (see its lines above)" >&2
  exit "$status"
fi
