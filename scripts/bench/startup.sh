#!/bin/bash
# Kova's start-up under Wine: from starting Kova.exe to the first answer 1234
# to 0x4D2 from the published main window (what a second instance waits
# for), RUNS times (default 5) in a fresh prefix with its own wineserver; the
# first run also pays for Wine's first look at the program. Builds first.
# Prints each run and the median, first of the floor (kova_start_floor: a
# bare window of ours, built the same way, that answers as Kova's does, so
# Wine's own start shows), then of Kova, and Kova's median minus the floor's.
# The probe starts with the tip and the guide turned off, asks the window to
# close after each run and checks that the program ends with 0 within 5 s; a
# run that does not is a fault, which the probe names and which makes this
# script fail. Goal: a median under 500 ms.
#
#   scripts/bench/startup.sh [RUNS] [FOLDER]
#
# FOLDER: time the Kova.exe in that folder (a copy of an earlier build's bin
# folder with its DLLs, nls and layout) instead of this checkout's, so that a
# before and an after run back to back under the same load.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
runs="${1:-5}"
kova_bin="${2:-}"
arch="$(kova_test_arch)"
kova_build_windows "$arch" ON >/dev/null
cmake --build "$KOVA_BUILD/$arch" --target Kova kova_start_probe kova_start_floor >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
bin="$KOVA_BUILD/$arch/bin"

# measure NAME EXE: the probe's runs of EXE; sets median (ms) and fails as
# the probe does.
median=""
measure() {
  local status=0 out times n
  out="$("$KOVA_ROOT/scripts/kova-wine-fresh" $flag "$bin/kova_start_probe.exe" "Z:${2//\//\\}" "$runs")" ||
    status=$?
  out="$(echo "$out" | tr -d '\r')"
  echo "$1:"
  echo "$out"
  times="$(echo "$out" | awk '/ ms$/ { print $3 }' | sort -n)"
  n="$(echo "$times" | grep -c .)"
  median=""
  if [ "$n" -gt 1 ]; then
    median="$(echo "$times" | sed -n "$(((n + 1) / 2))p")"
    echo "$1 median of $n: $median ms (min $(echo "$times" | head -n1), max $(echo "$times" | tail -n1))"
  fi
  if [ "$status" -ne 0 ]; then
    echo "FAULT: the probe ended with $status on $1 (see its lines above)" >&2
    exit "$status"
  fi
}

# The floor first: a bare window of ours, built the same way, that answers as
# Kova's does. What Wine spends before any program's first line is in both.
measure floor "$bin/kova_start_floor.exe"
floor="$median"
measure Kova "${kova_bin:-$bin}/Kova.exe"
if [ -n "$floor" ] && [ -n "$median" ]; then
  echo "Kova $median ms, floor $floor ms: Kova's own $((median - floor)) ms (goal: Kova under 500 ms)"
fi
