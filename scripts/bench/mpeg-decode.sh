#!/bin/bash
# Decoding speed of the MPEG audio core against its peers, side by side:
# our native build (optimised, no sanitizers), mpg123 --cpu generic, default
# mpg123 and ffmpeg's float decoders, on 5-minute files made once with sox,
# lame and twolame; then the real-time factor of the Wine build.
#
#   scripts/bench/mpeg-decode.sh [RUNS]    best of RUNS timings (default 3)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
runs="${1:-3}"
out="$KOVA_BUILD/bench"
fix="$out/fixtures"
mkdir -p "$fix"
for tool in sox lame twolame mpg123 ffmpeg clang++ awk; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

src="$KOVA_ROOT/playerlib/src/mpeg"
echo "== building the native harness (-O2, no sanitizers)"
clang++ -O2 -std=c++17 -I"$src" -I"$src/harness" "$src"/*.cpp "$src"/harness/*.cpp \
  -o "$out/kova_harness"

make_fixtures() {
  [ -f "$fix/l2-192.mp2" ] && return
  echo "== making 5-minute fixtures (once)"
  sox -n -r 44100 -c 2 -b 16 "$fix/src.wav" synth 300 sine 40-16000 synth 300 pinknoise \
    tremolo 3 60 gain -9
  sox "$fix/src.wav" -r 22050 "$fix/src22.wav"
  lame --quiet -b 128 "$fix/src.wav" "$fix/l3-128.mp3"
  lame --quiet -b 320 "$fix/src.wav" "$fix/l3-320.mp3"
  lame --quiet -V 2 "$fix/src.wav" "$fix/l3-vbr.mp3"
  lame --quiet -b 64 "$fix/src22.wav" "$fix/l3-22k.mp3"
  twolame --quiet -b 192 "$fix/src.wav" "$fix/l2-192.mp2"
}
make_fixtures

# best TIME of $runs runs of a command, in seconds
best() {
  local t best=""
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  printf '%.3f' "$best"
}

printf '\n%-12s %8s %14s %12s %10s %16s\n' file ours "mpg123 generic" mpg123 ffmpeg "ours/generic"
for f in l3-128.mp3 l3-320.mp3 l3-vbr.mp3 l3-22k.mp3 l2-192.mp2; do
  codec=mp3float
  [ "${f##*.}" = mp2 ] && codec=mp2float
  ours=$(best "$out/kova_harness" mpeg "$fix/$f" /dev/null)
  generic=$(best mpg123 -q --cpu generic -s "$fix/$f")
  plain=$(best mpg123 -q -s "$fix/$f")
  ff=$(best ffmpeg -loglevel error -c:a "$codec" -i "$fix/$f" -f s16le -y /dev/null)
  printf '%-12s %8s %14s %12s %10s %15.2fx\n' "$f" "$ours" "$generic" "$plain" "$ff" \
    "$(awk -v a="$ours" -v b="$generic" 'BEGIN { print a / b }')"
done

echo
echo "== Wine build ($(kova_test_arch)), 300 s of 44.1 kHz stereo at 128 kbit/s"
"$KOVA_ROOT/scripts/harness" mpeg "$fix/l3-128.mp3" "$out/wine.raw" >/dev/null 2>&1  # build, warm up
wine=$(best "$KOVA_ROOT/scripts/harness" mpeg "$fix/l3-128.mp3" "$out/wine.raw")
printf 'wine: %s s, %.0fx real time (goal: 150x per core)\n' "$wine" "$(awk -v t="$wine" 'BEGIN { print 300 / t }')"
rm -f "$out/wine.raw"
