#!/bin/bash
# 200 MB of mixed files (text, random data, PCM audio and 300 small files) into
# a tar.gz through the engine facade (the Windows build under Wine, as
# scripts/harness tgz runs it) and through tar czf, side by side in one run.
# Both compress at zlib's default level. Goal: no more than 1.3x tar's time,
# measured inside the program as the other harness benchmarks do; the whole
# command's time, Wine's start-up (under a second) included, is shown too.
#   scripts/bench/tgz.sh [ARCH]   (ARCH: the build to use, default x86_64)
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
here="$KOVA_ROOT"
arch="${1:-x86_64}"
cmake --build "$KOVA_BUILD/$arch" --target kova_engine_harness >/dev/null
harness="$KOVA_BUILD/$arch/bin/kova_engine_harness.exe"
[ -f "$harness" ] || { echo "build $arch first: $harness is missing" >&2; exit 1; }
wine_flag=""
[ "$arch" = x86_64 ] && wine_flag=--win64

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files"
cd "$work/files"
seq 1 20000000 | head -c 82M >text.txt
head -c 70M /dev/urandom >random.bin
sox -n -r 44100 -c 2 -b 16 tone.wav synth 240 sine 440 sine 1000 vol 0.5 2>/dev/null  # about 42 MB
for i in $(seq 1 300); do
  { seq "$i" 7 60000; head -c 4096 /dev/urandom; } | head -c 25000 >"small$i.dat"
done
files=(*)
bytes=$(cat -- "${files[@]}" | wc -c)
cat -- "${files[@]}" >/dev/null  # both sides read from a warm cache

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
winpaths=()
for f in "${files[@]}"; do winpaths+=("Z:$(realpath "$f" | tr / '\\')"); done

# Best of three alternating rounds: other work on the machine slows single runs.
best() { if [ -z "$1" ]; then echo "$2"; else echo "$1 $2" | awk '{ print ($2 < $1) ? $2 : $1 }'; fi; }
tar_s="" inside_s="" our_s=""
for round in 1 2 3; do
  tar_s=$(best "$tar_s" "$(seconds tar czf "$work/peer.tar.gz" "${files[@]}")")
  start=$(date +%s.%N)
  inside=$("$here/scripts/kova-wine" $wine_flag "$harness" tgz "Z:$(echo "$work/ours.tar.gz" | tr / '\\')" \
    "${winpaths[@]}" | tr -d '\r' | tail -1)
  end=$(date +%s.%N)
  inside_s=$(best "$inside_s" "$inside")
  our_s=$(best "$our_s" "$(echo "$end - $start" | bc -l)")
done

# Our archive must read back through the peer byte for byte.
mkdir "$work/check"
tar xzf "$work/ours.tar.gz" -C "$work/check" || echo "tar could not read our archive"
diff -r "$work/files" "$work/check" >/dev/null || echo "our archive unpacks to other files"

printf 'input : %d files, %.1f MB (text, random, PCM, small files)\n' "${#files[@]}" "$(echo "$bytes / 1048576" | bc -l)"
printf 'tar   : %.3f s (%s bytes), best of 3\n' "$tar_s" "$(stat -c %s "$work/peer.tar.gz")"
printf 'kova  : %.3f s inside the program, %.3f s with Wine start-up (%s bytes), best of 3\n' "$inside_s" "$our_s" \
  "$(stat -c %s "$work/ours.tar.gz")"
printf 'ratio : %.2f (goal <= 1.30); with Wine start-up %.2f\n' "$(echo "$inside_s / $tar_s" | bc -l)" \
  "$(echo "$our_s / $tar_s" | bc -l)"
