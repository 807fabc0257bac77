#!/bin/bash
# A 10-minute 44.1 kHz stereo WAV to MP3 at 128 kbit/s through the converter's
# units (scripts/harness convert) and through the lame command, side by side.
# Goal: no more than 1.1x lame's time (the same encoder library underneath).
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 600 sine 440 sine 1000 vol 0.5
cat "$work/in.wav" >/dev/null

start=$(date +%s.%N)
lame --quiet -b 128 "$work/in.wav" "$work/lame.mp3"
end=$(date +%s.%N)
lame_seconds=$(echo "$end - $start" | bc -l)

# Measured inside the program: Wine's start-up is not part of it.
kova_seconds=$("$here/scripts/harness" convert "$work/in.wav" "$work/kova.mp3" | tr -d '\r' | tail -1)

printf 'input  : 600 s, 44100 Hz stereo 16-bit WAV -> MP3 128 kbit/s\n'
printf 'lame   : %.3f s (%s bytes)\n' "$lame_seconds" "$(stat -c %s "$work/lame.mp3")"
printf 'kova   : %.3f s (%s bytes)\n' "$kova_seconds" "$(stat -c %s "$work/kova.mp3")"
printf 'ratio  : %.2f (goal <= 1.10)\n' "$(echo "$kova_seconds / $lame_seconds" | bc -l)"
