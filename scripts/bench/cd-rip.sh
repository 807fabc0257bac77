#!/bin/bash
# Rips a 60-minute scripted disc through the rip dialog (the simulated engine
# sends its PCM in WM_COPYDATA blocks, the dialog encodes each as it comes):
# to WAV, goal 20x real time or more; to MP3 at 128 kbit/s, goal within 1.15x
# of the lame command on the same PCM with the same settings (joint stereo,
# quality 5), measured side by side in one run.
#   scripts/bench/cd-rip.sh [RUNS] [ARCH]   (default 1 run, the i686 build)
# With more runs the sides take turns and the best time of each counts.
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
here="$KOVA_ROOT"
runs="${1:-1}"
arch="${2:-i686}"
cmake --build "$KOVA_BUILD/$arch" --target cd_rip_bench >/dev/null
bench="$KOVA_BUILD/$arch/bin/cd_rip_bench.exe"
[ -f "$bench" ] || { echo "build $arch with its tests first: $bench is missing" >&2; exit 1; }
wine_flag=""
[ "$arch" = x86_64 ] && wine_flag=--win64
work="$(mktemp -d /tmp/kova-rip-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
seconds=3600
sox -n -r 44100 -c 2 -b 16 "$work/disc.wav" synth $seconds sine 440 sine 1000 vol 0.5
cat "$work/disc.wav" >/dev/null
win() { echo "Z:${1//\//\\}"; }

best() { sort -g | head -1; }
wav_times=() mp3_times=() lame_times=()
for ((i = 1; i <= runs; i++)); do
  rm -rf "$work/out" && mkdir "$work/out"
  wav_times+=("$("$here/scripts/kova-wine" $wine_flag "$bench" "$(win "$work/disc.wav")" wav "$(win "$work/out")" | tr -d '\r' | tail -1)")
  [ -f "$work/out/track01.wav" ] || { echo "the WAV rip left no file" >&2; exit 1; }
  rm -rf "$work/out" && mkdir "$work/out"
  mp3_times+=("$("$here/scripts/kova-wine" $wine_flag "$bench" "$(win "$work/disc.wav")" mp3 "$(win "$work/out")" | tr -d '\r' | tail -1)")
  [ -n "${mp3_times[-1]}" ] || { echo "the MP3 rip did not end" >&2; exit 1; }
  mp3_bytes="$(stat -c %s "$work/out/track01.mp3")"
  start=$(date +%s.%N)
  lame --quiet -b 128 -m j -q 5 "$work/disc.wav" "$work/lame.mp3"
  end=$(date +%s.%N)
  lame_times+=("$(printf '%.3f' "$(echo "$end - $start" | bc -l)")")
done
wav="$(printf '%s\n' "${wav_times[@]}" | best)"
mp3="$(printf '%s\n' "${mp3_times[@]}" | best)"
lame="$(printf '%s\n' "${lame_times[@]}" | best)"

printf 'disc    : %d s of 44100 Hz stereo 16-bit PCM in 64 KB blocks, best of %d runs\n' "$seconds" "$runs"
printf 'to WAV  : %.3f s = %.1fx real time (goal >= 20x; runs: %s)\n' "$wav" "$(echo "$seconds / $wav" | bc -l)" "${wav_times[*]}"
printf 'to MP3  : %.3f s (%s bytes; runs: %s)\n' "$mp3" "$mp3_bytes" "${mp3_times[*]}"
printf 'lame    : %.3f s (%s bytes; runs: %s)\n' "$lame" "$(stat -c %s "$work/lame.mp3")" "${lame_times[*]}"
printf 'ratio   : %.2f (goal <= 1.15)\n' "$(echo "$mp3 / $lame" | bc -l)"
