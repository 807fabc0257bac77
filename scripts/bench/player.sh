#!/bin/bash
# The main player playing a 5-minute MP3 through waveOut (ALSA's null device
# under Wine, which may run faster than real time): CPU time of the whole
# process against the length of the audio, the events it relays while playing
# and the rate its queue takes while playing. mpg123 playing the same file to
# the same device is the peer for the CPU time.
#   scripts/bench/player.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
arch="$(kova_test_arch)"
kova_build_windows "$arch" ON >/dev/null
cmake --build "$KOVA_BUILD/$arch" --target player_bench >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 300 sine 440 sine 660 vol 0.5
lame --quiet -b 192 "$work/tone.wav" "$work/five.mp3"

echo "Kova player ($arch, Wine):"
out="$("$KOVA_ROOT/scripts/kova-wine" $flag "$KOVA_BUILD/$arch/bin/player_bench.exe" "Z:$(echo "$work/five.mp3" | tr / '\\')" | tr -d '\r')"
echo "$out"
kova_cpu=$(echo "$out" | sed -n 's/^CPU time (whole process)  : \([0-9.]*\) s.*/\1/p')

peer_cpu=""
if command -v mpg123 >/dev/null; then
  /usr/bin/time -f '%U %S' -o "$work/time" mpg123 -q -o alsa -a null "$work/five.mp3" || true
  peer_cpu=$(awk '{print $1 + $2}' "$work/time")
  echo "mpg123 to ALSA null      : CPU $peer_cpu s"
fi
if [ -n "$peer_cpu" ] && [ -n "$kova_cpu" ]; then
  printf 'ratio (Kova / mpg123)    : %.2f\n' "$(echo "$kova_cpu / $peer_cpu" | bc -l)"
fi
