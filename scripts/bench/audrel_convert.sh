#!/bin/bash
# A 10-minute 44.1 kHz stereo WAV converted to 22.05 kHz mono WAV through
# CAudrel (the Windows build under Wine) and through sox, side by side.
# Goal: CAudrel takes no more than 1.2x sox's time.
#   scripts/bench/audrel_convert.sh [ARCH]   (ARCH: the build to use, default x86_64)
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
here="$KOVA_ROOT"
arch="${1:-x86_64}"
bench="$KOVA_BUILD/$arch/bin/audrel_convert_bench.exe"
[ -x "$bench" ] || { echo "build $arch first: $bench is missing" >&2; exit 1; }
wine_flag=""
[ "$arch" = x86_64 ] && wine_flag=--win64

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 600 sine 440 sine 1000 vol 0.5

# Both sides read the same file from a warm cache.
cat "$work/in.wav" >/dev/null
start=$(date +%s.%N)
sox "$work/in.wav" -r 22050 -c 1 "$work/sox.wav"
end=$(date +%s.%N)
sox_seconds=$(echo "$end - $start" | bc -l)

# The conversion time is measured inside the program (Wine's start-up is
# not part of it).
kova_seconds=$("$here/scripts/kova-wine" $wine_flag "$bench" "$work/in.wav" "$work/kova.wav" 22050 1 | tr -d '\r')

printf 'input          : 600 s, 44100 Hz stereo 16-bit WAV -> 22050 Hz mono\n'
printf 'sox            : %.3f s (%s)\n' "$sox_seconds" "$(sox --i -s "$work/sox.wav") samples"
printf 'CAudrel (%s): %.3f s (%s)\n' "$arch" "$kova_seconds" "$(sox --i -s "$work/kova.wav") samples"
printf 'ratio          : %.2f (goal <= 1.20)\n' "$(echo "$kova_seconds / $sox_seconds" | bc -l)"
