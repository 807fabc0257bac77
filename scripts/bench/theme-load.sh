#!/bin/bash
# The theme loader under Wine, on the shipped build's flags: a theme of about
# 1.7 MB of generated bitmaps loaded and reloaded as a ZIP archive (made by
# zip) and as a tar.gz archive (our writer), each step of the load timed
# (unpack, parse with the bitmaps, temporary folder removed, switch), beside
# unzip and GNU tar unpacking the same archives in the same run. Goal: a whole
# load under 250 ms.
# Then a theme at each of the loader's limits (every control a theme may have,
# on one window and shared over every window; every panel; every bitmap pixel)
# from the load to its window's first paint, and the worst themes of one
# 4096 x 4096 bitmap with a transparent colour under as many whole-window
# panels or control pictures as the composed pixels allow (cover-*), or every
# control sharing them (many-covers), and the one window over a checkerboard of
# the transparent colour, the finest shape a bitmap makes (cover-checker).
# Goal: each under 3 s. Names given run only those themes:
#   theme-load.sh cover-checker many-covers
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
arch="$(kova_test_arch)"
kova_build_windows_targets "$arch" skins_theme_bench >/dev/null
flag=""
[ "$arch" = x86_64 ] && flag=--win64
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
bench="$KOVA_BUILD/$arch/bin/skins_theme_bench.exe"
win() { echo "Z:$(echo "$1" | tr / '\\')"; }

if [ $# -gt 0 ]; then
  "$KOVA_ROOT/scripts/kova-wine" $flag "$bench" limits "$(win "$scratch/limits")" "$@" | tr -d '\r'
  exit
fi
"$KOVA_ROOT/scripts/kova-wine" $flag "$bench" make "$(win "$scratch/big")"
(cd big && zip -q -9 ../big.zip stfile.txt main.bmp second.bmp controls.bmp)
echo "theme: $(du -cb big/*.bmp big/stfile.txt | tail -1 | cut -f1) bytes unpacked;" \
  "zip $(stat -c %s big.zip) bytes, tar.gz $(stat -c %s big.tgz) bytes"
"$KOVA_ROOT/scripts/kova-wine" $flag "$bench" load "$(win "$scratch/big.zip")" "$(win "$scratch/big.tgz")" | tr -d '\r'

# The peers, natively, the median of nine runs each (process start included).
peer() {
  local name="$1" times=() start end
  shift
  for _ in 1 2 3 4 5 6 7 8 9; do
    rm -rf out && mkdir out
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 5p)
  echo "$name: $(echo "$median / 1000" | bc -l | xargs printf '%.2f') ms"
}
peer "unzip -q big.zip" unzip -q -o big.zip -d out
peer "tar xzf big.tgz" tar xzf big.tgz -C out

echo "themes at the loader's limits:"
"$KOVA_ROOT/scripts/kova-wine" $flag "$bench" limits "$(win "$scratch/limits")" | tr -d '\r'
