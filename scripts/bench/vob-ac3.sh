#!/bin/bash
# Decode speed of the VOB plug-in's AC-3 decoder against ffmpeg's (one thread),
# natively, on the same 5-minute 5.1 file (448 kbit/s, made by ffmpeg). Ours is
# built as Kova ships it (GCC, the product's build type and flags, no
# sanitizers), with the clang build beside it for comparison. Goal: GCC takes
# no longer than ffmpeg.
#
#   scripts/bench/vob-ac3.sh [RUNS]    RUNS timings of each (default 5)
#
# The decoders take turns within each round. Figures are CPU seconds (user +
# system of the process: what the decoder costs on a shared machine), minimum
# and median of the runs; the ratios are ours / ffmpeg.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
runs="${1:-5}"
work="$KOVA_BUILD/bench"
mkdir -p "$work"
file="$work/bench51.ac3"
if [ ! -s "$file" ]; then
  ffmpeg -nostdin -v error -y -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*330*t)*(1+sin(t))|0.3*sin(2*PI*500*t)|0.2*sin(2*PI*670*t)+0.05*random(0)|0.4*sin(2*PI*50*t)|0.2*sin(2*PI*1010*t)*sin(3*t)|0.2*random(1)-0.1:c=5.1:s=48000:d=300" \
    -c:a ac3 -b:a 448k "$file"
fi
echo "== building the harness with GCC (as shipped) and clang"
gcc_harness="$(kova_build_bench gcc vob_harness)/bin/vob_harness"
clang_harness="$(kova_build_bench clang vob_harness)/bin/vob_harness"

# One run: CPU seconds (user + system).
cpu_once() {
  local TIMEFORMAT='%U %S' t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.3f\n", a[1] + a[2] }'
}

# "MIN MEDIAN" of the numbers on stdin.
min_median() {
  sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                       printf "%.3f %.3f\n", v[1], m }'
}

decode() {
  case "$1" in
    gcc) "$gcc_harness" "$file" - ;;
    clang) "$clang_harness" "$file" - ;;
    ffmpeg) ffmpeg -nostdin -threads 1 -i "$file" -f null - ;;
  esac
}

declare -A times
for _ in $(seq "$runs"); do
  for who in gcc clang ffmpeg; do times[$who]+="$(cpu_once decode "$who") "; done
done
read -r g0 g1 < <(tr ' ' '\n' <<<"${times[gcc]}" | grep . | min_median)
read -r k0 k1 < <(tr ' ' '\n' <<<"${times[clang]}" | grep . | min_median)
read -r f0 f1 < <(tr ' ' '\n' <<<"${times[ffmpeg]}" | grep . | min_median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'file              %s (5.1, 448 kbit/s, 300 s)\n' "$file"
printf '== CPU seconds, %s runs each      min     median\n' "$runs"
printf 'KovaPIVob (gcc)   %8s %10s\n' "$g0" "$g1"
printf 'KovaPIVob (clang) %8s %10s\n' "$k0" "$k1"
printf 'ffmpeg -threads 1 %8s %10s\n' "$f0" "$f1"
printf 'ratio gcc/ffmpeg   %s / %s (min / median; goal <= 1.00)\n' "$(ratio "$g0" "$f0")" "$(ratio "$g1" "$f1")"
printf 'ratio clang/ffmpeg %s / %s\n' "$(ratio "$k0" "$f0")" "$(ratio "$k1" "$f1")"
