#!/bin/bash
# Decoding speed of the MPEG audio core against its peers, side by side: our
# core built natively as Kova ships it (GCC, the product's build type and flags,
# no sanitizers) and, for comparison, the same with clang; mpg123 --cpu generic,
# default mpg123 and ffmpeg's float decoders, on 5-minute files made once with
# sox, lame and twolame; then the real-time factor of the Wine build.
#
#   scripts/bench/mpeg-decode.sh [RUNS]    RUNS timings of each (default 5)
#
# The decoders take turns within each round, so a busy machine slows all of
# them alike. Each figure is the minimum and the median of the runs, as CPU
# time (user + system of the process, what the decoder itself costs on a
# shared machine) and as wall-clock time; the ratios are ours / mpg123
# --cpu generic, whose goal is at most 1.0 for the GCC build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
runs="${1:-5}"
out="$KOVA_BUILD/bench"
fix="$out/fixtures"
mkdir -p "$fix"
for tool in sox lame twolame mpg123 ffmpeg gcc clang++ awk; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

echo "== building the native harness with GCC (as shipped) and clang"
gcc_harness="$(kova_build_bench gcc kova_harness)/bin/kova_harness"
clang_harness="$(kova_build_bench clang kova_harness)/bin/kova_harness"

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

# One run of a command: "WALL CPU" in seconds.
run_once() {
  local TIMEFORMAT='%R %U %S' t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.3f %.3f\n", a[1], a[2] + a[3] }'
}

# "MIN MEDIAN" of the numbers on stdin.
min_median() {
  sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                       printf "%.3f %.3f\n", v[1], m }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

# Decoder I of the table on file F.
decode() {
  local codec=mp3float
  [ "${2##*.}" = mp2 ] && codec=mp2float
  case "$1" in
    0) "$gcc_harness" mpeg "$fix/$2" /dev/null ;;
    1) mpg123 -q --cpu generic -s "$fix/$2" ;;
    2) mpg123 -q -s "$fix/$2" ;;
    3) ffmpeg -loglevel error -c:a "$codec" -i "$fix/$2" -f s16le -y /dev/null ;;
    4) "$clang_harness" mpeg "$fix/$2" /dev/null ;;
  esac
}

names=(ours generic mpg123 ffmpeg clang)
declare -A cpu wall
for f in l3-128.mp3 l3-320.mp3 l3-vbr.mp3 l3-22k.mp3 l2-192.mp2; do
  declare -A w=() c=()
  for _ in $(seq "$runs"); do
    for i in "${!names[@]}"; do
      read -r rw rc < <(run_once decode "$i" "$f")
      w[$i]+="$rw "
      c[$i]+="$rc "
    done
  done
  for i in "${!names[@]}"; do
    cpu[$f,$i]=$(tr ' ' '\n' <<<"${c[$i]}" | grep . | min_median)
    wall[$f,$i]=$(tr ' ' '\n' <<<"${w[$i]}" | grep . | min_median)
  done
  unset w c
done

table() {
  local -n t=$1
  printf '%-11s %13s %15s %11s %11s %17s %13s %17s\n' file "gcc min/med" "generic min/med" "mpg123 med" \
    "ffmpeg med" "gcc/generic" "clang min/med" "clang/generic"
  for f in l3-128.mp3 l3-320.mp3 l3-vbr.mp3 l3-22k.mp3 l2-192.mp2; do
    local o0 o1 g0 g1 p m k0 k1
    read -r o0 o1 <<<"${t[$f,0]}"
    read -r g0 g1 <<<"${t[$f,1]}"
    read -r _ p <<<"${t[$f,2]}"
    read -r _ m <<<"${t[$f,3]}"
    read -r k0 k1 <<<"${t[$f,4]}"
    printf '%-11s %6s/%-6s %7s/%-7s %11s %11s %8s/%-8s %6s/%-6s %8s/%-8s\n' "$f" "$o0" "$o1" "$g0" "$g1" \
      "$p" "$m" "$(ratio "$o0" "$g0")" "$(ratio "$o1" "$g1")" "$k0" "$k1" "$(ratio "$k0" "$g0")" \
      "$(ratio "$k1" "$g1")"
  done
}

echo
echo "== CPU seconds (user + system), $runs runs each; ratios min/median, goal gcc/generic <= 1.0"
table cpu
echo
echo "== wall-clock seconds, $runs runs each"
table wall

echo
arch="$(kova_test_arch)"
echo "== Wine build ($arch), 300 s of 44.1 kHz stereo at 128 kbit/s"
# Builds the harness and starts the Wine session; the timings below run the exe alone.
"$KOVA_ROOT/scripts/harness" mpeg "$fix/l3-128.mp3" "$out/wine.raw" >/dev/null 2>&1
flag=()
[ "$arch" = x86_64 ] && flag=(--win64)
ww="" wc=""
for _ in $(seq "$runs"); do
  read -r rw rc < <(run_once "$KOVA_ROOT/scripts/kova-wine" "${flag[@]}" "$KOVA_BUILD/$arch/bin/kova_harness.exe" \
    mpeg "$fix/l3-128.mp3" "$out/wine.raw")
  ww+="$rw "
  wc+="$rc "
done
read -r w0 w1 < <(tr ' ' '\n' <<<"$ww" | grep . | min_median)
read -r c0 c1 < <(tr ' ' '\n' <<<"$wc" | grep . | min_median)
rt() { awk -v t="$1" 'BEGIN { printf "%.0fx", 300 / t }'; }
printf 'wine wall min/med %s/%s s (%s/%s real time); CPU min/med %s/%s s (%s/%s per core); goal 150x per core\n' \
  "$w0" "$w1" "$(rt "$w0")" "$(rt "$w1")" "$c0" "$c1" "$(rt "$c0")" "$(rt "$c1")"
rm -f "$out/wine.raw"
