#!/bin/bash
# Seeking in a 20-minute VBR MP3 while it plays through waveOut: the time of the
# output's ChangePosition for the first seek near the end (the decoder walks its
# frame index that far) and for later seeks, and how many frames from each target
# the file's Xing table alone would have landed.
#   scripts/bench/seek.sh [MINUTES]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
minutes="${1:-20}"
arch="$(kova_test_arch)"
kova_build_windows "$arch" ON >/dev/null
cmake --build "$KOVA_BUILD/$arch" --target seek_bench >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/sweep.wav" synth "$((minutes * 60))" sine 100-8000 vol 0.5
lame --quiet -V 2 "$work/sweep.wav" "$work/long.mp3"
rm "$work/sweep.wav"

echo "Kova seek ($arch, Wine, $minutes minutes, lame -V 2):"
"$KOVA_ROOT/scripts/kova-wine" $flag "$KOVA_BUILD/$arch/bin/seek_bench.exe" "Z:$(echo "$work/long.mp3" | tr / '\\')" | tr -d '\r'
