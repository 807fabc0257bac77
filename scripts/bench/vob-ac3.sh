#!/bin/bash
# Decode speed of the VOB plug-in's AC-3 decoder against ffmpeg's, natively, on the
# same 5-minute 5.1 file (448 kbit/s, made by ffmpeg). Goal: at most 1.5 times
# ffmpeg's time. Prints both times, best of three, and the ratio.
set -eu
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="${KOVA_BUILD:-$root/build}/bench"
mkdir -p "$work"
file="$work/bench51.ac3"
if [ ! -s "$file" ]; then
  ffmpeg -nostdin -v error -y -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*330*t)*(1+sin(t))|0.3*sin(2*PI*500*t)|0.2*sin(2*PI*670*t)+0.05*random(0)|0.4*sin(2*PI*50*t)|0.2*sin(2*PI*1010*t)*sin(3*t)|0.2*random(1)-0.1:c=5.1:s=48000:d=300" \
    -c:a ac3 -b:a 448k "$file"
fi
"$root/scripts/harness" ac3 "$file" - 2>/dev/null  # builds the harness first

best() {  # best wall time of three runs, in seconds
  local t best=""
  for _ in 1 2 3; do
    /usr/bin/time -f %e -o "$work/time" "$@" >/dev/null 2>&1
    t=$(tail -1 "$work/time")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}
ours=$(best "$root/scripts/harness" ac3 "$file" -)
peer=$(best ffmpeg -nostdin -threads 1 -i "$file" -f null -)
printf 'file            %s (5.1, 448 kbit/s, 300 s)\n' "$file"
printf 'KovaPIVob       %6.2f s\n' "$ours"
printf 'ffmpeg          %6.2f s\n' "$peer"
awk -v a="$ours" -v b="$peer" 'BEGIN { printf "ratio           %6.2f (goal <= 1.50)\n", a / b }'
