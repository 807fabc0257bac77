#!/bin/bash
# A 10-minute 44.1 kHz stereo WAV to MP3 at 128 kbit/s through the converter's
# units (scripts/harness convert) and through the lame command, side by side.
# Goal: no more than 1.1x lame's time (the same encoder library underneath).
#   scripts/bench/convert-mp3.sh [RUNS]   (default 3)
# The two sides take turns, RUNS times each, and the best time of each side
# counts: on a shared machine the other load only ever adds time.
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${1:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 600 sine 440 sine 1000 vol 0.5
cat "$work/in.wav" >/dev/null

# Builds the harness once, outside the timed runs.
"$here/scripts/harness" convert "$work/in.wav" "$work/kova.mp3" >/dev/null

best() { sort -g | head -1; }
lame_times=() kova_times=()
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s.%N)
  lame --quiet -b 128 "$work/in.wav" "$work/lame.mp3"
  end=$(date +%s.%N)
  lame_times+=("$(printf '%.3f' "$(echo "$end - $start" | bc -l)")")
  # Measured inside the program: Wine's start-up is not part of it.
  kova_times+=("$("$here/scripts/harness" convert "$work/in.wav" "$work/kova.mp3" 2>/dev/null | tr -d '\r' | tail -1)")
done
lame_seconds="$(printf '%s\n' "${lame_times[@]}" | best)"
kova_seconds="$(printf '%s\n' "${kova_times[@]}" | best)"

printf 'input  : 600 s, 44100 Hz stereo 16-bit WAV -> MP3 128 kbit/s, best of %d runs\n' "$runs"
printf 'lame   : %.3f s (%s bytes; runs: %s)\n' "$lame_seconds" "$(stat -c %s "$work/lame.mp3")" "${lame_times[*]}"
printf 'kova   : %.3f s (%s bytes; runs: %s)\n' "$kova_seconds" "$(stat -c %s "$work/kova.mp3")" "${kova_times[*]}"
printf 'ratio  : %.2f (goal <= 1.10)\n' "$(echo "$kova_seconds / $lame_seconds" | bc -l)"
