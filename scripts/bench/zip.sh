#!/bin/bash
# 200 MB of compressible text, 200 MB of random data and 10,000 small files in
# nested folders, added to an archive and extracted again by CZipArchive (the
# Windows build under Wine) and by zip -6 -r / unzip, side by side.
# Goals: no more than 1.3x the peers' time on the large files; under 1 ms per
# small entry.
#   scripts/bench/zip.sh [ARCH]   (ARCH: the build to use, default x86_64)
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
here="$KOVA_ROOT"
arch="${1:-x86_64}"
cmake --build "$KOVA_BUILD/$arch" --target zip_harness >/dev/null
bench="$KOVA_BUILD/$arch/bin/zip_harness.exe"
[ -x "$bench" ] || { echo "build $arch first: $bench is missing" >&2; exit 1; }
wine_flag=""
[ "$arch" = x86_64 ] && wine_flag=--win64

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p large/text large/random small
seq 1 40000000 | head -c 200M >large/text/text.txt
head -c 200M /dev/urandom >large/random/random.bin
for d in $(seq 1 100); do
  mkdir -p "small/d$((d % 10))/n$d"
  for f in $(seq 1 100); do echo "file $d $f" >"small/d$((d % 10))/n$d/f$f.txt"; done
done

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
ours() { "$here/scripts/kova-wine" $wine_flag "$bench" "$@" | tr -d '\r'; }

run() {  # name folder
  local name=$1 folder=$2
  cat -- $(find "$folder" -type f) >/dev/null  # both sides read from a warm cache
  local zip_add unzip_x our_add our_x
  zip_add=$(seconds zip -6 -r -q "peer-$name.zip" "$folder")
  unzip_x=$(seconds unzip -q "peer-$name.zip" -d "peer-$name")
  our_add=$(ours add "our-$name.zip" "$folder")
  our_x=$(ours extract "our-$name.zip" "our-$name")
  unzip -tq "our-$name.zip" >/dev/null || echo "unzip -t FAILED on our-$name.zip"
  diff -r "$folder" "our-$name/$folder" >/dev/null || echo "extracted tree differs: $name"
  printf '%-7s add: zip %.3f s, ours %.3f s, ratio %.2f | extract: unzip %.3f s, ours %.3f s, ratio %.2f\n' \
    "$name" "$zip_add" "$our_add" "$(echo "$our_add / $zip_add" | bc -l)" \
    "$unzip_x" "$our_x" "$(echo "$our_x / $unzip_x" | bc -l)"
  last_add=$our_add last_extract=$our_x
}

echo "goal: ratio <= 1.30 on the large files; < 1 ms per small entry"
run text large/text
run random large/random
run small small
entries=$(find small | wc -l)
printf 'small   per entry: add %.3f ms, extract %.3f ms (%d entries)\n' \
  "$(echo "$last_add * 1000 / $entries" | bc -l)" "$(echo "$last_extract * 1000 / $entries" | bc -l)" "$entries"
